#pragma once
// Exact quarter turns. Every pixel moves to its turned place for every size, odd ones included;
// nothing is resampled and no background shows. Clockwise is as seen on screen: the old top-left
// pixel becomes the top-right one. Bgr24 views are bottom-up DIBs and Bgrx32 views top-down
// surfaces, so the same screen turn moves memory the opposite way in the two layouts.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/cDIBSection.h"

#include <cstdint>
#include <memory>

namespace orv::imaging {

// dst must be src.height wide and src.width high and must not overlap src. threads splits the
// rows of dst; the bytes do not depend on it.
void RotateQuarter(const Bgr24ConstView& src, const Bgr24View& dst, bool clockWise);
void RotateQuarter(const Bgrx32ConstView& src, const Bgrx32View& dst, bool clockWise,
                   int32_t threads = 1);

// A new DIB holding the turned picture; throws OrvError when the memory cannot be had.
std::unique_ptr<cDIBSection> RotateQuarter(const cDIBSection& src, bool clockWise);

} // namespace orv::imaging
