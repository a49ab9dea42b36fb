#include "picturebox/imaging/RankKernels.h"

#include "picturebox/imaging/ConvolutionClones.h"

#include <algorithm>
#include <vector>

namespace orv::imaging {

namespace {

// Each row function reduces the three rows below, at and above vertically into v (starting
// one pixel left of the first output pixel), then three neighbouring pixels (byte offsets 0, 3,
// 6 of v) horizontally.
ORV_PIXEL_LOOP_CLONES void MinimumRow(const uint8_t* __restrict below,
                                      const uint8_t* __restrict middle,
                                      const uint8_t* __restrict above, uint8_t* __restrict v,
                                      uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n + 6; ++i) {
        v[i] = std::min(std::min(below[i], middle[i]), above[i]);
    }
    for (int32_t i = 0; i < n; ++i) {
        out[i] = std::min(std::min(v[i], v[i + 3]), v[i + 6]);
    }
}

ORV_PIXEL_LOOP_CLONES void MaximumRow(const uint8_t* __restrict below,
                                      const uint8_t* __restrict middle,
                                      const uint8_t* __restrict above, uint8_t* __restrict v,
                                      uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n + 6; ++i) {
        v[i] = std::max(std::max(below[i], middle[i]), above[i]);
    }
    for (int32_t i = 0; i < n; ++i) {
        out[i] = std::max(std::max(v[i], v[i + 3]), v[i + 6]);
    }
}

// The truncated mean: the window sum is at most 9 x 255, and (sum x 7282) >> 16 equals sum \ 9
// over that whole range.
ORV_PIXEL_LOOP_CLONES void MeanRow(const uint8_t* __restrict below,
                                   const uint8_t* __restrict middle,
                                   const uint8_t* __restrict above, uint16_t* __restrict v,
                                   uint8_t* __restrict out, int32_t n) {
    for (int32_t i = 0; i < n + 6; ++i) {
        v[i] = static_cast<uint16_t>(below[i] + middle[i] + above[i]);
    }
    for (int32_t i = 0; i < n; ++i) {
        const auto sum = static_cast<uint16_t>(v[i] + v[i + 3] + v[i + 6]);
        out[i] = static_cast<uint8_t>((uint32_t{sum} * 7282u) >> 16);
    }
}

} // namespace

void RankColumns(const Bgr24ConstView& src, const Bgr24View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    if (xEnd <= xBegin || yEnd <= yBegin) {
        return;
    }
    const int32_t n = 3 * (xEnd - xBegin);
    std::vector<uint8_t> vertical(static_cast<size_t>(n + 6));
    std::vector<uint16_t> vertical16(op == RankOp::Mean ? static_cast<size_t>(n + 6) : 0);
    for (int32_t y = yBegin; y < yEnd; ++y) {
        const uint8_t* below = src.Pixel(xBegin - 1, y - 1);
        const uint8_t* middle = src.Pixel(xBegin - 1, y);
        const uint8_t* above = src.Pixel(xBegin - 1, y + 1);
        uint8_t* out = dst.Pixel(xBegin, y);
        switch (op) {
        case RankOp::Mean:
            MeanRow(below, middle, above, vertical16.data(), out, n);
            break;
        case RankOp::Minimum:
            MinimumRow(below, middle, above, vertical.data(), out, n);
            break;
        case RankOp::Maximum:
            MaximumRow(below, middle, above, vertical.data(), out, n);
            break;
        }
    }
}

} // namespace orv::imaging
