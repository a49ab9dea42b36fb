#pragma once
// Non-owning views of pixel memory. Kernels take these and never a toolkit type; the owner of
// the memory (cDIBSection, or a toolkit image at the control's level) outlives the view.
//
// Two layouts occur:
//  - Bgr24: 3 bytes a pixel (blue, green, red), the DIB layout. A DIB view is bottom-up: row 0
//    is the bottom line of the picture, as all pixel passes address it.
//  - Bgrx32: 4 bytes a pixel (blue, green, red, unused/alpha), the layout of the control's
//    pictures and back buffer; such views are top-down (row 0 is the top line).
// Stride is in bytes and may exceed width x bytes-per-pixel (row padding). A negative stride
// with data at the last row walks top-down memory bottom-up, so a kernel written for DIBs can
// read a picture without a copy.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orv::imaging {

enum class PixelLayout { Bgr24, Bgrx32 };

template <PixelLayout L>
inline constexpr int32_t kBytesPerPixel = (L == PixelLayout::Bgr24) ? 3 : 4;

template <PixelLayout L, class Byte>
struct BasicPixelView {
    static constexpr PixelLayout kLayout = L;
    static constexpr int32_t kBpp = kBytesPerPixel<L>;

    Byte* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::ptrdiff_t stride = 0;

    Byte* Row(int32_t y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    Byte* Pixel(int32_t x, int32_t y) const {
        return Row(y) + static_cast<std::ptrdiff_t>(x) * kBpp;
    }
    bool Empty() const { return data == nullptr || width <= 0 || height <= 0; }

    // A read-only view of the same memory.
    operator BasicPixelView<L, const uint8_t>() const { return {data, width, height, stride}; }
};

// Four bytes at any address as one 32-bit word (little-endian: the first byte is the low one),
// for kernels that move three-byte pixels a word at a time.
inline uint32_t LoadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreWord(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

using Bgr24View = BasicPixelView<PixelLayout::Bgr24, uint8_t>;
using Bgr24ConstView = BasicPixelView<PixelLayout::Bgr24, const uint8_t>;
using Bgrx32View = BasicPixelView<PixelLayout::Bgrx32, uint8_t>;
using Bgrx32ConstView = BasicPixelView<PixelLayout::Bgrx32, const uint8_t>;

// The views of one layout, for kernels written once for both.
template <PixelLayout L>
using LayoutView = BasicPixelView<L, uint8_t>;
template <PixelLayout L>
using LayoutConstView = BasicPixelView<L, const uint8_t>;

} // namespace orv::imaging
