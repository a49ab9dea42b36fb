// The engine's passes on 32-bit pictures seen bottom-up against the same passes on a DIB of the
// same pixels: every filter type, kernels of every shape the convolution plan picks, the point
// operations and the bilinear resample must give the same bytes, with the fourth byte opaque.

#include "picturebox/imaging/ResampleBilinear.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "tests/imaging/DibFixtures.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

using testing::Pixels;
using testing::RandomDib;

// A top-down 32-bit picture with padded rows, handed to the engine bottom-up as the control does.
struct Picture32 {
    int32_t width;
    int32_t height;
    // Bytes from one top-down row to the next, more than the 4 x width the pixels need.
    std::ptrdiff_t stride;
    std::vector<uint8_t> bytes;

    // Each row has 8 bytes beyond its pixels, and every byte starts at 0x5A, not 0xFF, so an
    // unwritten fourth byte or pixel shows in the checks.
    Picture32(int32_t w, int32_t h)
        : width(w), height(h), stride(4 * w + 8), bytes(static_cast<size_t>(stride * h), 0x5A) {}

    uint8_t* TopRow(int32_t y) { return bytes.data() + y * stride; }
    // Starts at the last top-down row and steps back by stride, so view row 0 is the bottom line
    // as in the DIB.
    imaging::Bgrx32View BottomUp() { return {TopRow(height - 1), width, height, -stride}; }
};

// The DIB's pixels in a 32-bit picture, fourth bytes 0xFF.
Picture32 PictureOf(const cDIBSection& dib) {
    // A padded copy whose view rows match the DIB's rows one for one.
    Picture32 p(dib.Width(), dib.Height());
    const imaging::Bgrx32View view = p.BottomUp();
    for (int32_t y = 0; y < dib.Height(); ++y) {
        for (int32_t x = 0; x < dib.Width(); ++x) {
            const uint8_t* s = dib.View().Pixel(x, y);
            uint8_t* d = view.Pixel(x, y);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0xFF;
        }
    }
    return p;
}

// Compares the picture's pixels with the DIB's, bottom row first, and checks the fourth bytes.
void ExpectSamePixels(Picture32& picture, const cDIBSection& dib, const std::string& what) {
    // Collects blue, green and red in view order, bottom row first, and counts pixels whose fourth
    // byte is not 0xFF.
    std::vector<uint8_t> got;
    int32_t translucent = 0;
    const imaging::Bgrx32View view = picture.BottomUp();
    for (int32_t y = 0; y < view.height; ++y) {
        for (int32_t x = 0; x < view.width; ++x) {
            const uint8_t* p = view.Pixel(x, y);
            got.insert(got.end(), p, p + 3);
            translucent += p[3] != 0xFF;
        }
    }
    EXPECT_EQ(got, Pixels(dib)) << what;
    EXPECT_EQ(translucent, 0) << what;
}

// Runs the engine's filter both ways from the same pixels.
void ExpectFilterAgrees(cImageProcessDIB& engine, int32_t w, int32_t h, uint32_t seed,
                        const std::string& what) {
    // The picture is copied before the DIB is filtered in place, so both paths start from the same
    // bytes; the 32-bit path then runs on one and two threads, each into a fresh result.
    cDIBSection dib = RandomDib(w, h, seed);
    Picture32 source = PictureOf(dib);
    cDIBSection scratch;
    scratch.Create(w, h);
    engine.ProcessImage(dib, scratch);
    for (const int32_t threads : {1, 2}) {
        Picture32 result(w, h);
        // The view form returns true when a pass was written.
        EXPECT_TRUE(engine.ProcessImage(source.BottomUp(), result.BottomUp(), threads)) << what;
        ExpectSamePixels(result, dib, what + ", threads " + std::to_string(threads));
    }
}

TEST(ImageProcessPicture, EveryFilterTypeAgreesWithTheDib) {
    // Every type below eCustom except eCount; the seed per type gives each a different random
    // picture.
    for (int32_t type = eBlur; type < eCustom; ++type) {
        if (type == eCount) {
            continue;
        }
        cImageProcessDIB engine;
        engine.FilterWeight(3);
        engine.FilterType(type);
        ExpectFilterAgrees(engine, 41, 19, static_cast<uint32_t>(type),
                           "filter type " + std::to_string(type));
    }
}

