#pragma once
// The orientation a camera or editor recorded in a picture's EXIF data (the TIFF tag 0x0112),
// and turning decoded pixels upright by it.

#include "picturebox/format/PixelBuffer.h"

#include <cstddef>
#include <cstdint>

namespace orv::format {

// The EXIF orientation, 1 to 8, of a JPEG (APP1), PNG (eXIf chunk), WebP (EXIF chunk) or TIFF
// file (its first directory); 1 (as stored) when the file has none or is of another format.
// HEIF and JPEG XL carry their transforms in their own containers, which their libraries apply.
int32_t ExifOrientation(const uint8_t* data, size_t size);

// The value of a SHORT or LONG tag of the first directory of TIFF-structured data (the first
// value when it has several); absent when there is no such tag or the data is no TIFF.
uint32_t FirstDirectoryTag(const uint8_t* data, size_t size, uint16_t tag, uint32_t absent);

// The picture turned upright: orientation 2-8 mirror, rotate or transpose it (5-8 swap width
// and height); 1 and unknown values give it back unchanged. Throws std::bad_alloc.
PixelBuffer ApplyOrientation(PixelBuffer pixels, int32_t orientation);

} // namespace orv::format
