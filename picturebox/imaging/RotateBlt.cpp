#include "picturebox/imaging/RotateBlt.h"

#include "common/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::imaging {
namespace {

// Degrees to radians as the rotation has always converted them (a hair below pi / 180; no
// rounded corner of the angles in use changes by it).
constexpr double kDegreesToRadians = 0.01745329251322222;

} // namespace

void PlgBlt(const Bgrx32View& dst, const PlgPoint (&points)[3], const Bgrx32ConstView& src,
            int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    if (dst.Empty() || src.Empty() || srcWidth <= 0 || srcHeight <= 0) {
        return;
    }
    // Destination = P0 + u * a + v * b for a source position (u, v) inside the rectangle, in
    // source pixels; a and b are the images of one source pixel step along x and along y.
    const double ax = static_cast<double>(points[1].x - points[0].x) / srcWidth;
    const double ay = static_cast<double>(points[1].y - points[0].y) / srcWidth;
    const double bx = static_cast<double>(points[2].x - points[0].x) / srcHeight;
    const double by = static_cast<double>(points[2].y - points[0].y) / srcHeight;
    const double det = ax * by - bx * ay;
    if (det == 0.0) {
        return;
    }
    const int32_t xs[4] = {points[0].x, points[1].x, points[2].x,
                           points[1].x + points[2].x - points[0].x};
    const int32_t ys[4] = {points[0].y, points[1].y, points[2].y,
                           points[1].y + points[2].y - points[0].y};
    const int32_t left = std::max(*std::min_element(xs, xs + 4), 0);
    const int32_t right = std::min(*std::max_element(xs, xs + 4), dst.width);
    const int32_t top = std::max(*std::min_element(ys, ys + 4), 0);
    const int32_t bottom = std::min(*std::max_element(ys, ys + 4), dst.height);
    for (int32_t y = top; y < bottom; ++y) {
        const double py = y + 0.5 - points[0].y;
        for (int32_t x = left; x < right; ++x) {
            const double px = x + 0.5 - points[0].x;
            const double u = (px * by - py * bx) / det;
            const double v = (ax * py - ay * px) / det;
            if (!(u >= 0.0 && u < srcWidth && v >= 0.0 && v < srcHeight)) {
                continue;
            }
            const int32_t sx = srcX + static_cast<int32_t>(u);
            const int32_t sy = srcY + static_cast<int32_t>(v);
            if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) {
                continue;
            }
            std::memcpy(dst.Pixel(x, y), src.Pixel(sx, sy), 4);
        }
    }
}

void RotateBlt(const Bgrx32View& dest, int32_t CentreX, int32_t CentreY, int32_t Angle,
               const Bgrx32ConstView& src, int32_t SrcX, int32_t SrcY, int32_t SrcWidth,
               int32_t SrcHeight) {
    PlgPoint p[3];
    p[0] = {RoundToInt(-SrcWidth * 0.5), RoundToInt(-SrcHeight * 0.5)};
    p[1] = {p[0].x + SrcWidth, p[0].y};
    p[2] = {p[0].x, p[0].y + SrcHeight};
    const float s = static_cast<float>(std::sin(Angle * kDegreesToRadians));
    const float c = static_cast<float>(std::cos(Angle * kDegreesToRadians));
    for (PlgPoint& k : p) {
        const double x = k.x;
        const double y = k.y;
        k = {RoundToInt(x * c - y * s + CentreX), RoundToInt(x * s + y * c + CentreY)};
    }
    PlgBlt(dest, p, src, SrcX, SrcY, SrcWidth, SrcHeight);
}

} // namespace orv::imaging
