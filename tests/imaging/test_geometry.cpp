#include "DibFixtures.h"
#include "common/core/OrvError.h"
#include "common/core/Rounding.h"
#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/Flip.h"
#include "picturebox/imaging/RotateBlt.h"
#include "picturebox/imaging/RotateQuarter.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "picturebox/imaging/clsImageRotate.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace orv {
namespace {

using imaging::RotateQuarter;

using testing::Pixels;
using testing::RandomDib;

// The pixel at (x, y) as seen on screen (y from the top) of a bottom-up DIB, as 0xRRGGBB.
uint32_t Screen(const cDIBSection& dib, int32_t x, int32_t y) {
    const uint8_t* p = dib.View().Pixel(x, dib.Height() - 1 - y);
    return p[0] | p[1] << 8 | p[2] << 16;
}

// A top-down 32-bit surface.
struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> px;

    Surface(int32_t w, int32_t h, uint8_t fill)
        : width(w), height(h), px(static_cast<size_t>(w) * h * 4, fill) {}
    imaging::Bgrx32View View() { return {px.data(), width, height, std::ptrdiff_t{width} * 4}; }
    imaging::Bgrx32ConstView View() const {
        return {px.data(), width, height, std::ptrdiff_t{width} * 4};
    }
    bool operator==(const Surface&) const = default;
};

Surface RandomSurface(int32_t w, int32_t h, uint32_t seed) {
    Surface s(w, h, 0);
    std::mt19937 rng(seed);
    std::generate(s.px.begin(), s.px.end(), [&] { return static_cast<uint8_t>(rng()); });
    return s;
}

Surface Turn(const Surface& src, bool clockWise) {
    Surface out(src.height, src.width, 0);
    RotateQuarter(src.View(), out.View(), clockWise);
    return out;
}

TEST(Geometry, QuarterTurnOf4x2PutsTopLeftAtTopRight) {
    const cDIBSection dib = RandomDib(4, 2, 1);
    const auto turned = RotateQuarter(dib, true);
    ASSERT_EQ(turned->Width(), 2);
    ASSERT_EQ(turned->Height(), 4);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Clockwise on screen: (x, y) goes to (H - 1 - y, x).
            EXPECT_EQ(Screen(*turned, 1 - y, x), Screen(dib, x, y)) << x << "," << y;
        }
    }
    const Surface surface = RandomSurface(4, 2, 1);
    const Surface right = Turn(surface, true);
    EXPECT_EQ(std::vector<uint8_t>(right.px.begin() + 4, right.px.begin() + 8),
              std::vector<uint8_t>(surface.px.begin(), surface.px.begin() + 4));
    const Surface left = Turn(surface, false);
    // Counter-clockwise: the old top-left pixel becomes the bottom-left one.
    EXPECT_EQ(std::vector<uint8_t>(left.px.begin() + 3 * 8, left.px.begin() + 3 * 8 + 4),
              std::vector<uint8_t>(surface.px.begin(), surface.px.begin() + 4));
}

// Every size from 1 x 1 to 9 x 9, odd ones included: four turns give the picture back, two
// turns either way equal a flip of both axes, and a turn back undoes a turn.
TEST(Geometry, QuarterTurnsAreExactForAllSmallSizes) {
    for (int32_t w = 1; w <= 9; ++w) {
        for (int32_t h = 1; h <= 9; ++h) {
            const cDIBSection dib = RandomDib(w, h, w * 16 + h);
            auto four = RotateQuarter(
                *RotateQuarter(*RotateQuarter(*RotateQuarter(dib, true), true), true), true);
            EXPECT_EQ(Pixels(*four), Pixels(dib)) << w << "x" << h;
            auto back = RotateQuarter(*RotateQuarter(dib, true), false);
            EXPECT_EQ(Pixels(*back), Pixels(dib)) << w << "x" << h;
            auto half = RotateQuarter(*RotateQuarter(dib, false), false);
            cDIBSection flipped = RandomDib(w, h, w * 16 + h);
            imaging::Flip(flipped.View(), Hor_And_Vert);
            EXPECT_EQ(Pixels(*half), Pixels(flipped)) << w << "x" << h;

            const Surface s = RandomSurface(w, h, w * 16 + h);
            EXPECT_EQ(Turn(Turn(Turn(Turn(s, false), false), false), false), s);
            Surface sFlipped = s;
            imaging::Flip(sFlipped.View(), Hor_And_Vert);
            EXPECT_EQ(Turn(Turn(s, true), true), sFlipped) << w << "x" << h;
        }
    }
}

