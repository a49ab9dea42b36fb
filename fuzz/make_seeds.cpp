// Writes the seed corpora of the decoder's fuzz target, every seed prefixed with the mode byte 0
// (detect the format by content):
//   make_seeds <scratch folder> <seed folder>
//     the test fixtures of every format that FreeImage writes here;
//   make_seeds --by-format <seed root> <file or folder>...
//     the given pictures sorted into <seed root>/<FreeImage format name>/ by the format FreeImage
//     detects in them, or else the one their extension names, for fuzzing one format at a time.

#include "tests/support/PictureFixtures.h"

#include <FreeImage.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Larger pictures only slow the fuzzer down; the mutations that matter fit in less.
constexpr uintmax_t kMaxSeedBytes = 64 * 1024;

void WriteSeed(const fs::path& path, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), 0);
    orv::fixtures::WriteBytes(path.string(), bytes);
}

int WriteFixtureSeeds(const std::string& scratch, const std::string& seeds) {
    int written = 0;
    for (const auto& format : orv::fixtures::WritableFormats()) {
        const std::string path = orv::fixtures::WriteFixture(format, scratch);
        if (path.empty()) {
            std::fprintf(stderr, "make_seeds: FreeImage could not write %s\n", format.name);
            continue;
        }
        WriteSeed(fs::path(seeds) / format.name, orv::fixtures::ReadBytes(path));
        ++written;
    }
    std::printf("make_seeds: %d seeds\n", written);
    return written > 0 ? 0 : 1;
}

FREE_IMAGE_FORMAT FormatOf(const fs::path& file) {
    const FREE_IMAGE_FORMAT detected = FreeImage_GetFileType(file.c_str(), 0);
    return detected != FIF_UNKNOWN ? detected : FreeImage_GetFIFFromFilename(file.c_str());
}

int SortSeedsByFormat(const fs::path& root, const std::vector<fs::path>& inputs) {
    std::vector<fs::path> files;
    for (const fs::path& input : inputs) {
        if (fs::is_directory(input)) {
            for (const auto& entry : fs::recursive_directory_iterator(input)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(input)) {
            files.push_back(input);
        }
    }
    int written = 0;
    for (const fs::path& file : files) {
        const FREE_IMAGE_FORMAT fif = FormatOf(file);
        if (fif == FIF_UNKNOWN || fs::file_size(file) > kMaxSeedBytes) {
            continue;
        }
        // Upper case, as the names the fuzz target takes (FreeImage says "WebP").
        std::string format = FreeImage_GetFormatFromFIF(fif);
        std::transform(format.begin(), format.end(), format.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const fs::path folder = root / format;
        fs::create_directories(folder);
        // Suites name their files alike (sample.png, bad.png), so the parent folder goes in.
        const std::string name =
            file.parent_path().filename().string() + "-" + file.filename().string();
        WriteSeed(folder / name, orv::fixtures::ReadBytes(file.string()));
        ++written;
    }
    std::printf("make_seeds: %d seeds sorted by format\n", written);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--by-format") {
        return SortSeedsByFormat(args[1], std::vector<fs::path>(args.begin() + 2, args.end()));
    }
    if (args.size() == 2 && !args[0].starts_with("--")) {
        return WriteFixtureSeeds(args[0], args[1]);
    }
    std::fprintf(stderr, "usage: make_seeds <scratch folder> <seed folder>\n"
                         "       make_seeds --by-format <seed root> <file or folder>...\n");
    return 2;
}
