#include "picturebox/imaging/Flip.h"

#include <cstring>
#include <utility>
#include <vector>

namespace orv::imaging {
namespace {

template <int32_t Bpp>
struct Px {
    uint8_t b[Bpp];
};

// Reverses the order of the pixels of one row in place.
template <int32_t Bpp>
void ReverseRow(uint8_t* row, int32_t width) {
    Px<Bpp>* left = reinterpret_cast<Px<Bpp>*>(row);
    Px<Bpp>* right = left + width - 1;
    for (; left < right; ++left, --right) {
        std::swap(*left, *right);
    }
}

// Row a becomes row b reversed and row b becomes row a reversed.
template <int32_t Bpp>
void SwapRowsReversed(uint8_t* a, uint8_t* b, int32_t width) {
    Px<Bpp>* pa = reinterpret_cast<Px<Bpp>*>(a);
    Px<Bpp>* pb = reinterpret_cast<Px<Bpp>*>(b) + width - 1;
    for (int32_t x = 0; x < width; ++x, ++pa, --pb) {
        std::swap(*pa, *pb);
    }
}

template <int32_t Bpp, class View>
void FlipView(const View& picture, int32_t orientation) {
    if (picture.Empty()) {
        return;
    }
    const int32_t w = picture.width;
    const int32_t h = picture.height;
    if (orientation == Horizontal) {
        for (int32_t y = 0; y < h; ++y) {
            ReverseRow<Bpp>(picture.Row(y), w);
        }
        return;
    }
    if (orientation == Verticle) {
        const size_t rowBytes = static_cast<size_t>(w) * Bpp;
        std::vector<uint8_t> temp(rowBytes);
        for (int32_t y = 0; y < h / 2; ++y) {
            uint8_t* a = picture.Row(y);
            uint8_t* b = picture.Row(h - 1 - y);
            std::memcpy(temp.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, temp.data(), rowBytes);
        }
        return;
    }
    for (int32_t y = 0; y < h / 2; ++y) {
        SwapRowsReversed<Bpp>(picture.Row(y), picture.Row(h - 1 - y), w);
    }
    if (h % 2 == 1) {
        ReverseRow<Bpp>(picture.Row(h / 2), w);
    }
}

} // namespace

void Flip(const Bgr24View& picture, int32_t orientation) {
    FlipView<3>(picture, orientation);
}

void Flip(const Bgrx32View& picture, int32_t orientation) {
    FlipView<4>(picture, orientation);
}

} // namespace orv::imaging
