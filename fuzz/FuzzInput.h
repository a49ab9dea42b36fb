#pragma once
// How the decoder's fuzz inputs are laid out, shared by the fuzz target and the replay of saved
// inputs: the first byte chooses how the format is found, 0 detecting it from the content, 1 to
// 22 forcing one of the formats of the extension map (as the viewer does when it passes the
// format belonging to a file's extension); the rest is the file.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace orv::fuzzing {

// FreeImage numbers of the extension map, BMP to WBMP.
inline constexpr int32_t kForcedFormats[] = {0,  21, 1,  5,  3,  2,  4,  6,  7,  8,  9,
                                             10, 11, 12, 13, 14, 15, 20, 16, 17, 18, 19};

struct FuzzInput {
    int32_t forceType = -1; // -1: detect from the content
    const uint8_t* file = nullptr;
    size_t fileSize = 0;
};

// False for an empty input, which has no mode byte.
inline bool ParseFuzzInput(const uint8_t* data, size_t size, FuzzInput& input) {
    if (size < 1) {
        return false;
    }
    const size_t mode = data[0];
    input.forceType =
        mode >= 1 && mode <= std::size(kForcedFormats) ? kForcedFormats[mode - 1] : -1;
    input.file = data + 1;
    input.fileSize = size - 1;
    return true;
}

} // namespace orv::fuzzing
