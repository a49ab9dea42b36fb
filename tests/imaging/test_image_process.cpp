// The engine's properties, errors, built-in kernels, progress events and the edge cases of the
// filters and point operations. Pixel rows are bottom-up (row 0 is the bottom line).

#include "common/core/OrvError.h"
#include "picturebox/imaging/ConvolutionDivide.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bgr = std::array<uint8_t, 3>;

// Makes a w by h picture with every pixel set to colour, whose bytes are in blue, green, red
// order; a failed Create is reported but the loops still run.
cDIBSection Flat(int32_t w, int32_t h, Bgr colour) {
    cDIBSection dib;
    EXPECT_TRUE(dib.Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            std::copy(colour.begin(), colour.end(), dib.View().Pixel(x, y));
        }
    }
    return dib;
}

// Returns the pixel's first three bytes, blue first, so the result compares directly with the
// colours given to Flat.
Bgr PixelAt(const cDIBSection& dib, int32_t x, int32_t y) {
    const uint8_t* p = dib.View().Pixel(x, y);
    return {p[0], p[1], p[2]};
}

Bgr Grey(uint8_t v) {
    return {v, v, v};
}

// One recorded callback; the defaulted equality lets whole event lists be compared with a single
// EXPECT_EQ.
struct Event {
    char kind; // 'I' InitProgress, 'P' Progress, 'C' Complete
    int32_t value;
    std::string description;
    bool operator==(const Event&) const = default;
};

// Keeps every callback in the order received; Complete records 0 whatever value it is given, so
// expected lists need not know that value.
class RecordingSink : public imaging::ProgressSink {
public:
    void InitProgress(int32_t lMax, const std::string& d) override {
        events.push_back({'I', lMax, d});
    }
    void Progress(int32_t lPos, const std::string& d) override { events.push_back({'P', lPos, d}); }
    void Complete(int32_t, const std::string& d) override { events.push_back({'C', 0, d}); }
    std::vector<Event> events;
};

// The events of one pass: InitProgress(max), Progress(step x position) for the given columns,
// Complete.
std::vector<Event> PassEvents(const std::string& d, int32_t max, int32_t first, int32_t last,
                              int32_t step) {
    // For example PassEvents("Blur", 18, 1, 6, 3) gives I 18, then P 3, 6, ... 18, then C; when
    // first is past last no Progress event is added.
    std::vector<Event> e{{'I', max, d}};
    for (int32_t x = first; x <= last; ++x) {
        e.push_back({'P', step * x, d});
    }
    e.push_back({'C', 0, d});
    return e;
}

// Fails the test when the call returns normally; an OrvError must carry the given number and text
// and the engine's source name, while any other exception passes out of this helper.
void ExpectError(const std::function<void()>& call, int32_t number, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no error for " << text;
    } catch (const OrvError& e) {
        EXPECT_EQ(e.Number(), number);
        EXPECT_EQ(e.Description(), text);
        EXPECT_EQ(e.Source(), "OrvPictureBox.cImageProcess");
    }
}

