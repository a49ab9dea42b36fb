// Writes seeds of fuzz_channel (ChannelInput.h) from picture files: for each file, the
// requests the viewer sends for it: the format found from the content, the format its
// extension names forced with a view's box to scale for and a sealed memory file offered, and
// a read through Qt's readers. Usage: make_channel_seeds <folder> <file>...

#include "fuzz/ChannelInput.h"
#include "picturebox/sandbox/DecoderProtocol.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orv;

// Lays out one fuzz_channel input as ChannelInput.h reads it: the descriptor byte, the message
// length in two little-endian bytes, the request, the name, then the file. The request's name
// length and its file and offered-block flags are taken from the name and the descriptor byte, so
// the message claims exactly the descriptors the target will attach. False when any write failed.
bool WriteSeed(const fs::path& path, uint8_t descriptors, const sandbox::DecodeRequest& fields,
               const std::string& name, const std::vector<char>& file) {
    sandbox::DecodeRequest request = fields;
    request.nameLength = static_cast<uint32_t>(name.size());
    request.hasFile = (descriptors & fuzzing::kAttachFile) != 0 ? 1 : 0;
    request.hasOfferedBlock = (descriptors & fuzzing::kAttachOffered) != 0 ? 1 : 0;
    const size_t messageSize = sizeof(request) + name.size();
    std::ofstream out(path, std::ios::binary);
    // Low byte first: a 300-byte message is written as 0x2C then 0x01. Only two bytes hold the
    // length, so the message must stay under 65536 bytes.
    const char header[] = {static_cast<char>(descriptors), static_cast<char>(messageSize & 0xFF),
                           static_cast<char>(messageSize >> 8)};
    out.write(header, sizeof(header));
    out.write(reinterpret_cast<const char*>(&request), sizeof(request));
    out.write(name.data(), static_cast<std::streamsize>(name.size()));
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace

// With a folder and no files, nothing is written and the result is still 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> <file>...\n", argv[0]);
        return 2;
    }
    const fs::path folder(argv[1]);
    fs::create_directories(folder);
    for (int i = 2; i < argc; ++i) {
        const fs::path source(argv[i]);
        // A file that cannot be read gives an empty vector and still gets its three seeds.
        std::ifstream in(source, std::ios::binary);
        const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
        // The name carries the file's own extension, which decides the forced format of the scaled
        // seed; the bare file name prefixes the three seed names.
        const std::string name = "/pictures/" + source.filename().string();
        const std::string stem = source.filename().string();
        sandbox::DecodeRequest detected;
        // The same limit the target imposes on every request, so the target leaves these seeds
        // unchanged.
        detected.maxPixels = 16'000'000;
        sandbox::DecodeRequest scaled = detected;
        // An extension FreeImage does not know gives FIF_UNKNOWN here.
        scaled.forceType = FreeImage_GetFIFFromFilename(name.c_str());
        scaled.neededWidth = 8;
        scaled.neededHeight = 6;
        sandbox::DecodeRequest system = detected;
        system.systemReader = 1;
        // Bits 0 to 2 attach the file and a sealed offered memory file; the 1 in bits 3 to 7 makes
        // OfferedSize 1 × 64 KiB.
        const uint8_t offered = fuzzing::kAttachFile | fuzzing::kAttachOffered |
                                fuzzing::kSealOffered | (1u << 3); // 64 KiB
        // The first failed write ends the run with 1, and any seeds already written stay in the
        // folder.
        if (!WriteSeed(folder / (stem + ".detected"), fuzzing::kAttachFile, detected, name, file) ||
            !WriteSeed(folder / (stem + ".scaled"), offered, scaled, name, file) ||
            !WriteSeed(folder / (stem + ".system"), fuzzing::kAttachFile, system, name, file)) {
            std::fprintf(stderr, "make_channel_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
