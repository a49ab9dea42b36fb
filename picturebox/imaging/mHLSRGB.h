#pragma once
// Conversions between RGB bytes and the hue, lightness, saturation model. Hue is in sextant
// units: 0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta; RGBToHLS gives -1..5 (-1..0 is
// the magenta-to-red sextant) and HLSToRGB accepts the same range. Lightness and saturation are
// 0..1.
//
// Every step is single precision with each intermediate held as a float, the final x 255
// included: the same work in double gives different bytes for a good share of all colours.
// Inline because the point operations call them once per pixel.

#include "common/core/Rounding.h"

#include <cstdint>

namespace orv {

inline float Maximum3(float a, float b, float c) {
    float m = a;
    if (b > m) {
        m = b;
    }
    if (c > m) {
        m = c;
    }
    return m;
}

inline float Minimum3(float a, float b, float c) {
    float m = a;
    if (b < m) {
        m = b;
    }
    if (c < m) {
        m = c;
    }
    return m;
}

// R, G, B are 0..255. H is not wrapped into 0..6: a red with more blue than green gives a
// negative hue. Any grey gives H 0 and S 0.
inline void RGBToHLS(int32_t R, int32_t G, int32_t B, float& H, float& S, float& L) {
    const float r = static_cast<float>(R) / 255.0f;
    const float g = static_cast<float>(G) / 255.0f;
    const float b = static_cast<float>(B) / 255.0f;
    const float max = Maximum3(r, g, b);
    const float min = Minimum3(r, g, b);
    L = (max + min) / 2.0f;
    if (max == min) {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    const float delta = max - min;
    if (L <= 0.5f) {
        S = delta / (max + min);
    } else {
        S = delta / (2.0f - max - min);
    }
    // The first channel equal to the maximum decides, in the order red, green, blue.
    if (r == max) {
        H = (g - b) / delta;
    } else if (g == max) {
        H = 2.0f + (b - r) / delta;
    } else {
        H = 4.0f + (r - g) / delta;
    }
}

// No clamping: inputs outside the ranges above give channels outside 0..255.
inline void HLSToRGB(float H, float S, float L, int32_t& R, int32_t& G, int32_t& B) {
    float r;
    float g;
    float b;
    if (S == 0.0f) {
        r = L;
        g = L;
        b = L;
    } else {
        const float m1 = (L <= 0.5f) ? L * (1.0f - S) : L - S * (1.0f - L);
        const float m2 = 2.0f * L - m1;
        const float span = m2 - m1;
        if (H < 0.0f) {
            r = m2;
            g = m1;
            b = m1 - span * H;
        } else if (H < 1.0f) {
            r = m2;
            g = m1 + span * H;
            b = m1;
        } else if (H < 2.0f) {
            r = m1 + span * (2.0f - H);
            g = m2;
            b = m1;
        } else if (H < 3.0f) {
            r = m1;
            g = m2;
            b = m1 + span * (H - 2.0f);
        } else if (H < 4.0f) {
            r = m1;
            g = m1 + span * (4.0f - H);
            b = m2;
        } else {
            r = m1 + span * (H - 4.0f);
            g = m1;
            b = m2;
        }
    }
    R = RoundToInt(r * 255.0f);
    G = RoundToInt(g * 255.0f);
    B = RoundToInt(b * 255.0f);
}

} // namespace orv
