#pragma once
// Floating-point TIFF pictures as they are meant to be seen. Their values run from 0 (black) to
// 1 (white) like those of an 8-bit picture; FreeImage's tone mapping of high dynamic range
// pictures washes them out, its linear scaling of grey stretches their contrast, and it reads
// half floats (16 bits) as integers, nearly black.

#include <FreeImage.h>

namespace orv::format {

// A new 32-bit bitmap (with the picture's alpha, opaque without one) with each value clamped to
// 0..1 and scaled to 0..255, for a picture of 32-bit floats (grey, RGB, RGBA) or, when
// halfFloats, of 16-bit half floats that FreeImage read as integers of the pixel's size (grey,
// grey and alpha, RGB, RGBA); nullptr for any other picture or when memory runs out.
FIBITMAP* DisplayFloatPicture(FIBITMAP* dib, bool halfFloats);

} // namespace orv::format
