#pragma once
// Per-pixel colour operations on bottom-up pixels (bytes blue, green, red): 24-bit DIB rows, or
// 32-bit picture rows whose fourth byte each operation sets to 0xFF. Each works
// on the pixels of columns [xBegin, xEnd) and rows [yBegin, yEnd) in place; none depends on the
// order in which pixels are visited, so callers may run them in strips of columns.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv::imaging {

// Grey level of a pixel: (707 x G + 222 x R + 71 x B) / 1000 rounded to the nearest integer,
// halves to even.
uint8_t GreyLevel(uint8_t blue, uint8_t green, uint8_t red);

void GrayscaleColumns(const Bgr24View& view, int32_t xBegin, int32_t xEnd, int32_t yBegin,
                      int32_t yEnd);
// The same on 32-bit pixels; the fourth byte becomes 0xFF.
void GrayscaleColumns(const Bgrx32View& view, int32_t xBegin, int32_t xEnd, int32_t yBegin,
                      int32_t yEnd);

// Every byte v becomes (v x amount) \ 255; outside amounts 0..255 the low eight bits of the
// quotient are stored.
void FadeColumns(const Bgr24View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                 int32_t yBegin, int32_t yEnd);
void FadeColumns(const Bgrx32View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                 int32_t yBegin, int32_t yEnd);

// Lightness times (amount / 100 + 1) in single precision, at most 1; the hue and saturation are
// kept. Amounts below -100 would make the lightness negative; it is held at 0 (black).
void LightenColumns(const Bgr24View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                    int32_t yBegin, int32_t yEnd);
void LightenColumns(const Bgrx32View& view, int32_t amount, int32_t xBegin, int32_t xEnd,
                    int32_t yBegin, int32_t yEnd);

// Each pixel keeps its lightness and saturation and takes the given hue; a pixel whose own hue
// is exactly 0 (greys among them) takes saturation 0.5.
void ColouriseColumns(const Bgr24View& view, float hue, int32_t xBegin, int32_t xEnd,
                      int32_t yBegin, int32_t yEnd);
void ColouriseColumns(const Bgrx32View& view, float hue, int32_t xBegin, int32_t xEnd,
                      int32_t yBegin, int32_t yEnd);

// Every byte v of blue, green and red becomes 255 - v in rows [yBegin, yEnd); the fourth byte
// is kept.
void InvertRows(const Bgrx32View& view, int32_t yBegin, int32_t yEnd);

// One row of a weighted sum with whole multipliers: to[i] = clamp(to[i] x toMul + from[i] x
// fromMul + bias[i], 0, 255), with every value of the sum within 16 bits.
void AddWholeRow16(const uint8_t* from, uint8_t* to, const int16_t* bias, int16_t fromMul,
                   int16_t toMul, int32_t n);

} // namespace orv::imaging
