#pragma once
// Pictures whose files embed an ICC colour profile (Display P3, Adobe RGB and the like) are
// converted to sRGB, the colour space the screen and the rest of the program assume.

#include "picturebox/format/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::format {

// Converts the BGRX pixels from the RGB colour space of the ICC profile to sRGB with lcms2,
// perceptual intent. Returns false and leaves the pixels as they are when the profile is
// damaged, is not an RGB profile (grey and CMYK profiles do not describe these pixels), or
// already describes sRGB.
bool ConvertToSrgb(PixelBuffer& pixels, const uint8_t* profile, size_t size);

// The ICC profile of a PNG file (its iCCP chunk, inflated); empty when it has none or the chunk
// is damaged. FreeImage as this system builds it does not hand PNG profiles on.
std::vector<uint8_t> PngIccProfile(const uint8_t* data, size_t size);

} // namespace orv::format