// Each built-in type must replace the weight set just before it (99) and fill the kernel; the
// expected weights are the kernel sums, such as 15 - 8 = 7 for eSharpen and 16 + 16 + 12 = 44 for
// eSoftenMore. Emboss has 1 at x +1, y +1 and -1 at x -1, y -1.
TEST(ImageProcess, BuiltInKernelsAndWeights) {
    struct Case {
        int32_t type;
        int32_t size;
        std::vector<int32_t> rows; // cells row by row, y from +half down to -half, x ascending
        int32_t weight;
    };
    const std::vector<int32_t> ones25(25, 1);
    const std::vector<Case> cases = {
        {eBlur, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
        {eBlurMore, 5, ones25, 25},
        {eSoften, 3, {1, 1, 1, 1, 4, 1, 1, 1, 1}, 12},
        {eSoftenMore,
         5,
         {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 12, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1},
         44},
        {eSharpen, 3, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7},
        {eSharpenMore, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
        {eEmboss, 3, {0, 0, 1, 0, 0, 0, -1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        cImageProcessDIB engine;
        engine.FilterWeight(99);
        engine.FilterType(c.type);
        EXPECT_EQ(engine.FilterType(), c.type);
        EXPECT_EQ(engine.FilterArraySize(), c.size);
        EXPECT_EQ(engine.FilterWeight(), c.weight) << c.type;
        // h is the kernel's half-width: 1 for size 3, 2 for size 5.
        const int32_t h = c.size / 2;
        size_t i = 0;
        for (int32_t y = h; y >= -h; --y) {
            for (int32_t x = -h; x <= h; ++x) {
                EXPECT_EQ(engine.FilterValue(x, y), c.rows[i++])
                    << c.type << " at " << x << "," << y;
            }
        }
    }
}

// Types without a kernel of their own set the weight to 0 but leave the eSharpen kernel in place
// (centre 15); eCustom then keeps both the weight set before it and that kernel.
TEST(ImageProcess, TypesWithoutKernelKeepThePreviousKernelWithWeightZero) {
    cImageProcessDIB engine;
    engine.FilterType(eSharpen);
    for (int32_t type : {eUnSharp, eMedian, eMinimum, eMaximum, eCount}) {
        engine.FilterType(type);
        EXPECT_EQ(engine.FilterWeight(), 0);
        EXPECT_EQ(engine.FilterValue(0, 0), 15);
    }
    engine.FilterWeight(5);
    engine.FilterType(eCustom);
    EXPECT_EQ(engine.FilterWeight(), 5);
    EXPECT_EQ(engine.FilterValue(1, 1), -1);
}

TEST(ImageProcess, PropertyErrorsLeaveTheStateUnchanged) {
    cImageProcessDIB engine;
    engine.FilterType(eBlur);
    for (int32_t bad : {0, 14, -1}) {
        ExpectError([&] { engine.FilterType(bad); }, static_cast<int32_t>(0x8004051A),
                    "Invalid filter types.");
    }
    EXPECT_EQ(engine.FilterType(), eBlur);
    // Parity is checked before range: 0, -2, 4 and 100 are even and get the odd-number error,
    // while 101, -1 and -3 are odd and get the range error; none of these calls changes the size
    // or the kernel.
    for (int32_t bad : {4, 0, -2, 100}) {
        ExpectError([&] { engine.FilterArraySize(bad); }, static_cast<int32_t>(0x80040519),
                    "Size must be an odd number");
    }
    for (int32_t bad : {101, -1, -3}) {
        ExpectError([&] { engine.FilterArraySize(bad); }, static_cast<int32_t>(0x8004051A),
                    "Invalid size.  Size should be an odd number from 3 to 9");
    }
    EXPECT_EQ(engine.FilterArraySize(), 3);
    EXPECT_EQ(engine.FilterValue(1, 1), 1);

    // Sizes 1 and 99 are accepted; each new size gives a kernel of zeros but keeps the weight of 9
    // set by eBlur.
    engine.FilterArraySize(1);
    EXPECT_EQ(engine.FilterArraySize(), 1);
    EXPECT_EQ(engine.FilterValue(0, 0), 0);
    EXPECT_EQ(engine.FilterWeight(), 9) << "the weight survives a new size";
    engine.FilterArraySize(99);
    // Size 99 has half-width 49, so (-49, 49) is a corner and x 50 lies outside and throws.
    EXPECT_EQ(engine.FilterValue(-49, 49), 0);
    EXPECT_THROW(engine.FilterValue(50, 0), OrvError);
}

// Pictures of 1 and 2 pixels a side have no pixel with a full 3 by 3 window, so the blur writes
// nothing; InitProgress still gets (size - 2) x 3, that is -3 or 0, and Complete follows with no
// Progress between.
TEST(ImageProcess, TinyPicturesAreUnchangedAndStillReportStartAndEnd) {
    for (int32_t size : {1, 2}) {
        cImageProcessDIB engine;
        RecordingSink sink;
        engine.SetProgressSink(&sink);
        engine.FilterType(eBlur);
        cDIBSection target = Flat(size, size, {10, 20, 30});
        // One byte is made different so that any averaging would show in the result.
        target.View().Pixel(0, 0)[0] = 200;
        cDIBSection scratch;
        scratch.Create(size, size);
        engine.ProcessImage(target, scratch);
        EXPECT_EQ(PixelAt(target, 0, 0), (Bgr{200, 20, 30}));
        EXPECT_EQ(sink.events, PassEvents("Blur", (size - 2) * 3, 1, 0, 3));
    }
}

// With weight 0 every inner pixel becomes 0 while the one-pixel frame (columns 0 and 3, rows 0 and
// 2) keeps its colour.
TEST(ImageProcess, WeightZeroBlackensTheInsideAndKeepsTheFrame) {
    cImageProcessDIB engine;
    engine.FilterArraySize(3);
    engine.FilterWeight(0);
    engine.FilterType(eCustom);
    cDIBSection target = Flat(4, 3, {50, 60, 70});
    cDIBSection scratch;
    scratch.Create(4, 3);
    engine.ProcessImage(target, scratch);
    for (int32_t x = 0; x < 4; ++x) {
        for (int32_t y = 0; y < 3; ++y) {
            const bool inside = x >= 1 && x <= 2 && y == 1;
            EXPECT_EQ(PixelAt(target, x, y), inside ? Grey(0) : (Bgr{50, 60, 70}));
        }
    }
}

// eCustom without a kernel of its own uses whatever the last built-in type left behind.
TEST(ImageProcess, CustomUsesTheKernelLeftByTheLastFilter) {
    // Both runs end with the 3 by 3 kernel of ones from eBlur, since eUnSharp keeps the previous
    // kernel; with weight 3 a flat 10 gives 9 x 10 / 3 = 30.
    for (int32_t previous : {eBlur, eUnSharp}) {
        cImageProcessDIB engine;
        engine.FilterType(eBlur);
        engine.FilterType(previous);
        engine.FilterWeight(3);
        engine.FilterType(eCustom);
        cDIBSection target = Flat(3, 3, Grey(10));
        cDIBSection scratch;
        scratch.Create(3, 3);
        engine.ProcessImage(target, scratch);
        EXPECT_EQ(PixelAt(target, 1, 1), Grey(30)) << previous;
    }
}

// A fresh engine switched straight to eCustom has had no kernel filled by any type, and processing
// must throw with the target left as it was.
TEST(ImageProcess, CustomWithoutAnyKernelIsRefused) {
    cImageProcessDIB engine;
    engine.FilterType(eCustom);
    cDIBSection target = Flat(3, 3, Grey(10));
    cDIBSection scratch;
    scratch.Create(3, 3);
    EXPECT_THROW(engine.ProcessImage(target, scratch), OrvError);
    EXPECT_EQ(PixelAt(target, 1, 1), Grey(10));
}

TEST(ImageProcess, FlatPictures) {
    struct Case {
        int32_t type;
        uint8_t level;
        uint8_t inside;
        uint8_t frame;
    };
    // Smoothing, sharpening and rank filters keep flat pictures flat, and eCount leaves them
    // alone. Emboss gives 127 inside whatever the level, and the expected frame values fit level +
    // 127 held at 255: 100 gives 227, 200 gives 255.
    const Case cases[] = {
        {eEmboss, 100, 127, 227}, {eEmboss, 200, 127, 255}, {eUnSharp, 77, 77, 77},
        {eBlur, 77, 77, 77},      {eSoftenMore, 3, 3, 3},   {eSharpen, 250, 250, 250},
        {eMedian, 90, 90, 90},    {eMinimum, 90, 90, 90},   {eCount, 90, 90, 90},
    };
    for (const Case& c : cases) {
        cImageProcessDIB engine;
        engine.FilterType(c.type);
        cDIBSection target = Flat(6, 5, Grey(c.level));
        cDIBSection scratch;
        scratch.Create(6, 5);
        engine.ProcessImage(target, scratch);
        EXPECT_EQ(PixelAt(target, 2, 2), Grey(c.inside)) << c.type;
        EXPECT_EQ(PixelAt(target, 0, 4), Grey(c.frame)) << c.type;
        EXPECT_EQ(PixelAt(target, 5, 0), Grey(c.frame)) << c.type;
    }
}

// Every pixel whose 3 by 3 window holds the white pixel becomes 255 / 9 = 28.3, truncated to 28;
// the frame stays 0.
TEST(ImageProcess, MedianOfOneWhitePixelIsItsTruncatedMean) {
    cImageProcessDIB engine;
    engine.FilterType(eMedian);
    cDIBSection target = Flat(5, 5, Grey(0));
    std::fill_n(target.View().Pixel(2, 2), 3, uint8_t{255});
    cDIBSection scratch;
    scratch.Create(5, 5);
    engine.ProcessImage(target, scratch);
    for (int32_t x = 0; x < 5; ++x) {
        for (int32_t y = 0; y < 5; ++y) {
            const bool near = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(PixelAt(target, x, y), Grey(near ? 28 : 0)) << x << "," << y;
        }
    }
}

// The emboss difference is the pixel one column right and one row up (bottom-up rows) minus
// the one left and down.
TEST(ImageProcess, EmbossReadsTheRowAboveAsYPlusOne) {
    // With 100 only at (2, 2), the centre gets 100 - 0 + 127 = 227; reading row 0 for the +1 cell
    // would give 127.
    cImageProcessDIB engine;
    engine.FilterType(eEmboss);
    cDIBSection target = Flat(3, 3, Grey(0));
    std::fill_n(target.View().Pixel(2, 2), 3, uint8_t{100});
    cDIBSection scratch;
    scratch.Create(3, 3);
    engine.ProcessImage(target, scratch);
    EXPECT_EQ(PixelAt(target, 1, 1), Grey(227));
}

// A scratch one row short must make the call throw and leave the target as it was.
TEST(ImageProcess, ScratchSmallerThanThePictureIsRefused) {
    cImageProcessDIB engine;
    engine.FilterType(eBlur);
    cDIBSection target = Flat(5, 5, Grey(9));
    cDIBSection scratch;
    scratch.Create(5, 4);
    EXPECT_THROW(engine.ProcessImage(target, scratch), OrvError);
    EXPECT_EQ(PixelAt(target, 2, 2), Grey(9));
}

TEST(ImageProcess, FilterProgressEvents) {
    struct Case {
        int32_t type;
        std::vector<Event> expected;
    };
    const std::string blur = "Blur";
    // On an 8 by 5 picture a 3 by 3 kernel covers columns 1 to 6 and a 5 by 5 one columns 2 to 5;
    // each column reports 3 x its index and the maximum is 3 x the last column. eUnSharp reports
    // as Blur, both rank types as Rank Filter, and eCount reports nothing.
    const Case cases[] = {
        {eBlur, PassEvents("Blur", 18, 1, 6, 3)},
        {eBlurMore, PassEvents("Blur More", 15, 2, 5, 3)},
        {eSharpenMore, PassEvents("Sharpen More", 18, 1, 6, 3)},
        {eUnSharp, PassEvents("Blur", 18, 1, 6, 3)},
        {eEmboss, PassEvents("Emboss", 18, 1, 6, 3)},
        {eMedian, PassEvents("Rank Filter", 18, 1, 6, 3)},
        {eMaximum, PassEvents("Rank Filter", 18, 1, 6, 3)},
        {eCount, {}},
    };
    for (const Case& c : cases) {
        cImageProcessDIB engine;
        RecordingSink sink;
        engine.SetProgressSink(&sink);
        engine.FilterType(c.type);
        cDIBSection target = Flat(8, 5, Grey(1));
        cDIBSection scratch;
        scratch.Create(8, 5);
        engine.ProcessImage(target, scratch, 2);
        EXPECT_EQ(sink.events, c.expected) << c.type;
    }
}

// Columns are reported even when the picture has no inner rows, and in order when two threads
// share the pass.
TEST(ImageProcess, ProgressPerColumnWithoutRowsAndWithThreads) {
    cImageProcessDIB engine;
    RecordingSink sink;
    engine.SetProgressSink(&sink);
    engine.FilterType(eMinimum);
    // Height 2 leaves no inner row, yet columns 1 to 3 are still reported against 9.
    cDIBSection target = Flat(5, 2, Grey(1));
    cDIBSection scratch;
    scratch.Create(5, 2);
    engine.ProcessImage(target, scratch);
    EXPECT_EQ(sink.events, PassEvents("Rank Filter", 9, 1, 3, 3));

    sink.events.clear();
    engine.FilterType(eSoften);
    // On 1300 columns split over two threads, all 1298 inner columns must arrive in ascending
    // order, up to 3 x 1298 = 3894.
    cDIBSection wide = Flat(1300, 4, Grey(1));
    cDIBSection wideScratch;
    wideScratch.Create(1300, 4);
    engine.ProcessImage(wide, wideScratch, 2);
    EXPECT_EQ(sink.events, PassEvents("Soften", 3894, 1, 1298, 3));
}

TEST(ImageProcess, PointOperationProgressEvents) {
    cImageProcessDIB engine;
    RecordingSink sink;
    engine.SetProgressSink(&sink);
    // Point operations report every column 0 to 3 with step 1 against the last index, 3.
    cDIBSection t = Flat(4, 3, {1, 2, 3});
    cDIBSection work;
    work.Create(4, 3);

    auto expectPass = [&](const std::function<void()>& pass, std::vector<Event> expected) {
        sink.events.clear();
        pass();
        EXPECT_EQ(sink.events, expected);
    };
    expectPass([&] { engine.Grayscale(t); }, PassEvents("Grayscale", 3, 0, 3, 1));
    expectPass([&] { engine.Lighten(t, 10); }, PassEvents("Lighten", 3, 0, 3, 1));
    expectPass([&] { engine.AddNoise(t, 50, true); }, PassEvents("Add noise", 3, 0, 3, 1));
    expectPass([&] { engine.Fade(t, 240); }, PassEvents("Fading", 3, 0, 3, 1));
    expectPass([&] { engine.Colourise(t, 1.0f, 0.5f); }, PassEvents("Colourise", 3, 0, 3, 1));
    // BlackAndWhite runs a Grayscale pass first, then its own pass with step 3 against 9.
    std::vector<Event> bw = PassEvents("Grayscale", 3, 0, 3, 1);
    const std::vector<Event> diffusion = PassEvents("Black & White", 9, 0, 3, 3);
    bw.insert(bw.end(), diffusion.begin(), diffusion.end());
    expectPass([&] { engine.BlackAndWhite(t, work); }, bw);

    // One column: maximum 0 and a single Progress at 0.
    cDIBSection narrow = Flat(1, 3, Grey(5));
    expectPass([&] { engine.Fade(narrow, 100); }, PassEvents("Fading", 0, 0, 0, 1));
}

TEST(ImageProcess, GreyLevels) {
    struct Case {
        Bgr colour;
        uint8_t grey;
    };
    // Weights per thousand are 707 green, 222 red and 71 blue, rounded: pure red (third byte)
    // 56.61 gives 57, pure blue 18.105 gives 18, pure green 180.285 gives 180.
    const Case cases[] = {
        {{0, 0, 255}, 57},
        {{255, 0, 0}, 18},
        {{0, 255, 0}, 180},
        {{255, 255, 255}, 255},
        {{0, 0, 0}, 0},
        // 707 x 0 + 222 x 0 + 71 x 50 = 3550: 3.55 -> 4; halves: 4500 -> 4, 5500 -> 6.
        {{50, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        cImageProcessDIB engine;
        cDIBSection t = Flat(2, 2, c.colour);
        engine.Grayscale(t);
        EXPECT_EQ(PixelAt(t, 1, 1), Grey(c.grey));
    }
}

// Each form of the row division against the plain loop over every 16-bit sum, for the
// dividers of the weights 9, 13 and 25, and row lengths that leave tails.
TEST(ImageProcess, RowDivisionFormsAgree) {
    // All 65536 16-bit sums.
    std::vector<int16_t> sums;
    for (int32_t s = INT16_MIN; s <= INT16_MAX; ++s) {
        sums.push_back(static_cast<int16_t>(s));
    }
    struct Divider {
        uint16_t mul;
        int32_t shift;
    };
    for (const Divider d : {Divider{58255, 3}, Divider{40330, 3}, Divider{41944, 4}}) {
        for (const int32_t n : {static_cast<int32_t>(sums.size()), 47, 31, 5}) {
            std::vector<uint8_t> plain(static_cast<size_t>(n));
            imaging::DivideRowPlain(sums.data(), plain.data(), n, d.mul, d.shift);
            std::vector<uint8_t> out(static_cast<size_t>(n));
            imaging::DivideRow(sums.data(), out.data(), n, d.mul, d.shift);
            EXPECT_EQ(out, plain) << d.mul << " " << n;
#if defined(__SSE2__)
            imaging::DivideRowSse2(sums.data(), out.data(), n, d.mul, d.shift);
            EXPECT_EQ(out, plain) << d.mul << " " << n;
            // The AVX2 form is only run on a processor that reports AVX2 support, and the SSE2
            // form only where the build targets SSE2.
            if (__builtin_cpu_supports("avx2")) {
                imaging::DivideRowAvx2(sums.data(), out.data(), n, d.mul, d.shift);
                EXPECT_EQ(out, plain) << d.mul << " " << n;
            }
#endif
        }
    }
}

// Every colour of the cube, a picture of all blues and greens per red, against the rule
// written plainly: (707 green + 222 red + 71 blue) / 1000, halves to even.
TEST(ImageProcess, GreyLevelOfEveryColour) {
    cImageProcessDIB engine;
    cDIBSection t;
    for (int32_t red = 0; red < 256; ++red) {
        // Each red value gets a fresh 256 by 256 picture: blue runs with x and green with y.
        t.Create(256, 256);
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                uint8_t* p = t.View().Pixel(x, y);
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(red);
            }
        }
        engine.Grayscale(t);
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                const int32_t n = 707 * y + 222 * red + 71 * x;
                const int32_t rest = n % 1000;
                // Halves go to even: n 4500 gives 4 and n 5500 gives 6; only the first byte is
                // checked.
                const int32_t grey = n / 1000 + (rest > 500 || (rest == 500 && n / 1000 % 2 == 1));
                ASSERT_EQ(t.View().Pixel(x, y)[0], grey) << x << "," << y << "," << red;
            }
        }
    }
}

TEST(ImageProcess, BlackAndWhiteOfFlatGreys) {
    const int32_t w = 7;
    const int32_t h = 6;
    for (uint8_t level : {0, 16, 200, 255}) {
        cImageProcessDIB engine;
        cDIBSection t = Flat(w, h, Grey(level));
        cDIBSection work;
        work.Create(w, h);
        engine.BlackAndWhite(t, work);
        // Flat greys either side of 128 come out all white or all black, in both the target and
        // the work picture.
        const uint8_t expected = level > 128 ? 255 : 0;
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) {
                EXPECT_EQ(PixelAt(t, x, y), Grey(expected));
                EXPECT_EQ(PixelAt(work, x, y), Grey(expected));
            }
        }
    }
    // Grey 128: the first and last columns come out black on every row, while some inner pixels
    // turn white.
    cImageProcessDIB engine;
    cDIBSection t = Flat(w, h, Grey(128));
    cDIBSection work;
    work.Create(w, h);
    engine.BlackAndWhite(t, work);
    int32_t white = 0;
    for (int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(PixelAt(t, 0, y), Grey(0));
        EXPECT_EQ(PixelAt(t, w - 1, y), Grey(0));
        for (int32_t x = 1; x < w - 1; ++x) {
            white += PixelAt(t, x, y)[0] == 255;
        }
    }
    EXPECT_GT(white, 0) << "the inner columns are dithered";
}

