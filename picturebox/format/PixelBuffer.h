#pragma once
// An owning, top-down 32-bit BGRX pixel buffer: 4 bytes a pixel (blue, green, red, 0xFF), row 0
// the top line, rows packed (stride = width x 4 bytes). The control wraps it in a picture
// without copying by taking the memory with Release() and handing it back with FreeReleased().
//
// Freed pixel memory goes to a one-slot pool that the next allocation of a similar size takes
// again. A viewer stepping through a folder decodes picture after picture of about the same
// size while the previous one is still shown; memory whose pages are already mapped saves the
// first-touch cost of fresh memory, which can exceed the cost of decoding a JPEG.
//
// A buffer may also live in memory of another kind (a shared mapping handed over by the
// decoder process): its memory source allocates and frees it.

#include "picturebox/imaging/PixelView.h"

#include <cstddef>
#include <cstdint>

namespace orv::format {

// The rule of both pools of freed pixel memory, this one of the heap and the one of shared
// mappings (sandbox/SharedPixels): blocks above kLargestPooledBlock are not kept (a few large
// pictures are worth keeping mapped, a gigapixel panorama is not), and a kept block serves a
// request of bytes when it is at least as large and no more than twice as large.
inline constexpr size_t kLargestPooledBlock = size_t{512} << 20;
constexpr bool PoolKeeps(size_t capacity) {
    return capacity <= kLargestPooledBlock;
}
constexpr bool PoolServes(size_t capacity, size_t bytes) {
    return capacity >= bytes && capacity / 2 <= bytes;
}

// The pool of recently freed pixel memory (thread-safe).
class PixelMemoryPool {
public:
    // A block of at least bytes (and at most twice as many) from the pool, or nullptr;
    // capacity receives its size.
    static uint8_t* Take(size_t bytes, size_t& capacity);
    // Keeps the block for a later Take, freeing the block kept before; frees it at once when
    // it is larger than the pool keeps.
    static void Give(uint8_t* block, size_t capacity);
    // Frees what the pool keeps.
    static void Clear();
};

// Where the memory of a buffer comes from and where it goes back to.
struct PixelMemorySource {
    // A block of at least bytes; capacity receives its size. Throws std::bad_alloc.
    uint8_t* (*allocate)(size_t bytes, size_t& capacity);
    void (*free)(uint8_t* block, size_t capacity);
};

// The heap with the pool above: the default source of new buffers.
extern const PixelMemorySource kHeapPixelMemory;

class PixelBuffer {
public:
    // Memory handed out by Release(): give it back with FreeReleased(token).
    struct Released {
        uint8_t* bytes;
        size_t capacity;
        const PixelMemorySource* source;
    };

    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    PixelBuffer(PixelBuffer&& other) noexcept { *this = static_cast<PixelBuffer&&>(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() { Free(); }

    // Allocates width x height pixels without initialising them; an empty buffer when a size is
    // not positive. Throws std::bad_alloc when the memory cannot be had.
    static PixelBuffer Allocate(int32_t width, int32_t height);

    // The source that Allocate takes memory from in this process (the heap unless set); a
    // process sets it once at start-up, before any buffer is allocated.
    static void SetAllocationSource(const PixelMemorySource* source);

    // A buffer owning width x height pixels at bytes, a block of capacity bytes from source,
    // which frees it with the buffer.
    static PixelBuffer Adopt(uint8_t* bytes, size_t capacity, int32_t width, int32_t height,
                             const PixelMemorySource* source);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(m_width) * 4; }
    size_t ByteCount() const {
        return static_cast<size_t>(Stride()) * static_cast<size_t>(m_height);
    }
    bool Empty() const { return m_bytes == nullptr; }
    uint8_t* Data() { return m_bytes; }
    const uint8_t* Data() const { return m_bytes; }
    uint8_t* Row(int32_t y) { return m_bytes + static_cast<std::ptrdiff_t>(y) * Stride(); }
    const uint8_t* Row(int32_t y) const {
        return m_bytes + static_cast<std::ptrdiff_t>(y) * Stride();
    }

    imaging::Bgrx32View View() { return {m_bytes, m_width, m_height, Stride()}; }
    imaging::Bgrx32ConstView View() const { return {m_bytes, m_width, m_height, Stride()}; }

    // Hands the memory to the caller; the buffer becomes empty. Null for an empty buffer.
    Released* Release();
    // Gives released memory back (to the pool); the token is deleted.
    static void FreeReleased(void* token);

private:
    void Free();

    int32_t m_width = 0;
    int32_t m_height = 0;
    uint8_t* m_bytes = nullptr;
    size_t m_capacity = 0;
    const PixelMemorySource* m_source = &kHeapPixelMemory;
};

} // namespace orv::format
