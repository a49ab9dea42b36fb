#pragma once
// Zero-filled memory for whole pictures. Blocks of 2 MiB and more are mapped on a 2 MiB boundary
// and advised as transparent huge pages: where every first touch of a 4 KiB page traps into the
// host (virtual machines), touching a fresh 72 MB frame page by page costs many times more than
// processing it, while huge pages make it a few hundred faults.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv::imaging {

// Frees a block of AllocateLargeBuffer; it remembers the size the block was made with.
struct LargeBufferDeleter {
    std::size_t bytes = 0;
    void operator()(uint8_t* block) const;
};

using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferDeleter>;

// A zero-filled block of bytes (at least one), or null when the memory is not available.
LargeBuffer AllocateLargeBuffer(std::size_t bytes);

} // namespace orv::imaging
