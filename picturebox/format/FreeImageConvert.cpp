/*
 * Turns a FreeImage bitmap into a top-down PixelBuffer of blue, green, red, 0xFF pixels, blending
 * any transparency over a background colour. ConvertToBgrx32 checks the bitmap first. Float,
 * signed and complex types are reduced to a standard bitmap and converted by a recursive call.
 * Every other bitmap goes to exactly one row converter, chosen by image type and bit depth. Each
 * converter reads rows through SourceRows and writes through Put, PutBlended or PutCmyk.
 * Unpremultiply is a separate in-place step that turns premultiplied 32-bit or RGBA16 colours into
 * straight ones.
 */
#include "picturebox/format/FreeImageConvert.h"

#include "picturebox/format/DibPtr.h"

#include <FreeImage.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace orv::format {
namespace {

// Background colour split into bytes in the same order the output stores them.
struct Bgr {
    uint8_t b, g, r;
};

// One output pixel: blue, green, red, 0xFF in memory order.
inline void Put(uint8_t* out, uint8_t b, uint8_t g, uint8_t r) {
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = 0xFF;
}

// Rounds to nearest by adding 127 before dividing: colour 200 over 0 at alpha 128 gives 25727 /
// 255 = 100. The largest result is 255, so the cast never wraps.
inline uint8_t Blend(uint32_t colour, uint32_t back, uint32_t alpha) {
    return static_cast<uint8_t>((colour * alpha + back * (255 - alpha) + 127) / 255);
}

inline void PutBlended(uint8_t* out, uint8_t b, uint8_t g, uint8_t r, uint32_t alpha,
                       const Bgr& back) {
    Put(out, Blend(b, back.b, alpha), Blend(g, back.g, alpha), Blend(r, back.r, alpha));
}

// A plain conversion that ignores any ICC profile: k = 255 gives black, and c = 255 with k = 0
// gives blue 255, green 255, red 0.
inline void PutCmyk(uint8_t* out, uint32_t c, uint32_t m, uint32_t y, uint32_t k) {
    const uint32_t white = 255 - k;
    Put(out, static_cast<uint8_t>((255 - y) * white / 255),
        static_cast<uint8_t>((255 - m) * white / 255),
        static_cast<uint8_t>((255 - c) * white / 255));
}

// Source scan line of output row y: FreeImage keeps its rows bottom-up.
struct SourceRows {
    const uint8_t* bits;
    size_t pitch;
    int32_t height;
    // With height 3, output row 0 is stored row 2.
    const uint8_t* Row(int32_t y) const {
        return bits + static_cast<size_t>(height - 1 - y) * pitch;
    }
};

// Only the profile flag decides CMYK; the bit depth is not consulted.
bool IsCmyk(FIBITMAP* dib) {
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(dib);
    return profile != nullptr && (profile->flags & FIICC_COLOR_IS_CMYK) != 0;
}

void ConvertPalettised(FIBITMAP* dib, const SourceRows& src, PixelBuffer& out, const Bgr& back) {
    const unsigned bpp = FreeImage_GetBPP(dib);
    // Entries past the palette stay opaque black, so an index beyond the used colours shows black.
    std::array<uint8_t, 256 * 4> lut{};
    for (size_t i = 0; i < 256; ++i) {
        lut[i * 4 + 3] = 0xFF;
    }
    const RGBQUAD* palette = FreeImage_GetPalette(dib);
    // Clamped to 256 because the table holds no more; a missing palette leaves every entry black.
    const unsigned colours = palette != nullptr ? std::min(FreeImage_GetColorsUsed(dib), 256u) : 0;
    const BYTE* alphas =
        FreeImage_IsTransparent(dib) ? FreeImage_GetTransparencyTable(dib) : nullptr;
    const unsigned alphaCount = alphas != nullptr ? FreeImage_GetTransparencyCount(dib) : 0;
    for (unsigned i = 0; i < colours; ++i) {
        const RGBQUAD& c = palette[i];
        // Only entries that have a transparency value are blended; the rest are taken as opaque.
        if (i < alphaCount) {
            PutBlended(&lut[i * 4], c.rgbBlue, c.rgbGreen, c.rgbRed, alphas[i], back);
        } else {
            Put(&lut[i * 4], c.rgbBlue, c.rgbGreen, c.rgbRed);
        }
    }
    const int32_t width = out.Width();
    for (int32_t y = 0; y < out.Height(); ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            unsigned index;
            if (bpp == 8) {
                index = in[x];
            } else if (bpp == 4) {
                // The high nibble comes first: x = 0 reads bits 4-7 of byte 0, x = 1 reads bits
                // 0-3.
                index = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
            } else {
                // The most significant bit comes first: x = 9 reads bit 6 of byte 1.
                index = (in[x >> 3] >> (7 - (x & 7))) & 0x01;
            }
            std::memcpy(o + static_cast<size_t>(x) * 4, &lut[index * 4], 4);
        }
    }
}

