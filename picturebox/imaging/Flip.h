#pragma once
// Mirroring a picture in place.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv {

// The control's public orientations of a flip.
enum FlipOrientations : int32_t {
    Horizontal = 0,   // mirror left-right
    Verticle = 1,     // mirror top-bottom
    Hor_And_Vert = 2, // both, the same as a half turn
};

namespace imaging {

// Mirrors the picture in place; any orientation other than Horizontal and Verticle mirrors
// both ways. Rows and columns mirror alike in bottom-up and top-down views.
void Flip(const Bgr24View& picture, int32_t orientation);
void Flip(const Bgrx32View& picture, int32_t orientation);

} // namespace imaging
} // namespace orv
