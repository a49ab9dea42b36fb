#include "picturebox/imaging/PointOpsKernels.h"

#include "picturebox/imaging/CpuFeatures.h"
#include "picturebox/imaging/mHLSRGB.h"

#include <algorithm>
#include <array>

namespace orv::imaging {

namespace {

// The grey level (707 green + 222 red + 71 blue) / 1000 rounded to the nearest integer, halves
// to even, in 16-bit steps the vectoriser packs sixteen to a register. With t = n + 500 split
// as 8e + low (the coefficients split the same way, 707 = 8 x 88 + 3 and so on), the rounded
// quotient is e / 125, a multiply-high exact for e <= 31937, and t is an exact half when low
// is 0 and e = 125q.
inline uint8_t GreyOf(uint16_t blue, uint16_t green, uint16_t red) {
    const auto low = static_cast<uint16_t>(3 * green + 6 * red + 7 * blue + 4);
    const auto e = static_cast<uint16_t>(88 * green + 27 * red + 8 * blue + 62 + (low >> 3));
    const auto q = static_cast<uint16_t>(static_cast<uint16_t>((uint32_t{e} * 33555u) >> 16) >> 6);
    const bool exactHalf = (low & 7) == 0 && e == static_cast<uint16_t>(125 * q);
    return static_cast<uint8_t>(q - (exactHalf ? q & 1 : 0));
}

// A channel of the back conversion as a byte; in range for every input of the contract.
inline uint8_t ChannelByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

uint8_t GreyLevel(uint8_t blue, uint8_t green, uint8_t red) {
    return GreyOf(blue, green, red);
}

ORV_PIXEL_LOOP_CLONES void GrayscaleColumns(const Bgr24View& view, int32_t xBegin, int32_t xEnd,
                                            int32_t yBegin, int32_t yEnd) {
    const int32_t n = xEnd - xBegin;
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* p = view.Pixel(xBegin, y);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t g = GreyOf(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
            p[3 * i] = g;
            p[3 * i + 1] = g;
            p[3 * i + 2] = g;
        }
    }
}

ORV_PIXEL_LOOP_CLONES void GrayscaleColumns(const Bgrx32View& view, int32_t xBegin, int32_t xEnd,
                                            int32_t yBegin, int32_t yEnd) {
    const int32_t n = xEnd - xBegin;
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* p = view.Pixel(xBegin, y);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t g = GreyOf(p[4 * i], p[4 * i + 1], p[4 * i + 2]);
            p[4 * i] = g;
            p[4 * i + 1] = g;
            p[4 * i + 2] = g;
            p[4 * i + 3] = 0xFF;
        }
    }
}

namespace {

// Sets the fourth byte of each 32-bit pixel of a row to 0xFF.
ORV_PIXEL_LOOP_CLONES void OpaqueRow(uint8_t* p, int32_t pixels) {
    for (int32_t i = 0; i < pixels; ++i) {
        p[4 * i + 3] = 0xFF;
    }
}

// The fade on every byte of the rows (B bytes a pixel), the fourth bytes made opaque after.
template <PixelLayout L>
ORV_PIXEL_LOOP_CLONES void FadeLayout(const LayoutView<L>& view, int32_t amount, int32_t xBegin,
                                      int32_t xEnd, int32_t yBegin, int32_t yEnd) {
    const int32_t n = kBytesPerPixel<L> * (xEnd - xBegin);
    auto finishRow = [&](uint8_t* p) {
        if constexpr (L == PixelLayout::Bgrx32) {
            OpaqueRow(p, xEnd - xBegin);
        }
    };
    if (amount >= 0 && amount <= 255) {
        // x \ 255 = (x + 1 + (x >> 8)) >> 8 for 0 <= x <= 255 x 255.
        const uint32_t a = static_cast<uint32_t>(amount);
        for (int32_t y = yBegin; y < yEnd; ++y) {
            uint8_t* p = view.Pixel(xBegin, y);
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t x = p[i] * a;
                p[i] = static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
            }
            finishRow(p);
        }
        return;
    }
    std::array<uint8_t, 256> table{};
    for (int32_t v = 0; v < 256; ++v) {
        // The conversion keeps the low eight bits of the (possibly negative) quotient.
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(int64_t{v} * amount / 255);
    }
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* p = view.Pixel(xBegin, y);
        for (int32_t i = 0; i < n; ++i) {
            p[i] = table[p[i]];
        }
        finishRow(p);
    }
}