void Convert16(FIBITMAP* dib, const SourceRows& src, PixelBuffer& out) {
    // Bitmaps whose masks are not all 5-6-5 are read as 5-5-5.
    const bool is565 = FreeImage_GetRedMask(dib) == FI16_565_RED_MASK &&
                       FreeImage_GetGreenMask(dib) == FI16_565_GREEN_MASK &&
                       FreeImage_GetBlueMask(dib) == FI16_565_BLUE_MASK;
    for (int32_t y = 0; y < out.Height(); ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < out.Width(); ++x, in += 2, o += 4) {
            // The two bytes are combined explicitly as little-endian, so the result does not
            // depend on the host's byte order.
            const unsigned v = static_cast<unsigned>(in[0]) | (static_cast<unsigned>(in[1]) << 8);
            const unsigned b5 = v & 0x1F;
            unsigned g;
            unsigned r5;
            if (is565) {
                const unsigned g6 = (v >> 5) & 0x3F;
                // Widens 6 bits to 8 by repeating the top bits: 63 becomes 255, and 32 becomes
                // 130.
                g = (g6 << 2) | (g6 >> 4);
                r5 = (v >> 11) & 0x1F;
            } else {
                const unsigned g5 = (v >> 5) & 0x1F;
                // Widens 5 bits to 8 the same way: 31 becomes 255, and 16 becomes 132.
                g = (g5 << 3) | (g5 >> 2);
                r5 = (v >> 10) & 0x1F;
            }
            Put(o, static_cast<uint8_t>((b5 << 3) | (b5 >> 2)), static_cast<uint8_t>(g),
                static_cast<uint8_t>((r5 << 3) | (r5 >> 2)));
        }
    }
}

void Convert24(const SourceRows& src, PixelBuffer& out) {
    const int32_t width = out.Width();
    for (int32_t y = 0; y < out.Height(); ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* o = out.Row(y);
        // Four bytes are read for each pixel but the last, whose fourth byte lies past the row.
        int32_t x = 0;
        for (; x + 1 < width; ++x) {
            uint32_t v;
            // Copies blue, green and red plus the next pixel's blue; on a little-endian host the
            // OR then puts 0xFF over that fourth byte.
            std::memcpy(&v, in + static_cast<size_t>(x) * 3, 4);
            v |= 0xFF000000u;
            std::memcpy(o + static_cast<size_t>(x) * 4, &v, 4);
        }
        // For a width of 1 the loop is skipped and this handles pixel 0.
        const uint8_t* last = in + static_cast<size_t>(x) * 3;
        Put(o + static_cast<size_t>(x) * 4, last[0], last[1], last[2]);
    }
}

void Convert32(FIBITMAP* dib, const SourceRows& src, PixelBuffer& out, const Bgr& back) {
    const int32_t width = out.Width();
    if (IsCmyk(dib)) {
        // FreeImage keeps CMYK samples in file order: cyan, magenta, yellow, black.
        for (int32_t y = 0; y < out.Height(); ++y) {
            const uint8_t* in = src.Row(y);
            uint8_t* o = out.Row(y);
            for (int32_t x = 0; x < width; ++x, in += 4, o += 4) {
                PutCmyk(o, in[0], in[1], in[2], in[3]);
            }
        }
        return;
    }
    // If every alpha byte is zero, the picture is drawn opaque instead of vanishing into the
    // background.
    bool anyAlpha = false;
    for (int32_t y = 0; y < out.Height() && !anyAlpha; ++y) {
        const uint8_t* in = src.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            if (in[static_cast<size_t>(x) * 4 + FI_RGBA_ALPHA] != 0) {
                anyAlpha = true;
                break;
            }
        }
    }
    for (int32_t y = 0; y < out.Height(); ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < width; ++x, in += 4, o += 4) {
            const uint32_t alpha = anyAlpha ? in[FI_RGBA_ALPHA] : 255;
            // Fully opaque pixels skip the blend arithmetic.
            if (alpha == 255) {
                Put(o, in[FI_RGBA_BLUE], in[FI_RGBA_GREEN], in[FI_RGBA_RED]);
            } else {
                PutBlended(o, in[FI_RGBA_BLUE], in[FI_RGBA_GREEN], in[FI_RGBA_RED], alpha, back);
            }
        }
    }
}

