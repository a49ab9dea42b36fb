/*
 * Reference stretch and tile kernels that compute each destination pixel on its own, with no
 * buffers or precomputed tables. StretchNearest picks one source pixel by integer arithmetic.
 * StretchHalftone and StretchPainter both run Smooth, which asks AxisWeights for a weight list per
 * axis and sums the products in double. TileSurface walks the tile grid and copies tile pixels one
 * by one. Every written pixel first passes Inside, and its fourth byte is set to 0xFF.
 */
#include "picturebox/imaging/StretchReference.h"

#include "common/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orv::imaging::reference {

namespace {

// Whether destination pixel (x, y) is drawn: inside the destination, the clip rectangle and
// the displayed rectangle.
bool Inside(int64_t x, int64_t y, const Bgrx32View& dst, const PixelRect& r,
            const std::optional<PixelRect>& clip) {
    // Half-open test done in 64 bits, so begin + size cannot overflow for rectangles near the
    // int32 limits.
    const auto in = [](int64_t v, int64_t begin, int64_t size) {
        return v >= begin && v < begin + size;
    };
    if (!in(x, 0, dst.width) || !in(y, 0, dst.height) || !in(x, r.left, r.width) ||
        !in(y, r.top, r.height)) {
        return false;
    }
    // An absent clip restricts nothing.
    return !clip || (in(x, clip->left, clip->width) && in(y, clip->top, clip->height));
}

using Weights = std::vector<std::pair<int32_t, double>>;

// Source pixels and weights (summing to 1) of displayed pixel u along one axis.
Weights AxisWeights(bool area, int32_t srcSize, int32_t displayedSize, int64_t u) {
    const double s = srcSize;
    const double d = displayedSize;
    Weights w;
    if (area) {
        // The pixel covers [u * S / D, (u + 1) * S / D) of the source axis.
        const double lo = static_cast<double>(u) * s / d;
        const double hi = static_cast<double>(u + 1) * s / d;
        // The i < srcSize guard keeps a rounded-up hi from reaching past the last source pixel.
        for (int32_t i = static_cast<int32_t>(std::floor(lo)); i < srcSize && i < hi; ++i) {
            const double overlap = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
            if (overlap > 0) {
                // Scaling by D / S turns the overlap into a fraction of the pixel's span S / D, so
                // the weights sum to 1.
                w.emplace_back(i, overlap * d / s);
            }
        }
        return w;
    }
    // Example S = 4, D = 8: u = 3 gives 1.25, so pixel 1 gets weight 0.75 and pixel 2 gets 0.25. u
    // = 0 gives -0.25, which is clamped to 0. At the upper clamp s - 1, i0 is the last pixel and f
    // is 0, so the second tap is dropped.
    const double pos = std::clamp((static_cast<double>(u) + 0.5) * s / d - 0.5, 0.0, s - 1);
    const int32_t i0 = static_cast<int32_t>(std::floor(pos));
    const double f = pos - i0;
    w.emplace_back(i0, 1.0 - f);
    if (i0 + 1 < srcSize) {
        w.emplace_back(i0 + 1, f);
    }
    return w;
}

void Smooth(bool areaWhenShrinking, const Bgrx32ConstView& src, const Bgrx32View& dst,
            const PixelRect& r, const std::optional<PixelRect>& clip) {
    if (src.Empty() || dst.Empty() || r.width <= 0 || r.height <= 0) {
        return;
    }
    // Each axis chooses on its own: area averaging only when halftone shrinks that axis, bilinear
    // otherwise. The painter filter is always bilinear on both axes.
    const bool areaX = areaWhenShrinking && r.width < src.width;
    const bool areaY = areaWhenShrinking && r.height < src.height;
    for (int32_t y = 0; y < dst.height; ++y) {
        for (int32_t x = 0; x < dst.width; ++x) {
            if (!Inside(x, y, dst, r, clip)) {
                continue;
            }
            // u and v are positions relative to the displayed rectangle, which Inside has already
            // limited to 0 .. size - 1.
            const Weights wx = AxisWeights(areaX, src.width, r.width, int64_t{x} - r.left);
            const Weights wy = AxisWeights(areaY, src.height, r.height, int64_t{y} - r.top);
            // Only the three colour channels are filtered; the source's fourth byte is never read.
            double sum[3] = {0, 0, 0};
            for (const auto& [sy, fy] : wy) {
                for (const auto& [sx, fx] : wx) {
                    const uint8_t* p = src.Pixel(sx, sy);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += fx * fy * p[c];
                    }
                }
            }
            uint8_t* d = dst.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                // The clamp holds the rounded double sum to 0 .. 255 before the byte cast.
                d[c] = static_cast<uint8_t>(std::clamp(RoundToInt(sum[c]), 0, 255));
            }
            d[3] = 0xFF;
        }
    }
}

} // namespace

void StretchNearest(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& r,
                    const std::optional<PixelRect>& clip) {
    if (src.Empty() || dst.Empty() || r.width <= 0 || r.height <= 0) {
        return;
    }
    for (int32_t y = 0; y < dst.height; ++y) {
        for (int32_t x = 0; x < dst.width; ++x) {
            if (!Inside(x, y, dst, r, clip)) {
                continue;
            }
            // The source pixel whose area holds the centre of the displayed pixel.
            const int64_t u = int64_t{x} - r.left;
            const int64_t v = int64_t{y} - r.top;
            // Same formula as NearestIndex. Example S = 3, D = 6: u = 0, 2 and 5 give 3 / 12 = 0,
            // 15 / 12 = 1 and 33 / 12 = 2.
            const int32_t sx =
                static_cast<int32_t>((2 * u + 1) * src.width / (2 * int64_t{r.width}));
            const int32_t sy =
                static_cast<int32_t>((2 * v + 1) * src.height / (2 * int64_t{r.height}));
            const uint8_t* p = src.Pixel(sx, sy);
            uint8_t* d = dst.Pixel(x, y);
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            d[3] = 0xFF;
        }
    }
}

void StretchHalftone(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& r,
                     const std::optional<PixelRect>& clip) {
    Smooth(true, src, dst, r, clip);
}

void StretchPainter(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& r,
                    const std::optional<PixelRect>& clip) {
    Smooth(false, src, dst, r, clip);
}

void TileSurface(const Bgrx32ConstView& tile, const Bgrx32View& target, int32_t firstX,
                 int32_t firstY, int32_t lastX, int32_t lastY,
                 const std::optional<PixelRect>& clip) {
    if (tile.Empty() || target.Empty()) {
        return;
    }
    // Tile origins run from first to last inclusive, stepping by the tile's size. The 64-bit
    // counters keep the stepping free of overflow.
    for (int64_t ty = firstY; ty <= lastY; ty += tile.height) {
        for (int64_t tx = firstX; tx <= lastX; tx += tile.width) {
            for (int32_t v = 0; v < tile.height; ++v) {
                for (int32_t u = 0; u < tile.width; ++u) {
                    const int64_t x = tx + u;
                    const int64_t y = ty + v;
                    // A tile pixel always lies in its own tile rectangle, so this test only checks
                    // the target and the clip.
                    if (!Inside(x, y, target,
                                {static_cast<int32_t>(tx), static_cast<int32_t>(ty), tile.width,
                                 tile.height},
                                clip)) {
                        continue;
                    }
                    const uint8_t* p = tile.Pixel(u, v);
                    uint8_t* d = target.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                    d[3] = 0xFF;
                }
            }
        }
    }
}

} // namespace orv::imaging::reference
