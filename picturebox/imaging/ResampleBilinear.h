#pragma once
// The engine's bilinear resample: every destination pixel mixes the four source pixels around
// (x (w - 1) / W, y (h - 1) / H) in single precision, first down each of the two columns, then
// across. The source may be a DIB or a 32-bit picture seen bottom-up, and so may the target, so
// that a picture is resampled without being copied into a DIB or back; all give the same bytes.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv::imaging {

// Fills all of dst from src (both non-empty); threads splits the rows, the bytes do not
// depend on it.
void ResampleBilinear(const Bgr24ConstView& src, const Bgr24View& dst, int32_t threads = 1);
// A 32-bit picture seen bottom-up into another; the fourth byte becomes 0xFF.
void ResampleBilinear(const Bgrx32ConstView& src, const Bgrx32View& dst, int32_t threads = 1);

} // namespace orv::imaging