// Threads share the destination's rows in whole tiles; sizes across several tiles, with a
// partial last one, must turn the same with any count.
TEST(Geometry, QuarterTurnsOnThreadsEqualOneThread) {
    for (const auto& [w, h] : {std::pair{200, 130}, std::pair{65, 300}, std::pair{64, 1}}) {
        const Surface s = RandomSurface(w, h, static_cast<uint32_t>(w + h));
        for (const bool clockWise : {true, false}) {
            const Surface expected = Turn(s, clockWise);
            for (const int32_t threads : {2, 3, 7}) {
                Surface out(h, w, 0);
                RotateQuarter(s.View(), out.View(), clockWise, threads);
                EXPECT_EQ(out, expected) << w << "x" << h << " threads " << threads;
            }
        }
    }
}

TEST(Geometry, FlipMirrorsAndTwiceRestores) {
    // Widths around the sixteen-pixel blocks the horizontal flip moves from both ends.
    for (const int32_t w : {5, 1, 31, 32, 33, 47, 48, 63, 64, 65, 100}) {
        const int32_t h = 3;
        const cDIBSection dib = RandomDib(w, h, 4);
        for (const int32_t orientation :
             {int32_t{Horizontal}, int32_t{Verticle}, int32_t{Hor_And_Vert}, 5}) {
            cDIBSection once = RandomDib(w, h, 4);
            imaging::Flip(once.View(), orientation);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t sx = orientation == Verticle ? x : w - 1 - x;
                    const int32_t sy = orientation == Horizontal ? y : h - 1 - y;
                    ASSERT_EQ(Screen(once, x, y), Screen(dib, sx, sy))
                        << w << " " << orientation << " " << x << "," << y;
                }
            }
            imaging::Flip(once.View(), orientation);
            EXPECT_EQ(Pixels(once), Pixels(dib)) << w << " " << orientation;
        }
    }
    Surface s = RandomSurface(4, 4, 2);
    Surface t = s;
    imaging::Flip(t.View(), Horizontal);
    imaging::Flip(t.View(), Verticle);
    imaging::Flip(s.View(), 5);
    EXPECT_EQ(s, t);
}

// RotateBlt keeps its corner construction: a quarter turn through it is exact except for the
// odd sizes whose rounded corner lands one pixel off, which then show a stripe of background.
TEST(Geometry, RotateBltIsOffByOneOnlyForTheKnownOddSizes) {
    for (int32_t w = 1; w <= 9; ++w) {
        for (int32_t h = 1; h <= 9; ++h) {
            for (const bool clockWise : {true, false}) {
                const Surface src = RandomSurface(w, h, w * 10 + h);
                Surface dst(h, w, 0);
                imaging::RotateBlt(dst.View(), h / 2, w / 2, clockWise ? 90 : -90, src.View(), 0, 0,
                                   w, h);
                const bool off =
                    clockWise ? (h % 4 == 1 || w % 4 == 3) : (h % 4 == 3 || w % 4 == 1);
                if (off) {
                    EXPECT_NE(dst, Turn(src, clockWise)) << w << "x" << h << " " << clockWise;
                } else {
                    EXPECT_EQ(dst, Turn(src, clockWise)) << w << "x" << h << " " << clockWise;
                }
            }
        }
    }
}

