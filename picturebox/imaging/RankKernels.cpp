#include "picturebox/imaging/RankKernels.h"

#include <algorithm>
#include <vector>

#include "picturebox/imaging/ConvolutionDivide.h"

namespace orv::imaging {

namespace {

// sum \ 9 for 0 <= sum <= 9 x 255 as a multiply-high: (sum x 7282) >> 16 is exact there.
constexpr uint16_t kNinthMul = 7282;

// Vertical reduction of three rows into v, then horizontal reduction of three neighbouring
// pixels (byte offsets 0, 3, 6 of the reduced row, which starts one pixel left of xBegin).
template <RankOp Op>
void RankRows(const Bgr24ConstView& src, const Bgr24View& dst, int32_t xBegin, int32_t xEnd,
              int32_t yBegin, int32_t yEnd) {
    using V = std::conditional_t<Op == RankOp::Mean, uint16_t, uint8_t>;
    const int32_t n = 3 * (xEnd - xBegin);
    std::vector<V> vertical(static_cast<size_t>(n + 6));
    std::vector<int16_t> sums(Op == RankOp::Mean ? static_cast<size_t>(n) : 0);
    V* __restrict v = vertical.data();
    int16_t* __restrict s = sums.data();
    for (int32_t y = yBegin; y < yEnd; ++y) {
        const uint8_t* __restrict below = src.Pixel(xBegin - 1, y - 1);
        const uint8_t* __restrict middle = src.Pixel(xBegin - 1, y);
        const uint8_t* __restrict above = src.Pixel(xBegin - 1, y + 1);
        uint8_t* __restrict out = dst.Pixel(xBegin, y);
        for (int32_t i = 0; i < n + 6; ++i) {
            if constexpr (Op == RankOp::Mean) {
                v[i] = static_cast<V>(below[i] + middle[i] + above[i]);
            } else if constexpr (Op == RankOp::Minimum) {
                v[i] = std::min(std::min(below[i], middle[i]), above[i]);
            } else {
                v[i] = std::max(std::max(below[i], middle[i]), above[i]);
            }
        }
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (Op == RankOp::Mean) {
                s[i] = static_cast<int16_t>(v[i] + v[i + 3] + v[i + 6]);
            } else if constexpr (Op == RankOp::Minimum) {
                out[i] = std::min(std::min(v[i], v[i + 3]), v[i + 6]);
            } else {
                out[i] = std::max(std::max(v[i], v[i + 3]), v[i + 6]);
            }
        }
        if constexpr (Op == RankOp::Mean) {
            DivideRow(s, out, n, kNinthMul, 0);
        }
    }
}

} // namespace

void RankColumns(const Bgr24ConstView& src, const Bgr24View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    if (xEnd <= xBegin || yEnd <= yBegin) {
        return;
    }
    switch (op) {
    case RankOp::Mean:
        RankRows<RankOp::Mean>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case RankOp::Minimum:
        RankRows<RankOp::Minimum>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case RankOp::Maximum:
        RankRows<RankOp::Maximum>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    }
}

} // namespace orv::imaging
