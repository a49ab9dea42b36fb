#include "picturebox/imaging/ResampleBilinear.h"

#include "common/core/Rounding.h"
#include "picturebox/imaging/ConvolutionStrips.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv::imaging {

namespace {

// Single precision throughout, as the arithmetic is defined; (size - 1) / new size keeps ix + 1
// and iy + 1 inside a source of at least 2 x 2. A 1-pixel-wide or -high source mixes its only
// column or row with itself. The column terms are the same for every row, so they are worked
// out once; every float operation stays as defined, in the same order.
template <class Source, class Target>
void Resample(const Source& src, const Target& dst, int32_t threads) {
    constexpr std::ptrdiff_t kBpp = Source::kBpp;
    const float xs = static_cast<float>(src.width - 1) / static_cast<float>(dst.width);
    const float ys = static_cast<float>(src.height - 1) / static_cast<float>(dst.height);
    struct Column {
        std::ptrdiff_t left;  // byte offset of source column ix
        std::ptrdiff_t right; // byte offset of source column ix + 1 (or ix at the edge)
        float tx;
        float ux; // 1 - tx
    };
    std::vector<Column> columns(static_cast<size_t>(dst.width));
    for (int32_t x = 0; x < dst.width; ++x) {
        const float fx = static_cast<float>(x) * xs;
        const auto ix = static_cast<int32_t>(std::floor(fx));
        const float tx = fx - static_cast<float>(ix);
        columns[static_cast<size_t>(x)] = {kBpp * ix, kBpp * std::min(ix + 1, src.width - 1), tx,
                                           1.0f - tx};
    }
    RunRowParts(dst.height, threads, [&](int32_t yBegin, int32_t yEnd) {
        for (int32_t y = yBegin; y < yEnd; ++y) {
            const float fy = static_cast<float>(y) * ys;
            const auto iy = static_cast<int32_t>(std::floor(fy));
            const float ty = fy - static_cast<float>(iy);
            const float uy = 1.0f - ty;
            const uint8_t* row0 = src.Row(iy);
            const uint8_t* row1 = src.Row(std::min(iy + 1, src.height - 1));
            uint8_t* dp = dst.Row(y);
            for (const Column& col : columns) {
                const uint8_t* p00 = row0 + col.left;
                const uint8_t* p01 = row1 + col.left;
                const uint8_t* p10 = row0 + col.right;
                const uint8_t* p11 = row1 + col.right;
                for (int c = 0; c < 3; ++c) {
                    const int32_t l = RoundToInt(uy * p00[c] + ty * p01[c]);
                    const int32_t r = RoundToInt(uy * p10[c] + ty * p11[c]);
                    const int32_t v =
                        RoundToInt(col.ux * static_cast<float>(l) + col.tx * static_cast<float>(r));
                    dp[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
                if constexpr (Target::kBpp == 4) {
                    dp[3] = 0xFF;
                }
                dp += Target::kBpp;
            }
        }
    });
}

} // namespace

void ResampleBilinear(const Bgr24ConstView& src, const Bgr24View& dst, int32_t threads) {
    Resample(src, dst, threads);
}

void ResampleBilinear(const Bgrx32ConstView& src, const Bgrx32View& dst, int32_t threads) {
    Resample(src, dst, threads);
}

} // namespace orv::imaging
