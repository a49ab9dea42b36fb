/*
 * Turns a FreeImage bitmap of 32-bit floats or of half floats into an 8-bit RGBA bitmap for
 * display. DisplayFloatPicture first finds the channel count, from the image type for floats or
 * from the bit depth for halves. It then reads each sample as a float, through HalfToFloat for
 * halves, copies grey into all three colours and passes every value through ToByte, which clamps
 * it to 0..1 and scales it to 0..255.
 */
#include "picturebox/format/TiffFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orv::format {
namespace {

// IEEE 754 binary16 to float.
float HalfToFloat(uint16_t half) {
    const int sign = (half >> 15) & 1;
    const int exponent = (half >> 10) & 31;
    const int mantissa = half & 1023;
    float value = 0;
    if (exponent == 0) {
        // Subnormal halves are the mantissa times 2^-24, so 0x0001 gives 2^-24, and a zero
        // exponent and mantissa give 0.
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        // The added 1024 is the implicit leading 1; 0x3C00 has exponent 15 and mantissa 0, so 1024
        // × 2^-10 = 1.0.
        value = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    }
    return sign != 0 ? -value : value;
}

BYTE ToByte(float value) {
    // NaN counts as black.
    if (!(value > 0)) {
        return 0;
    }
    // A value of 0.5 becomes lround(127.5) = 128.
    return value >= 1 ? 255 : static_cast<BYTE>(std::lround(value * 255));
}

} // namespace

FIBITMAP* DisplayFloatPicture(FIBITMAP* dib, bool halfFloats) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    int channels = 0;
    if (!halfFloats) {
        channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : type == FIT_RGBAF ? 4 : 0;
    } else if (type != FIT_BITMAP) {
        // FreeImage types them by size alone (four halves as one double, for example).
        const unsigned bits = FreeImage_GetBPP(dib);
        // Each half takes two bytes, so 48 bits gives 3 channels and 64 gives 4; 24 or 80 bits
        // give 0 and so nullptr.
        channels = bits % 16 == 0 && bits >= 16 && bits <= 64 ? static_cast<int>(bits / 16) : 0;
    }
    if (channels == 0) {
        return nullptr;
    }
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    FIBITMAP* out = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32,
                                       FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (out == nullptr) {
        return nullptr;
    }
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(dib, static_cast<int>(y));
        BYTE* pixel = FreeImage_GetScanLine(out, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            // Channels the picture lacks stay 0, and alpha stays 1, which is opaque.
            float values[4] = {0, 0, 0, 1};
            for (int c = 0; c < channels; ++c) {
                const size_t index = static_cast<size_t>(x) * channels + c;
                if (halfFloats) {
                    uint16_t half = 0;
                    std::memcpy(&half, in + index * 2, 2);
                    values[c] = HalfToFloat(half);
                } else {
                    std::memcpy(&values[c], in + index * 4, 4);
                }
            }
            // Alpha is moved out first, because the next step overwrites values[1] with grey.
            if (channels == 2) {
                values[3] = values[1]; // grey and alpha
            }
            if (channels <= 2) {
                values[1] = values[2] = values[0];
            }
            pixel[FI_RGBA_RED] = ToByte(values[0]);
            pixel[FI_RGBA_GREEN] = ToByte(values[1]);
            pixel[FI_RGBA_BLUE] = ToByte(values[2]);
            pixel[FI_RGBA_ALPHA] = ToByte(values[3]);
        }
    }
    return out;
}

} // namespace orv::format
