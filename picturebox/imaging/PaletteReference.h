#pragma once
// The palette diffusion written out plainly, beside the stretch references: column-outer, in
// place on a copy of the picture, the plain cPalette::ClosestIndex, every share added and
// clamped where it lands. The tests' reference for ApplyPaletteDiffusion, which must give its
// bytes exactly.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/cPalette.h"

#include <cstdint>
#include <vector>

namespace orv::imaging::reference {

// The mapped picture's pixels, 3 bytes each, rows packed in the order the view numbers them.
std::vector<uint8_t> PaletteDiffusion(const Bgr24ConstView& picture, const cPalette& palette);

} // namespace orv::imaging::reference
