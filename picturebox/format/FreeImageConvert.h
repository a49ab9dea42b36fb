#pragma once
// Conversion of any image FreeImage decodes into the control's top-down 32-bit BGRX pixels.

#include "picturebox/format/PixelBuffer.h"

#include <cstdint>

struct FIBITMAP;

namespace orv::format {

// Converts a loaded FreeImage bitmap (bottom-up rows in FreeImage's memory) into a new
// top-down BGRX buffer with the fourth byte 0xFF:
//  - 1, 4 and 8 bits a pixel through the palette (entries a file's pixels point past are black);
//  - 16 bits a pixel in the 5-6-5 or 5-5-5 layout its masks name; 24 bits copied;
//  - 32 bits and 16-bit-a-channel RGBA composited over backColor; a 32-bit picture whose
//    alpha is 0 everywhere carries no alpha and is copied as it stands;
//  - CMYK (32 or 64 bits a pixel, as FreeImage marks it) converted to RGB;
//  - 16-bit RGB and greyscale reduced to their high bytes;
//  - floating-point colour (HDR) tone-mapped, other numeric types scaled linearly to 8 bits.
// Transparent palette entries are composited over backColor too. backColor is an RGB value
// 0x00BBGGRR. Returns an empty buffer when the image has no pixels or a type that cannot be
// converted; throws std::bad_alloc when the memory for the buffer cannot be had.
PixelBuffer ConvertToBgrx32(FIBITMAP* dib, uint32_t backColor);

// Divides the colours of RGBA pixels (32-bit bitmaps, 16 bits a channel) by their alpha: a TIFF
// with associated alpha holds colours premultiplied by it, and the conversion above composites
// straight ones. Other pictures are left alone.
void Unpremultiply(FIBITMAP* dib);

} // namespace orv::format