// Lighten and colourise go through the lightness model pixel by pixel; new(h, s, l) gives the
// pixel's new hue, saturation and lightness in place.
template <PixelLayout L, class NewHsl>
void HslColumns(const LayoutView<L>& view, int32_t xBegin, int32_t xEnd, int32_t yBegin,
                int32_t yEnd, NewHsl&& newHsl) {
    constexpr int32_t B = kBytesPerPixel<L>;
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* p = view.Pixel(xBegin, y);
        for (int32_t x = xBegin; x < xEnd; ++x, p += B) {
            float h;
            float s;
            float l;
            RGBToHLS(p[2], p[1], p[0], h, s, l);
            newHsl(h, s, l);
            int32_t r;
            int32_t g;
            int32_t b;
            HLSToRGB(h, s, l, r, g, b);
            p[0] = ChannelByte(b);
            p[1] = ChannelByte(g);
            p[2] = ChannelByte(r);
            if constexpr (B == 4) {
                p[3] = 0xFF;
            }
        }
    }
}

} // namespace

ORV_PIXEL_LOOP_CLONES void InvertRows(const Bgrx32View& view, int32_t yBegin, int32_t yEnd) {
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* __restrict p = view.Row(y);
        // A word at a time: blue, green and red are its low three bytes.
        for (int32_t x = 0; x < view.width; ++x) {
            StoreWord(p + 4 * x, LoadWord(p + 4 * x) ^ 0x00FFFFFFu);
        }
    }
}

ORV_PIXEL_LOOP_CLONES void AddWholeRow16(const uint8_t* __restrict from, uint8_t* __restrict to,
                                         const int16_t* __restrict bias, int16_t fromMul,
                                         int16_t toMul, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const auto v = static_cast<int16_t>(to[i] * toMul + from[i] * fromMul + bias[i]);
        to[i] = static_cast<uint8_t>(std::clamp<int16_t>(v, 0, 255));
    }
}

namespace {

template <PixelLayout L>
void LightenLayout(const LayoutView<L>& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                   int32_t yBegin, int32_t yEnd) {
    const float factor = static_cast<float>(amount) / 100.0f + 1.0f;
    HslColumns<L>(view, xBegin, xEnd, yBegin, yEnd, [factor](float&, float&, float& l) {
        l = l * factor;
        if (l > 1.0f) {
            l = 1.0f;
        } else if (l < 0.0f) {
            l = 0.0f;
        }
    });
}

template <PixelLayout L>
void ColouriseLayout(const LayoutView<L>& view, float hue, int32_t xBegin, int32_t xEnd,
                     int32_t yBegin, int32_t yEnd) {
    HslColumns<L>(view, xBegin, xEnd, yBegin, yEnd, [hue](float& h, float& s, float&) {
        if (h == 0.0f) {
            s = 0.5f;
        }
        h = hue;
    });
}

} // namespace

void FadeColumns(const Bgr24View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                 int32_t yBegin, int32_t yEnd) {
    FadeLayout<PixelLayout::Bgr24>(view, amount, xBegin, xEnd, yBegin, yEnd);
}

void FadeColumns(const Bgrx32View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                 int32_t yBegin, int32_t yEnd) {
    FadeLayout<PixelLayout::Bgrx32>(view, amount, xBegin, xEnd, yBegin, yEnd);
}

void LightenColumns(const Bgr24View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                    int32_t yBegin, int32_t yEnd) {
    LightenLayout<PixelLayout::Bgr24>(view, amount, xBegin, xEnd, yBegin, yEnd);
}

void LightenColumns(const Bgrx32View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                    int32_t yBegin, int32_t yEnd) {
    LightenLayout<PixelLayout::Bgrx32>(view, amount, xBegin, xEnd, yBegin, yEnd);
}

void ColouriseColumns(const Bgr24View& view, float hue, int32_t xBegin, int32_t xEnd,
                      int32_t yBegin, int32_t yEnd) {
    ColouriseLayout<PixelLayout::Bgr24>(view, hue, xBegin, xEnd, yBegin, yEnd);
}

void ColouriseColumns(const Bgrx32View& view, float hue, int32_t xBegin, int32_t xEnd,
                      int32_t yBegin, int32_t yEnd) {
    ColouriseLayout<PixelLayout::Bgrx32>(view, hue, xBegin, xEnd, yBegin, yEnd);
}

} // namespace orv::imaging