TEST(ImageProcessPicture, KernelsOfEveryShapeAgreeWithTheDib) {
    struct Case {
        int32_t size;
        int32_t range; // coefficients drawn from -range..range
        int32_t weight;
    };
    // 16-bit sums with a multiply-high, a table or a division; 32- and 64-bit sums; weight 1.
    const Case cases[] = {{3, 20, 5}, {3, 40, -6},          {5, 300, 1000}, {7, 9, 17}, {3, 3, 0},
                          {5, 4, 1},  {3, 2000000, 333333}, {3, 100000, 1}, {1, 9, 3}};
    // A fixed seed makes the coefficients the same on every run; dx runs outer and dy inner.
    std::mt19937 gen(11);
    for (const Case& c : cases) {
        cImageProcessDIB engine;
        // Size is set first, since a new size clears the kernel.
        engine.FilterArraySize(c.size);
        std::uniform_int_distribution<int32_t> coef(-c.range, c.range);
        for (int32_t dx = -c.size / 2; dx <= c.size / 2; ++dx) {
            for (int32_t dy = -c.size / 2; dy <= c.size / 2; ++dy) {
                engine.FilterValue(dx, dy, coef(gen));
            }
        }
        engine.FilterWeight(c.weight);
        engine.FilterType(eCustom);
        // Seed for the picture: size 3 with weight -6 gives 87.
        ExpectFilterAgrees(engine, 37, 23, static_cast<uint32_t>(c.size * 31 + c.weight),
                           "size " + std::to_string(c.size) + " weight " +
                               std::to_string(c.weight));
    }
    // One pixel minus another with weight 1: the saturating difference.
    cImageProcessDIB engine;
    engine.FilterArraySize(5);
    // All other cells stay 0 after the size is set, so the sum is one neighbour minus another.
    engine.FilterValue(-2, 1, 1);
    engine.FilterValue(2, 0, -1);
    engine.FilterWeight(1);
    engine.FilterType(eCustom);
    ExpectFilterAgrees(engine, 37, 23, 5, "difference");
}

TEST(ImageProcessPicture, ATypeWithoutAPassWritesNothing) {
    cImageProcessDIB engine;
    // eCount has no pass: the call returns false and every byte of the result, padding included,
    // keeps its fill.
    engine.FilterType(eCount);
    Picture32 source(5, 4);
    Picture32 result(5, 4);
    const std::vector<uint8_t> before = result.bytes;
    EXPECT_FALSE(engine.ProcessImage(source.BottomUp(), result.BottomUp()));
    EXPECT_EQ(result.bytes, before);
}

TEST(ImageProcessPicture, PointOperationsAndResampleAgreeWithTheDib) {
    struct PointCase {
        const char* name;
        std::function<void(cImageProcessDIB&, cDIBSection&)> onDib;
        std::function<void(cImageProcessDIB&, const imaging::Bgrx32View&)> onPicture;
    };
    // Each case runs first on the DIB and then on its 32-bit copy; fade 300 covers the byte wrap
    // and lighten -150 the lightness held at zero.
    const PointCase points[] = {
        {"grayscale", [](cImageProcessDIB& e, cDIBSection& d) { e.Grayscale(d); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Grayscale(p); }},
        {"grayscale on 2 threads", [](cImageProcessDIB& e, cDIBSection& d) { e.Grayscale(d); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Grayscale(p, 2); }},
        {"fade 240", [](cImageProcessDIB& e, cDIBSection& d) { e.Fade(d, 240); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Fade(p, 240); }},
        {"fade 300", [](cImageProcessDIB& e, cDIBSection& d) { e.Fade(d, 300); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Fade(p, 300); }},
        {"lighten 10", [](cImageProcessDIB& e, cDIBSection& d) { e.Lighten(d, 10); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Lighten(p, 10); }},
        {"lighten -150", [](cImageProcessDIB& e, cDIBSection& d) { e.Lighten(d, -150); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Lighten(p, -150); }},
        {"colourise", [](cImageProcessDIB& e, cDIBSection& d) { e.Colourise(d, 2.5f, 0.5f); },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) { e.Colourise(p, 2.5f, 0.5f); }},
        {"noise",
         [](cImageProcessDIB& e, cDIBSection& d) {
             // The same seed before each call gives both paths the same noise.
             e.SeedNoise(77);
             e.AddNoise(d, 60, true);
         },
         [](cImageProcessDIB& e, const imaging::Bgrx32View& p) {
             e.SeedNoise(77);
             e.AddNoise(p, 60, true);
         }},
    };
    // Every case starts from the same random 33 by 17 picture (seed 9) and a new engine.
    for (const PointCase& c : points) {
        cDIBSection dib = RandomDib(33, 17, 9);
        Picture32 picture = PictureOf(dib);
        cImageProcessDIB engine;
        c.onDib(engine, dib);
        c.onPicture(engine, picture.BottomUp());
        ExpectSamePixels(picture, dib, c.name);
    }

    // Sizes below, above, a single pixel and the same width with fewer rows; the DIB's 24-bit
    // resample gives the expected bytes for the 32-bit one on one and two threads.
    const cDIBSection source = RandomDib(57, 31, 4);
    Picture32 sourcePicture = PictureOf(source);
    struct Size {
        int32_t w;
        int32_t h;
    };
    for (const Size size : {Size{20, 11}, Size{90, 50}, Size{1, 1}, Size{57, 7}}) {
        cDIBSection expected;
        expected.Create(size.w, size.h);
        imaging::ResampleBilinear(imaging::Bgr24ConstView(source.View()), expected.View());
        for (const int32_t threads : {1, 2}) {
            Picture32 resampled(size.w, size.h);
            imaging::ResampleBilinear(imaging::Bgrx32ConstView(sourcePicture.BottomUp()),
                                      resampled.BottomUp(), threads);
            ExpectSamePixels(resampled, expected,
                             "resample to " + std::to_string(size.w) + " x " +
                                 std::to_string(size.h) + ", threads " + std::to_string(threads));
        }
    }
}

} // namespace
} // namespace orv
