#include "picturebox/imaging/Flip.h"

#include "picturebox/imaging/CpuFeatures.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#if ORV_X86_VECTOR
#include <tmmintrin.h>
#endif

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

#if ORV_X86_VECTOR

// Sixteen 3-byte pixels, 48 bytes in three registers, put in reverse order: each output
// register gathers its bytes from at most three input registers with byte shuffles.
constexpr int32_t kBlockPixels = 16;
constexpr int32_t kBlockBytes = 3 * kBlockPixels;

// The shuffle that takes output register `out`'s bytes from input register `in` (0x80 marks
// the bytes that come from elsewhere).
constexpr std::array<uint8_t, 16> ReverseMask(int32_t out, int32_t in) {
    std::array<uint8_t, 16> mask{};
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t at = 16 * out + i;
        const int32_t from = kBlockBytes - 3 - 3 * (at / 3) + at % 3;
        mask[static_cast<size_t>(i)] =
            from / 16 == in ? static_cast<uint8_t>(from % 16) : uint8_t{0x80};
    }
    return mask;
}

template <int32_t Out, int32_t In>
[[gnu::target("ssse3")]] inline __m128i ReversePart(const __m128i (&block)[3]) {
    static constexpr std::array<uint8_t, 16> kMask = ReverseMask(Out, In);
    return _mm_shuffle_epi8(block[In],
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMask.data())));
}

[[gnu::target("ssse3")]] inline void LoadBlock(const uint8_t* p, __m128i (&block)[3]) {
    for (int32_t k = 0; k < 3; ++k) {
        block[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    }
}

[[gnu::target("ssse3")]] inline void StoreReversed(uint8_t* p, const __m128i (&block)[3]) {
    const __m128i out0 = _mm_or_si128(ReversePart<0, 1>(block), ReversePart<0, 2>(block));
    const __m128i out1 = _mm_or_si128(
        _mm_or_si128(ReversePart<1, 0>(block), ReversePart<1, 1>(block)), ReversePart<1, 2>(block));
    const __m128i out2 = _mm_or_si128(ReversePart<2, 0>(block), ReversePart<2, 1>(block));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), out1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), out2);
}

// ReverseRow<3> sixteen pixels at a time from both ends; the middle, less than two blocks,
// pixel by pixel.
[[gnu::target("ssse3")]] void ReverseRowBlocks(uint8_t* row, int32_t width) {
    uint8_t* left = row;
    uint8_t* right = row + 3 * static_cast<std::ptrdiff_t>(width) - kBlockBytes;
    for (; right - left >= kBlockBytes; left += kBlockBytes, right -= kBlockBytes) {
        __m128i a[3];
        __m128i b[3];
        LoadBlock(left, a);
        LoadBlock(right, b);
        StoreReversed(left, b);
        StoreReversed(right, a);
    }
    ReverseRow<3>(left, static_cast<int32_t>((right + kBlockBytes - left) / 3));
}

#endif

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
#if ORV_X86_VECTOR
        if (Bpp == 3 && w >= 2 * kBlockPixels && cpu::HasSsse3()) {
            for (int32_t y = 0; y < h; ++y) {
                ReverseRowBlocks(picture.Row(y), w);
            }
            return;
        }
#endif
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
