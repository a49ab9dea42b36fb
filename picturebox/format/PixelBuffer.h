#pragma once
// An owning, top-down 32-bit BGRX pixel buffer: 4 bytes a pixel (blue, green, red, 0xFF), row 0
// the top line, rows packed (stride = width x 4 bytes). The control wraps it in a picture
// without copying by taking the memory with Release() and freeing it with FreeReleased().

#include "picturebox/imaging/PixelView.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv::format {

class PixelBuffer {
public:
    PixelBuffer() = default;

    // Allocates width x height pixels without initialising them; an empty buffer when a size is
    // not positive. Throws std::bad_alloc when the memory cannot be had.
    static PixelBuffer Allocate(int32_t width, int32_t height) {
        PixelBuffer buffer;
        if (width > 0 && height > 0) {
            buffer.m_width = width;
            buffer.m_height = height;
            buffer.m_bytes = std::make_unique_for_overwrite<uint8_t[]>(
                static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        }
        return buffer;
    }

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(m_width) * 4; }
    size_t ByteCount() const {
        return static_cast<size_t>(Stride()) * static_cast<size_t>(m_height);
    }
    bool Empty() const { return m_bytes == nullptr; }
    uint8_t* Data() { return m_bytes.get(); }
    const uint8_t* Data() const { return m_bytes.get(); }
    uint8_t* Row(int32_t y) { return m_bytes.get() + static_cast<std::ptrdiff_t>(y) * Stride(); }
    const uint8_t* Row(int32_t y) const {
        return m_bytes.get() + static_cast<std::ptrdiff_t>(y) * Stride();
    }

    imaging::Bgrx32View View() { return {m_bytes.get(), m_width, m_height, Stride()}; }
    imaging::Bgrx32ConstView View() const { return {m_bytes.get(), m_width, m_height, Stride()}; }

    // Hands the memory to the caller, who frees it with FreeReleased; the buffer becomes empty.
    uint8_t* Release() {
        m_width = 0;
        m_height = 0;
        return m_bytes.release();
    }
    static void FreeReleased(void* bytes) { delete[] static_cast<uint8_t*>(bytes); }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<uint8_t[]> m_bytes;
};

} // namespace orv::format
