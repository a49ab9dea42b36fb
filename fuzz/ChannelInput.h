#pragma once
// How the inputs of the decoder process's channel fuzz target (fuzz_channel) are laid out,
// shared by the target, the making of its seeds and the replay of saved inputs:
//   byte 0      which descriptors come along: bit 0 the file, bit 1 an offered memory file,
//               bit 2 that memory file sealed as the viewer seals it; bits 3-7 its size in
//               units of 64 KiB;
//   bytes 1-2   the length M of the request message (little-endian);
//   M bytes     the request message as the viewer sends it (DecodeRequest, then the name);
//   the rest    the picture file.

#include <cstddef>
#include <cstdint>

namespace orv::fuzzing {

inline constexpr uint8_t kAttachFile = 1u << 0;
inline constexpr uint8_t kAttachOffered = 1u << 1;
inline constexpr uint8_t kSealOffered = 1u << 2;
inline constexpr size_t kOfferedUnit = size_t{64} << 10;

struct ChannelInput {
    uint8_t descriptors = 0;
    const uint8_t* message = nullptr;
    size_t messageSize = 0;
    const uint8_t* file = nullptr;
    size_t fileSize = 0;

    size_t OfferedSize() const { return static_cast<size_t>(descriptors >> 3) * kOfferedUnit; }
};

// False when the input is shorter than its header says.
inline bool ParseChannelInput(const uint8_t* data, size_t size, ChannelInput& input) {
    if (size < 3) {
        return false;
    }
    input.descriptors = data[0];
    input.messageSize = size_t{data[1]} | size_t{data[2]} << 8;
    if (input.messageSize > size - 3) {
        return false;
    }
    input.message = data + 3;
    input.file = input.message + input.messageSize;
    input.fileSize = size - 3 - input.messageSize;
    return true;
}

} // namespace orv::fuzzing