// The resample arithmetic written out plainly, straight from its definition.
std::vector<uint8_t> PlainResample(const cDIBSection& s, int32_t dw, int32_t dh) {
    const int32_t sw = s.Width();
    const int32_t sh = s.Height();
    const float xs = static_cast<float>(sw - 1) / static_cast<float>(dw);
    const float ys = static_cast<float>(sh - 1) / static_cast<float>(dh);
    auto at = [&](int32_t x, int32_t y, int c) {
        return static_cast<float>(s.View().Pixel(std::min(x, sw - 1), std::min(y, sh - 1))[c]);
    };
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < dh; ++y) {
        for (int32_t x = 0; x < dw; ++x) {
            const float fy = static_cast<float>(y) * ys;
            const int32_t iy = static_cast<int32_t>(std::floor(fy));
            const float ty = fy - static_cast<float>(iy);
            const float fx = static_cast<float>(x) * xs;
            const int32_t ix = static_cast<int32_t>(std::floor(fx));
            const float tx = fx - static_cast<float>(ix);
            for (int c = 0; c < 3; ++c) {
                const float l = RoundHalfEven((1.0f - ty) * at(ix, iy, c) + ty * at(ix, iy + 1, c));
                const float r =
                    RoundHalfEven((1.0f - ty) * at(ix + 1, iy, c) + ty * at(ix + 1, iy + 1, c));
                const float v = RoundHalfEven((1.0f - tx) * l + tx * r);
                out.push_back(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

TEST(Geometry, ResampleFollowsTheBilinearArithmetic) {
    struct Case {
        int32_t sw, sh, dw, dh;
    };
    for (const Case c : {Case{37, 23, 16, 9}, Case{37, 23, 80, 51}, Case{2, 2, 4, 4},
                         Case{1, 7, 3, 20}, Case{7, 1, 20, 3}, Case{600, 400, 162, 108}}) {
        const cDIBSection src = RandomDib(c.sw, c.sh, c.sw + c.dw);
        const std::vector<uint8_t> expected = PlainResample(src, c.dw, c.dh);
        // Rows split between threads give the same bytes, also with more threads than rows.
        for (const int32_t threads : {1, 2, 3, 64}) {
            const auto out = src.Resample(c.dh, c.dw, threads);
            ASSERT_TRUE(out);
            ASSERT_EQ(out->Width(), c.dw);
            ASSERT_EQ(out->Height(), c.dh);
            EXPECT_EQ(Pixels(*out), expected) << c.sw << "x" << c.sh << ", threads " << threads;
        }
    }
    const cDIBSection two = RandomDib(2, 2, 3);
    const auto four = two.Resample(4, 4);
    EXPECT_EQ(four->View().Pixel(0, 0)[1], two.View().Pixel(0, 0)[1]);
    const cDIBSection same = RandomDib(9, 5, 6);
    EXPECT_EQ(Pixels(*same.Resample(5, 9)), Pixels(same));
}

cDIBSection Flat(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r) {
    cDIBSection dib;
    dib.Create(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = dib.View().Pixel(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return dib;
}

// Selection by 929 x green + 71 x blue: "lightest" keeps the lower measure, "darkest" the
// higher one, equal measures keep the target, red takes no part.
TEST(Geometry, LightestAndDarkestByTheGreenBlueMeasure) {
    struct Case {
        uint8_t t[3];
        uint8_t o[3];
        bool lightestTakesOther;
        bool darkestTakesOther;
    };
    const Case cases[] = {
        {{0, 0, 255}, {64, 0, 0}, false, true},      // red 0 against dark blue 4544
        {{0, 5, 0}, {65, 0, 0}, true, false},        // 4645 against 4615
        {{10, 20, 30}, {10, 20, 200}, false, false}, // only red differs: equal
    };
    for (const Case& c : cases) {
        for (const bool lightest : {true, false}) {
            cDIBSection target = Flat(3, 2, c.t[0], c.t[1], c.t[2]);
            const cDIBSection other = Flat(4, 3, c.o[0], c.o[1], c.o[2]);
            if (lightest) {
                imaging::AddLightestPixels(target.View(), other.View());
            } else {
                imaging::AddDarkestPixels(target.View(), other.View());
            }
            const bool takes = lightest ? c.lightestTakesOther : c.darkestTakesOther;
            const uint8_t* expected = takes ? c.o : c.t;
            EXPECT_EQ(Pixels(target), Pixels(Flat(3, 2, expected[0], expected[1], expected[2])))
                << int(c.t[0]) << " " << lightest;
        }
    }
    cDIBSection p = RandomDib(6, 5, 8);
    const cDIBSection copy = RandomDib(6, 5, 8);
    imaging::AddLightestPixels(p.View(), copy.View());
    imaging::AddDarkestPixels(p.View(), copy.View());
    EXPECT_EQ(Pixels(p), Pixels(copy));
}

TEST(Geometry, SmallerSecondPictureIsRefusedUnchanged) {
    for (const auto& [w, h] : {std::pair{4, 5}, std::pair{5, 4}}) {
        cDIBSection target = RandomDib(5, 5, 1);
        const cDIBSection other = Flat(w, h, 0, 0, 0);
        EXPECT_THROW(imaging::AddLightestPixels(target.View(), other.View()), OrvError);
        EXPECT_THROW(imaging::AddDarkestPixels(target.View(), other.View()), OrvError);
        EXPECT_EQ(Pixels(target), Pixels(RandomDib(5, 5, 1)));
    }
}

TEST(Geometry, CombinePicturesByType) {
    cImageProcessDIB engine;
    // Equal pictures with the defaults (the average) come back unchanged, as they do from
    // either selection.
    for (const int32_t type : {int32_t{eAdd}, int32_t{eLightest}, int32_t{eDarkest}, 7}) {
        cDIBSection p = RandomDib(7, 4, 3);
        imaging::CombinePictures(engine, p, RandomDib(7, 4, 3), type);
        EXPECT_EQ(Pixels(p), Pixels(RandomDib(7, 4, 3))) << type;
    }
    cDIBSection a = Flat(3, 3, 100, 100, 100);
    imaging::CombinePictures(engine, a, Flat(5, 4, 50, 50, 50), eAdd, 1.0f, 1.0f, 10, -20);
    EXPECT_EQ(Pixels(a), Pixels(Flat(3, 3, 140, 140, 140)));
    cDIBSection red = Flat(2, 2, 0, 0, 255);
    imaging::CombinePictures(engine, red, Flat(2, 2, 64, 0, 0), eLightest);
    EXPECT_EQ(Pixels(red), Pixels(Flat(2, 2, 0, 0, 255)));
    // A smaller second picture is refused whatever the type, and nothing changes.
    for (const int32_t type : {int32_t{eAdd}, int32_t{eLightest}, int32_t{eDarkest}, 7}) {
        cDIBSection p = RandomDib(5, 5, 1);
        EXPECT_THROW(imaging::CombinePictures(engine, p, Flat(5, 4, 0, 0, 0), type), OrvError);
        EXPECT_EQ(Pixels(p), Pixels(RandomDib(5, 5, 1)));
    }
}

TEST(Geometry, RotateBitmapTurnsByWholeRadians) {
    clsImageRotate rotate;
    // 0 radians: a copy of the same size.
    auto dc = std::make_unique<cDIBSection>(RandomDib(3, 2, 5));
    int32_t w = 3, h = 2, radians = 0;
    rotate.RotateBitmap(dc, w, h, radians);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Pixels(*dc), Pixels(RandomDib(3, 2, 5)));
    // 3 radians: sine 0, cosine -1, a half turn that reads from (W - x, H - y); the first
    // column and row read outside the picture and stay background.
    const cDIBSection src = RandomDib(3, 2, 6);
    dc = std::make_unique<cDIBSection>(RandomDib(3, 2, 6));
    radians = 3;
    rotate.RotateBitmap(dc, w, h, radians);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const uint32_t expected = (x == 0 || y == 0) ? 0u : Screen(src, 3 - x, 2 - y);
            EXPECT_EQ(Screen(*dc, x, y), expected) << x << "," << y;
        }
    }
    // 2 radians: sine 1, cosine 0, a quarter turn on a swapped size.
    // 2 radians: sine 1, cosine 0, a quarter turn on a swapped size reading (y, H - x); the
    // first column reads row H, outside the picture.
    const cDIBSection src2 = RandomDib(3, 2, 7);
    dc = std::make_unique<cDIBSection>(RandomDib(3, 2, 7));
    w = 3, h = 2, radians = 2;
    rotate.RotateBitmap(dc, w, h, radians);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 3);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(Screen(*dc, 0, y), 0u);
        EXPECT_EQ(Screen(*dc, 1, y), Screen(src2, y, 1));
    }
    auto tooSmall = std::make_unique<cDIBSection>(RandomDib(2, 2, 7));
    int32_t bigW = 3, bigH = 2;
    EXPECT_THROW(rotate.RotateBitmap(tooSmall, bigW, bigH, radians), OrvError);
    EXPECT_EQ(bigW, 3);
}

} // namespace
} // namespace orv
