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

// CMYK samples to RGB: through the picture's CMYK ICC profile with lcms2 (perceptual intent)
// when it embeds one that holds together, otherwise each colour as its ink's complement darkened
// by the black ink, rounded down as FreeImage and ImageMagick do. Adobe's writers store the
// samples inverted (255 = no ink), others as they are. Samples of 16 bits are converted at 16
// bits, to 16-bit RGB, so that the picture keeps its precision until the tone conversion.
class CmykToRgb {
public:
    CmykToRgb(const uint8_t* profile, size_t size, bool inverted, bool sixteenBits = false);
    ~CmykToRgb();
    CmykToRgb(const CmykToRgb&) = delete;
    CmykToRgb& operator=(const CmykToRgb&) = delete;

    // Whether the profile converts the colours.
    bool UsesProfile() const { return m_transform != nullptr; }
    // Converts width 4-byte CMYK pixels to BGRX (the fourth byte 0xFF) in place.
    void ToBgrx(uint8_t* row, int32_t width) const;
    // Converts width 4-byte CMYK pixels at in to 3-byte BGR at out (8-bit samples).
    void ToBgr(const uint8_t* in, uint8_t* out, int32_t width) const;
    // Converts width CMYK pixels of four 16-bit samples at in to red, green and blue 16-bit
    // samples at out (16-bit samples).
    void ToRgb16(const uint16_t* in, uint16_t* out, int32_t width) const;

private:
    bool m_inverted;
    void* m_transform = nullptr;
    mutable std::vector<uint8_t> m_row;
};

// The ICC profile of a PNG file (its iCCP chunk, inflated); empty when it has none or the chunk
// is damaged. FreeImage as this system builds it does not hand PNG profiles on.
std::vector<uint8_t> PngIccProfile(const uint8_t* data, size_t size);

} // namespace orv::format
