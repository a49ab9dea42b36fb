// Writes the seed corpus of the decoder's fuzz target: the test fixtures of every format that
// FreeImage writes here, each prefixed with the mode byte 0 (detect the format by content).

#include "tests/picturebox/support/PictureFixtures.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <scratch folder> <seed folder>\n");
        return 2;
    }
    const std::string scratch = argv[1];
    const std::string seeds = argv[2];
    int written = 0;
    for (const auto& format : orv::fixtures::WritableFormats()) {
        const std::string path = orv::fixtures::WriteFixture(format, scratch);
        if (path.empty()) {
            std::fprintf(stderr, "make_seeds: FreeImage could not write %s\n", format.name);
            continue;
        }
        std::vector<uint8_t> bytes = orv::fixtures::ReadBytes(path);
        bytes.insert(bytes.begin(), 0);
        orv::fixtures::WriteBytes(seeds + "/" + format.name, bytes);
        ++written;
    }
    std::printf("make_seeds: %d seeds\n", written);
    return written > 0 ? 0 : 1;
}
