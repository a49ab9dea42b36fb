#pragma once
// Drawing a rectangle of one surface onto another, turned by a whole number of degrees about a
// point, through a parallelogram blit. Surfaces are top-down (y grows downwards), in pixels.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv::imaging {

struct PlgPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Parallelogram blit: the srcWidth x srcHeight rectangle at (srcX, srcY) of src is mapped onto
// the parallelogram whose corners points[0], points[1], points[2] receive the source's
// top-left, top-right and bottom-left corners. Each destination pixel whose centre lies inside
// takes the source pixel its centre maps back to; pixels outside dst or mapped outside src are
// left alone.
void PlgBlt(const Bgrx32View& dst, const PlgPoint (&points)[3], const Bgrx32ConstView& src,
            int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);

// Turns the rectangle by Angle degrees (positive is clockwise on screen) about (CentreX,
// CentreY) of dest. The corners are placed at round(-SrcWidth x 0.5), round(-SrcHeight x 0.5)
// from the centre with halves to even, which puts a quarter turn of some odd sizes one pixel
// off; exact quarter turns are RotateQuarter's job.
void RotateBlt(const Bgrx32View& dest, int32_t CentreX, int32_t CentreY, int32_t Angle,
               const Bgrx32ConstView& src, int32_t SrcX, int32_t SrcY, int32_t SrcWidth,
               int32_t SrcHeight);

} // namespace orv::imaging
