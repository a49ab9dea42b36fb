#include "picturebox/imaging/RankKernels.h"

#include "picturebox/imaging/CpuFeatures.h"

#include <algorithm>

namespace orv::imaging {

namespace {

// Each row function reduces, for every output byte, the three rows below, at and above at byte
// offsets 0, B and 2B (B bytes a pixel) from one pixel left of it, in one sweep: the nine reads per
// byte hit the caches, and a sweep that stored the vertical reductions first and read them back
// took as long on one thread and longer on two.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void
MinimumRow(const uint8_t* __restrict below, const uint8_t* __restrict middle,
           const uint8_t* __restrict above, uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t a = std::min(std::min(below[i], middle[i]), above[i]);
        const uint8_t b = std::min(std::min(below[i + B], middle[i + B]), above[i + B]);
        const uint8_t c = std::min(std::min(below[i + 2 * B], middle[i + 2 * B]), above[i + 2 * B]);
        out[i] = std::min(std::min(a, b), c);
    }
}

template <int32_t B>
ORV_PIXEL_LOOP_CLONES void
MaximumRow(const uint8_t* __restrict below, const uint8_t* __restrict middle,
           const uint8_t* __restrict above, uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t a = std::max(std::max(below[i], middle[i]), above[i]);
        const uint8_t b = std::max(std::max(below[i + B], middle[i + B]), above[i + B]);
        const uint8_t c = std::max(std::max(below[i + 2 * B], middle[i + 2 * B]), above[i + 2 * B]);
        out[i] = std::max(std::max(a, b), c);
    }
}

// The truncated mean: the window sum is at most 9 x 255, and (sum x 7282) >> 16 equals sum \ 9
// over that whole range.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void
MeanRow(const uint8_t* __restrict below, const uint8_t* __restrict middle,
        const uint8_t* __restrict above, uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const auto sum = static_cast<uint16_t>(below[i] + middle[i] + above[i] + below[i + B] +
                                               middle[i + B] + above[i + B] + below[i + 2 * B] +
                                               middle[i + 2 * B] + above[i + 2 * B]);
        out[i] = static_cast<uint8_t>((uint32_t{sum} * 7282u) >> 16);
    }
}

template <PixelLayout L>
void RankLayout(const LayoutConstView<L>& src, const LayoutView<L>& dst, RankOp op, int32_t xBegin,
                int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    constexpr int32_t B = kBytesPerPixel<L>;
    if (xEnd <= xBegin || yEnd <= yBegin) {
        return;
    }
    const int32_t n = B * (xEnd - xBegin);
    for (int32_t y = yBegin; y < yEnd; ++y) {
        const uint8_t* below = src.Pixel(xBegin - 1, y - 1);
        const uint8_t* middle = src.Pixel(xBegin - 1, y);
        const uint8_t* above = src.Pixel(xBegin - 1, y + 1);
        uint8_t* out = dst.Pixel(xBegin, y);
        switch (op) {
        case RankOp::Mean:
            MeanRow<B>(below, middle, above, out, n);
            break;
        case RankOp::Minimum:
            MinimumRow<B>(below, middle, above, out, n);
            break;
        case RankOp::Maximum:
            MaximumRow<B>(below, middle, above, out, n);
            break;
        }
    }
}

} // namespace

void RankColumns(const Bgr24ConstView& src, const Bgr24View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    RankLayout<PixelLayout::Bgr24>(src, dst, op, xBegin, xEnd, yBegin, yEnd);
}

void RankColumns(const Bgrx32ConstView& src, const Bgrx32View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    RankLayout<PixelLayout::Bgrx32>(src, dst, op, xBegin, xEnd, yBegin, yEnd);
}

} // namespace orv::imaging