void ConvertGrey16(const SourceRows& src, PixelBuffer& out) {
    for (int32_t y = 0; y < out.Height(); ++y) {
        const auto* in = reinterpret_cast<const WORD*>(src.Row(y));
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < out.Width(); ++x, o += 4) {
            // Keeps the high byte: 0x1234 becomes 0x12.
            const auto v = static_cast<uint8_t>(in[x] >> 8);
            Put(o, v, v, v);
        }
    }
}

void ConvertRgb16(const SourceRows& src, PixelBuffer& out) {
    for (int32_t y = 0; y < out.Height(); ++y) {
        const auto* in = reinterpret_cast<const FIRGB16*>(src.Row(y));
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < out.Width(); ++x, o += 4) {
            Put(o, static_cast<uint8_t>(in[x].blue >> 8), static_cast<uint8_t>(in[x].green >> 8),
                static_cast<uint8_t>(in[x].red >> 8));
        }
    }
}

void ConvertRgba16(FIBITMAP* dib, const SourceRows& src, PixelBuffer& out, const Bgr& back) {
    const bool cmyk = IsCmyk(dib);
    for (int32_t y = 0; y < out.Height(); ++y) {
        const auto* in = reinterpret_cast<const FIRGBA16*>(src.Row(y));
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < out.Width(); ++x, o += 4) {
            const FIRGBA16& p = in[x];
            if (cmyk) {
                // For CMYK the red, green, blue and alpha fields carry cyan, magenta, yellow and
                // black.
                PutCmyk(o, p.red >> 8, p.green >> 8, p.blue >> 8, p.alpha >> 8);
            } else {
                // There is no all-zero-alpha check here, so a pixel with alpha 0 becomes the
                // background colour.
                PutBlended(o, static_cast<uint8_t>(p.blue >> 8), static_cast<uint8_t>(p.green >> 8),
                           static_cast<uint8_t>(p.red >> 8), p.alpha >> 8, back);
            }
        }
    }
}

// The tone-mapped colours of a float RGBA picture with its alpha (clamped to 0..1) as a 32-bit
// bitmap: the tone mapping gives colours only, and transparent parts would turn black.
DibPtr ToneMappedWithAlpha(FIBITMAP* dib) {
    // Colours are tone-mapped with FreeImage's Drago operator; the alpha is copied over
    // afterwards.
    const DibPtr colours(FreeImage_ToneMapping(dib, FITMO_DRAGO03));
    DibPtr out(colours != nullptr ? FreeImage_ConvertTo32Bits(colours.get()) : nullptr);
    if (out == nullptr) {
        return nullptr;
    }
    const unsigned width = FreeImage_GetWidth(dib);
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
        const auto* in =
            reinterpret_cast<const FIRGBAF*>(FreeImage_GetScanLine(dib, static_cast<int>(y)));
        BYTE* pixel = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            const float alpha = in[x].alpha;
            // NaN and negative values map to 0; 0.5 gives lround(127.5) = 128.
            pixel[FI_RGBA_ALPHA] = !(alpha > 0) ? 0
                                   : alpha >= 1 ? 255
                                                : static_cast<BYTE>(std::lround(alpha * 255));
        }
    }
    return out;
}

// Reduces types without a direct row conversion to a standard 8-, 24- or 32-bit bitmap.
DibPtr ToStandardBitmap(FIBITMAP* dib) {
    switch (FreeImage_GetImageType(dib)) {
    case FIT_RGBF:
        return DibPtr(FreeImage_ToneMapping(dib, FITMO_DRAGO03));
    case FIT_RGBAF:
        return ToneMappedWithAlpha(dib);
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
    case FIT_COMPLEX:
        // FreeImage converts these to 8-bit greyscale, scaling linearly between the minimum and
        // maximum values.
        return DibPtr(FreeImage_ConvertToStandardType(dib, TRUE));
    default:
        // Other types get no conversion, so ConvertToBgrx32 returns an empty buffer for them.
        return nullptr;
    }
}

} // namespace