TEST(ImageProcess, FadeAndLightenEdgeCases) {
    cImageProcessDIB engine;
    cDIBSection t = Flat(2, 1, Grey(255));
    std::fill_n(t.View().Pixel(1, 0), 3, uint8_t{100});
    // Fade scales by level / 255: 100 x 240 / 255 = 94.1 gives 94, and 255 gives 240; Fade 255
    // then changes nothing and Fade 0 gives black.
    engine.Fade(t, 240);
    EXPECT_EQ(PixelAt(t, 0, 0), Grey(240));
    EXPECT_EQ(PixelAt(t, 1, 0), Grey(94));
    engine.Fade(t, 255);
    EXPECT_EQ(PixelAt(t, 1, 0), Grey(94));
    engine.Fade(t, 0);
    EXPECT_EQ(PixelAt(t, 0, 0), Grey(0));

    // Out of 0..255 the stored byte is the low eight bits of the quotient.
    cDIBSection big = Flat(1, 1, Grey(255));
    // 255 x 300 / 255 = 300, stored as 300 - 256 = 44.
    engine.Fade(big, 300);
    EXPECT_EQ(PixelAt(big, 0, 0), Grey(44));

    cDIBSection dark = Flat(1, 1, {10, 200, 90});
    // Lighten -100 and anything lower give black, and 1000 gives white, whatever the colour.
    engine.Lighten(dark, -100);
    EXPECT_EQ(PixelAt(dark, 0, 0), Grey(0));
    cDIBSection darker = Flat(1, 1, {10, 200, 90});
    engine.Lighten(darker, -250);
    EXPECT_EQ(PixelAt(darker, 0, 0), Grey(0)) << "lightness below 0 is held at 0";
    cDIBSection bright = Flat(1, 1, {10, 200, 90});
    engine.Lighten(bright, 1000);
    EXPECT_EQ(PixelAt(bright, 0, 0), Grey(255));
}

