#pragma once
// The library's public helper that turns a bitmap by a whole number of radians into a new
// bitmap, pixel by pixel.

#include "picturebox/imaging/cDIBSection.h"

#include <cstdint>
#include <memory>

namespace orv {

class clsImageRotate {
public:
    // hBitmapDC holds the picture (addressed top-down, as a device context is); lWidth and
    // lHeight are its size. The sine and cosine of lRadians are rounded to whole numbers, so
    // the picture is turned by a multiple of a quarter turn (or sheared). On return hBitmapDC is
    // a new bitmap owned by the caller and lWidth, lHeight its size. Positions that map outside
    // the source, including the column at lWidth and the row at lHeight, stay background
    // (black). Throws OrvError when hBitmapDC is empty or smaller than lWidth x lHeight, or the
    // new bitmap cannot be had; the arguments are then unchanged.
    void RotateBitmap(std::unique_ptr<cDIBSection>& hBitmapDC, int32_t& lWidth, int32_t& lHeight,
                      int32_t& lRadians) const;
};

} // namespace orv
