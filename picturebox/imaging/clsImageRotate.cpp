/*
 * Turns a bitmap by rounding the sine and cosine of a whole number of radians to integers and
 * writes the result into a new bitmap sized to the turned corners. Each target pixel is mapped
 * back to a source position by the inverse turn, and only positions inside lWidth x lHeight are
 * copied; the other pixels are left as the new bitmap was created. The caller's bitmap and size
 * change only after the whole copy, so a throw leaves them as they were.
 */
#include "picturebox/imaging/clsImageRotate.h"

#include "common/core/OrvError.h"
#include "common/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv {

void clsImageRotate::RotateBitmap(std::unique_ptr<cDIBSection>& hBitmapDC, int32_t& lWidth,
                                  int32_t& lHeight, int32_t& lRadians) const {
    const int32_t w = lWidth;
    const int32_t h = lHeight;
    if (!hBitmapDC || hBitmapDC->IsEmpty() || w <= 0 || h <= 0 || hBitmapDC->Width() < w ||
        hBitmapDC->Height() < h) {
        throw OrvError(kErrInvalidProcedureCall, "The bitmap does not hold the given size.",
                       "OrvPictureBox.clsImageRotate");
    }
    // With lRadians 2, sin 0.909 rounds to 1 and cos -0.416 to 0, giving a quarter turn; with 0
    // the picture is copied unchanged.
    const int32_t s = RoundToInt(std::sin(static_cast<double>(lRadians)));
    const int32_t c = RoundToInt(std::cos(static_cast<double>(lRadians)));
    // Corners of the turned picture other than the origin; the origin itself is not counted.
    const int64_t xs[3] = {int64_t{-h} * s, int64_t{w} * c - int64_t{h} * s, int64_t{w} * c};
    const int64_t ys[3] = {int64_t{h} * c, int64_t{h} * c + int64_t{w} * s, int64_t{w} * s};
    const int64_t minX = *std::min_element(xs, xs + 3);
    const int64_t maxX = *std::max_element(xs, xs + 3);
    const int64_t minY = *std::min_element(ys, ys + 3);
    const int64_t maxY = *std::max_element(ys, ys + 3);
    const int64_t newWidth = maxX - minX;
    const int64_t newHeight = maxY - minY;
    auto out = std::make_unique<cDIBSection>();
    // The size is checked against INT32_MAX before the casts, so a huge picture is reported as out
    // of memory.
    if (newWidth > INT32_MAX || newHeight > INT32_MAX ||
        !out->Create(static_cast<int32_t>(newWidth), static_cast<int32_t>(newHeight))) {
        throw OrvError(kErrOutOfMemory, ErrorText(kErrOutOfMemory), "OrvPictureBox.clsImageRotate");
    }
    // Both pictures are addressed top-down as device contexts are; the DIB rows are bottom-up.
    const imaging::Bgr24ConstView from = hBitmapDC->View();
    const imaging::Bgr24View to = out->View();
    const int32_t srcRows = hBitmapDC->Height();
    for (int64_t y = 0; y < newHeight; ++y) {
        uint8_t* d = to.Row(static_cast<int32_t>(newHeight - 1 - y));
        for (int64_t x = 0; x < newWidth; ++x, d += 3) {
            // Inverse of the turn: in the example above, target (2, 3) gives X -1 and Y 3, so sx 3
            // and sy 1 are read from the source.
            const int64_t sx = (minX + x) * c + (minY + y) * s;
            const int64_t sy = (minY + y) * c - (minX + x) * s;
            // The positions sx = W and sy = H lie outside the picture and stay background.
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
                continue;
            }
            std::memcpy(
                d, from.Pixel(static_cast<int32_t>(sx), static_cast<int32_t>(srcRows - 1 - sy)), 3);
        }
    }
    // The old bitmap is freed here as the new one takes its place.
    hBitmapDC = std::move(out);
    lWidth = static_cast<int32_t>(newWidth);
    lHeight = static_cast<int32_t>(newHeight);
}

} // namespace orv