TEST(ImageProcess, NoiseWithNothingToDoLeavesThePicture) {
    cImageProcessDIB engine;
    cDIBSection t = Flat(9, 7, {3, 130, 252});
    // Amount 0, and amount 100 with the flag set, must both leave this picture's pixels as they
    // were.
    engine.AddNoise(t, 0, false);
    engine.AddNoise(t, 100, true);
    for (int32_t x = 0; x < 9; ++x) {
        for (int32_t y = 0; y < 7; ++y) {
            EXPECT_EQ(PixelAt(t, x, y), (Bgr{3, 130, 252}));
        }
    }
}

TEST(ImageProcess, NoiseIsReproducibleFromASeed) {
    cImageProcessDIB engine;
    cDIBSection a = Flat(9, 7, Grey(128));
    cDIBSection b = Flat(9, 7, Grey(128));
    // Reseeding with the same value must repeat the noise exactly; at amount 100 every byte of a
    // 128 grey stays within 64 to 192 and some change.
    engine.SeedNoise(5);
    engine.AddNoise(a, 100, false);
    engine.SeedNoise(5);
    engine.AddNoise(b, 100, false);
    int32_t changed = 0;
    for (int32_t x = 0; x < 9; ++x) {
        for (int32_t y = 0; y < 7; ++y) {
            EXPECT_EQ(PixelAt(a, x, y), PixelAt(b, x, y));
            for (uint8_t v : PixelAt(a, x, y)) {
                EXPECT_GE(v, 64);
                EXPECT_LE(v, 192);
                changed += v != 128;
            }
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(ImageProcess, ColouriseKeepsBlackAndWhiteAndTintsGreys) {
    cImageProcessDIB engine;
    // Black, white and 128 grey side by side.
    cDIBSection t = Flat(3, 1, Grey(0));
    std::fill_n(t.View().Pixel(1, 0), 3, uint8_t{255});
    std::fill_n(t.View().Pixel(2, 0), 3, uint8_t{128});
    engine.Colourise(t, 2.0f, 0.9f);
    EXPECT_EQ(PixelAt(t, 0, 0), Grey(0));
    EXPECT_EQ(PixelAt(t, 1, 0), Grey(255));
    // Grey takes hue 2 (green) at saturation 0.5: green above red, red equal to blue.
    const Bgr tinted = PixelAt(t, 2, 0);
    EXPECT_GT(tinted[1], tinted[2] + 100);
    EXPECT_EQ(tinted[0], tinted[2]);
}

TEST(ImageProcess, AddImagesRefusesASmallerSource) {
    cImageProcessDIB engine;
    // A source one row short must throw and leave the destination as it was.
    cDIBSection to = Flat(4, 4, Grey(10));
    cDIBSection from = Flat(4, 3, Grey(20));
    EXPECT_THROW(engine.AddImages(from, to, 1.0f, 0, 0, 0, 1.0f, 0, 0, 0), OrvError);
    EXPECT_EQ(PixelAt(to, 3, 3), Grey(10));
}

} // namespace
} // namespace orv
