/*
 * Checks the single-precision RGB to HLS conversion and back: exact tables both ways, a round trip
 * over the whole 256-cube, a case where float and double rounding differ, and the three-value
 * maximum and minimum. Hue is counted in sixths of the circle, red 0, green 2 and blue 4, so
 * magenta comes out as -1, and HLSToRGB takes both -1 and 5 for it. Results are compared with
 * exact equality, not a tolerance.
 */
#include "picturebox/imaging/mHLSRGB.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(HLS, RGBToHLSTable) {
    struct Case {
        int32_t r, g, b;
        float h, s, l;
    };
    const Case cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 0.5f},
        {0, 255, 0, 2.0f, 1.0f, 0.5f},
        {0, 0, 255, 4.0f, 1.0f, 0.5f},
        {255, 0, 255, -1.0f, 1.0f, 0.5f},
        {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {255, 255, 255, 0.0f, 0.0f, 1.0f},
        {128, 128, 128, 0.0f, 0.0f, 128.0f / 255.0f},
    };
    for (const Case& c : cases) {
        // Outputs start at 9, a value no case expects, so a component the call leaves unwritten
        // fails.
        float h = 9, s = 9, l = 9;
        RGBToHLS(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.l) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(HLS, HLSToRGBTable) {
    struct Case {
        float h, s, l;
        int32_t r, g, b;
    };
    // Hue 0.5 lies halfway from red to yellow at full saturation, so green gets half of 255,
    // 127.5, which rounds to 128.
    const Case cases[] = {
        {0.0f, 0.5f, 0.5f, 191, 64, 64}, // m1 0.25, m2 0.75
        {-1.0f, 1.0f, 0.5f, 255, 0, 255}, {5.0f, 1.0f, 0.5f, 255, 0, 255},
        {2.0f, 1.0f, 0.5f, 0, 255, 0},    {0.5f, 1.0f, 0.5f, 255, 128, 0},
        {3.0f, 0.0f, 0.2f, 51, 51, 51},   {0.0f, 0.0f, 1.2f, 306, 306, 306}, // no clamping
    };
    for (const Case& c : cases) {
        int32_t r = -1, g = -1, b = -1;
        HLSToRGB(c.h, c.s, c.l, r, g, b);
        EXPECT_EQ(r, c.r) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(g, c.g) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(b, c.b) << c.h << "," << c.s << "," << c.l;
    }
}

// Every colour comes back from a round trip; this is what Lighten(0) relies on.
TEST(HLS, RoundTripKeepsEveryColour) {
    // About 16.7 million colours; ASSERT stops at the first mismatch rather than reporting every
    // one.
    for (int32_t r = 0; r < 256; ++r) {
        for (int32_t g = 0; g < 256; ++g) {
            for (int32_t b = 0; b < 256; ++b) {
                float h, s, l;
                RGBToHLS(r, g, b, h, s, l);
                int32_t r2, g2, b2;
                HLSToRGB(h, s, l, r2, g2, b2);
                ASSERT_TRUE(r2 == r && g2 == g && b2 == b) << r << "," << g << "," << b;
            }
        }
    }
}

// Single precision to the end: lightness 10 % up from blue 35 lands exactly on 38.5 in float
// (rounded to the even 38), where the same steps in double give 39.
TEST(HLS, SinglePrecisionThroughout) {
    float h, s, l;
    RGBToHLS(0, 0, 35, h, s, l);
    int32_t r, g, b;
    HLSToRGB(h, s, l * 1.1f, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 38);
}

TEST(HLS, MaximumAndMinimumOfThree) {
    EXPECT_EQ(Maximum3(0.25f, 0.75f, 0.5f), 0.75f);
    EXPECT_EQ(Maximum3(-1.0f, -2.0f, -3.0f), -1.0f);
    EXPECT_EQ(Minimum3(0.25f, 0.75f, 0.125f), 0.125f);
    EXPECT_EQ(Minimum3(3.0f, 1.0f, 2.0f), 1.0f);
}

} // namespace
} // namespace orv