void Unpremultiply(FIBITMAP* dib) {
    const unsigned width = FreeImage_GetWidth(dib);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_RGBA16) {
        for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
            auto* pixel =
                reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(dib, static_cast<int>(y)));
            for (unsigned x = 0; x < width; ++x, ++pixel) {
                const uint32_t alpha = pixel->alpha;
                // Alpha 0 is skipped to avoid dividing by zero, and full alpha leaves the colour
                // unchanged.
                if (alpha == 0 || alpha == 65535) {
                    continue;
                }
                for (WORD* channel : {&pixel->red, &pixel->green, &pixel->blue}) {
                    // Rounds to nearest: 16384 at alpha 32768 gives 32768. At most 65535 * 65535 +
                    // 32767, which still fits in 32 bits. The min caps channels that exceed their
                    // alpha.
                    const uint32_t straight = (*channel * 65535u + alpha / 2) / alpha;
                    *channel = static_cast<WORD>(std::min(straight, 65535u));
                }
            }
        }
        return;
    }
    // Every other type or depth is left as it is.
    if (type != FIT_BITMAP || FreeImage_GetBPP(dib) != 32) {
        return;
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
        BYTE* pixel = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[FI_RGBA_ALPHA];
            if (alpha == 0 || alpha == 255) {
                continue;
            }
            for (const int channel : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
                // Example: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
                const unsigned straight = (pixel[channel] * 255u + alpha / 2) / alpha;
                pixel[channel] = static_cast<BYTE>(std::min(straight, 255u));
            }
        }
    }
}

PixelBuffer ConvertToBgrx32(FIBITMAP* dib, uint32_t backColor) {
    if (dib == nullptr || !FreeImage_HasPixels(dib) || FreeImage_GetBits(dib) == nullptr) {
        return {};
    }
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    // Capping each side keeps width * 4 bytes per output row within int32_t.
    constexpr unsigned kMaxSide = std::numeric_limits<int32_t>::max() / 4;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return {};
    }
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (type != FIT_BITMAP && type != FIT_UINT16 && type != FIT_RGB16 && type != FIT_RGBA16) {
        const DibPtr standard = ToStandardBitmap(dib);
        // Requiring FIT_BITMAP keeps the recursive call to one level, since it then takes the
        // direct path.
        if (standard == nullptr || FreeImage_GetImageType(standard.get()) != FIT_BITMAP) {
            return {};
        }
        return ConvertToBgrx32(standard.get(), backColor);
    }
    // A scan line must hold the pixels its type claims, or rows would be read past their end.
    const size_t pitch = FreeImage_GetPitch(dib);
    // Example: width 10 at 4 bits a pixel needs (40 + 7) / 8 = 5 bytes.
    if (pitch < (static_cast<size_t>(width) * bpp + 7) / 8) {
        return {};
    }
    // backColor is read as 0x00RRGGBB: 0x336699 gives red 0x33, green 0x66, blue 0x99.
    const Bgr back{static_cast<uint8_t>((backColor >> 16) & 0xFF),
                   static_cast<uint8_t>((backColor >> 8) & 0xFF),
                   static_cast<uint8_t>(backColor & 0xFF)};
    const SourceRows src{FreeImage_GetBits(dib), pitch, static_cast<int32_t>(height)};
    PixelBuffer out =
        PixelBuffer::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // Type and depth must agree; a 16-bit-per-channel type with any other depth returns empty at
    // the next branch.
    if (type == FIT_UINT16 && bpp == 16) {
        ConvertGrey16(src, out);
    } else if (type == FIT_RGB16 && bpp == 48) {
        ConvertRgb16(src, out);
    } else if (type == FIT_RGBA16 && bpp == 64) {
        ConvertRgba16(dib, src, out, back);
    } else if (type != FIT_BITMAP) {
        return {};
    } else if (bpp == 1 || bpp == 4 || bpp == 8) {
        ConvertPalettised(dib, src, out, back);
    } else if (bpp == 16) {
        Convert16(dib, src, out);
    } else if (bpp == 24) {
        Convert24(src, out);
    } else if (bpp == 32) {
        Convert32(dib, src, out, back);
    } else {
        return {};
    }
    return out;
}

} // namespace orv::format
