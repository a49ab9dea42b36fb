/*
 * Checks the picture-stretching kernels and the tiling helpers byte by byte. Each optimised kernel
 * is run against its reference on random sources over a table of scenes. Further tests cover
 * several invariants: partial renders, clipped renders and different thread counts must match the
 * full render, and vectorised row helpers must match their scalar twins. Smaller cases pin down
 * exact results: integer zooms, a half-size checkerboard, a one-pixel source and empty inputs.
 * Source and destination are padded `Picture` buffers created fresh in each test, and the random
 * ones are seeded so every failure can be reproduced.
 */
#include "picturebox/imaging/Stretch.h"
#include "picturebox/imaging/StretchAxis.h"
#include "picturebox/imaging/StretchReference.h"
#include "picturebox/imaging/StretchRows.h"
#include "picturebox/imaging/Tile.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace orv::imaging {
namespace {

// A top-down Bgrx32 picture whose rows are padded by 8 bytes, so that kernels that confuse
// width and stride fail.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    // Row length in bytes: four bytes per pixel plus 8 bytes of padding, so a 5-pixel row takes 28
    // bytes.
    std::ptrdiff_t stride = 0;
    std::vector<uint8_t> bytes;

    // Every byte starts as `fill`, padding and the fourth (X) byte of each pixel included, so any
    // unexpected write shows up in a byte comparison.
    Picture(int32_t w, int32_t h, uint8_t fill = 0x5A)
        : width(w), height(h), stride(static_cast<std::ptrdiff_t>(w) * 4 + 8),
          bytes(static_cast<size_t>(stride) * h, fill) {}

    Bgrx32View View() { return {bytes.data(), width, height, stride}; }
    Bgrx32ConstView ConstView() const { return {bytes.data(), width, height, stride}; }
    // Address of pixel (x, y): `y` whole strides down, then 4 bytes per pixel across. No bounds
    // check is made, so callers keep x and y inside the picture.
    const uint8_t* At(int32_t x, int32_t y) const { return bytes.data() + y * stride + x * 4; }
    uint8_t* At(int32_t x, int32_t y) { return bytes.data() + y * stride + x * 4; }
};

// Deterministic for a given seed. Every byte is random, the X channel and the row padding
// included, so kernels are fed arbitrary X values.
Picture RandomPicture(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (auto& b : p.bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return p;
}

using Kernel = void (*)(const Bgrx32ConstView&, const Bgrx32View&, const PixelRect&,
                        const std::optional<PixelRect>&);

// The stretch functions also accept a trailing argument; elsewhere `StretchHalftone` is called
// with five arguments and `StretchNearest` with three. A plain function pointer cannot bind
// defaulted parameters, so these wrappers give each kernel the exact four-argument `Kernel`
// signature.
void Nearest(const Bgrx32ConstView& s, const Bgrx32View& d, const PixelRect& r,
             const std::optional<PixelRect>& c) {
    StretchNearest(s, d, r, c);
}
void Halftone(const Bgrx32ConstView& s, const Bgrx32View& d, const PixelRect& r,
              const std::optional<PixelRect>& c) {
    StretchHalftone(s, d, r, c);
}
void Painter(const Bgrx32ConstView& s, const Bgrx32View& d, const PixelRect& r,
             const std::optional<PixelRect>& c) {
    StretchPainter(s, d, r, c);
}

struct KernelPair {
    const char* name;
    Kernel optimised;
    Kernel reference;
    // Largest allowed per-byte difference. Nearest must match exactly (0), while the smoothing
    // kernels may differ by 1.
    int32_t tolerance; // the smoothing references compute in double precision
};

const KernelPair kKernels[] = {
    {"nearest", Nearest, reference::StretchNearest, 0},
    {"halftone", Halftone, reference::StretchHalftone, 1},
    {"painter", Painter, reference::StretchPainter, 1},
};

// Largest per-byte difference over the whole surfaces, padding included.
int32_t MaxDifference(const Picture& a, const Picture& b) {
    // Assumes both pictures share one size and stride, which holds here because each pair is built
    // from the same scene dimensions.
    int32_t worst = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        worst = std::max(worst, std::abs(int32_t{a.bytes[i]} - int32_t{b.bytes[i]}));
    }
    return worst;
}

struct Scene {
    int32_t srcW, srcH;
    int32_t dstW, dstH;
    // Where the whole source lands in the destination, as left, top, width and height. It may
    // extend past the destination on any side.
    PixelRect displayed;
    // Optional extra limit on which destination pixels may be written; `std::nullopt` means the
    // whole destination.
    std::optional<PixelRect> clip;
};

// Shrinking, enlarging, mixed, identity, 1x1, 1xN and Nx1 sources, odd sizes, displayed
// rectangles partly outside the destination, and clip rectangles.
const Scene kScenes[] = {
    {1, 1, 7, 5, {1, 1, 5, 3}, std::nullopt},
    {1, 9, 6, 6, {0, 0, 6, 4}, std::nullopt},
    {9, 1, 6, 6, {0, 1, 4, 5}, std::nullopt},
    {17, 13, 9, 9, {2, 1, 5, 4}, std::nullopt},
    {5, 3, 30, 14, {1, 0, 23, 11}, std::nullopt},
    {20, 3, 12, 12, {-2, 1, 7, 9}, std::nullopt},
    {3, 20, 12, 12, {1, -4, 11, 6}, std::nullopt},
    {11, 7, 11, 7, {0, 0, 11, 7}, std::nullopt},
    {13, 9, 10, 8, {-37, -21, 91, 55}, std::nullopt},
    {64, 48, 20, 15, {-5, -3, 29, 22}, PixelRect{3, 2, 9, 7}},
    {7, 5, 16, 16, {-3, -2, 22, 19}, PixelRect{-4, 5, 13, 30}},
    {40, 30, 10, 10, {0, 0, 10, 10}, PixelRect{20, 20, 5, 5}},
};

TEST(Stretch, OptimisedKernelsMatchTheirReferences) {
    // Incremented for every kernel/scene pair, so each case gets its own random source while the
    // run as a whole stays reproducible.
    uint32_t seed = 1;
    for (const KernelPair& k : kKernels) {
        for (const Scene& s : kScenes) {
            const Picture src = RandomPicture(s.srcW, s.srcH, seed++);
            // Both outputs start with the same fill, so bytes that neither kernel writes (padding,
            // clipped or uncovered areas) still compare equal.
            Picture fast(s.dstW, s.dstH);
            Picture plain(s.dstW, s.dstH);
            k.optimised(src.ConstView(), fast.View(), s.displayed, s.clip);
            k.reference(src.ConstView(), plain.View(), s.displayed, s.clip);
            EXPECT_LE(MaxDifference(fast, plain), k.tolerance)
                << k.name << " " << s.srcW << "x" << s.srcH << " shown " << s.displayed.width << "x"
                << s.displayed.height;
        }
    }
}

// Rendering part of a view (a smaller destination looking at a shifted displayed rectangle,
// with or without a clip) gives exactly the bytes of that part of the full render.
TEST(Stretch, PartialRenderEqualsTheSameRegionOfAFullRender) {
    // Source size and the size of the full displayed rectangle that the window parts are cut from.
    struct View {
        int32_t srcW, srcH, shownW, shownH;
    };
    const View views[] = {{37, 23, 400, 260}, {120, 90, 41, 29}, {50, 40, 130, 17}};
    // Windows as left, top, width and height. They are chosen to fit inside every view, down to a
    // single pixel at (1, 1).
    const PixelRect windows[] = {{0, 0, 13, 11}, {17, 9, 20, 6}, {1, 1, 1, 1}, {25, 3, 16, 9}};
    for (const StretchFilter filter :
         {StretchFilter::Nearest, StretchFilter::Halftone, StretchFilter::Painter}) {
        for (const View& v : views) {
            // One fixed seed, so the full render, the part render and the clipped render all share
            // one source.
            const Picture src = RandomPicture(v.srcW, v.srcH, 7);
            Picture full(v.shownW, v.shownH);
            Stretch(filter, src.ConstView(), full.View(), {0, 0, v.shownW, v.shownH});
            for (const PixelRect& w : windows) {
                Picture part(w.width, w.height, 0);
                // Shifting the displayed rectangle by the window's negative origin makes the small
                // destination's (0, 0) show the full render's (w.left, w.top). For window {17, 9,
                // 20, 6}, part(0, 0) must equal full(17, 9).
                Stretch(filter, src.ConstView(), part.View(),
                        {-w.left, -w.top, v.shownW, v.shownH});
                Picture clipped(v.shownW, v.shownH, 0);
                // Same full-size view but clipped to the window and starting from zeros. Pixels
                // inside the window must match the full render; every pixel outside must stay 0.
                Stretch(filter, src.ConstView(), clipped.View(), {0, 0, v.shownW, v.shownH}, w, 2);
                for (int32_t y = 0; y < v.shownH; ++y) {
                    for (int32_t x = 0; x < v.shownW; ++x) {
                        const bool inside = x >= w.left && x < w.left + w.width && y >= w.top &&
                                            y < w.top + w.height;
                        // Reading four bytes as one `uint32_t` compares B, G, R and X together.
                        const uint32_t want =
                            inside ? *reinterpret_cast<const uint32_t*>(full.At(x, y)) : 0u;
                        ASSERT_EQ(*reinterpret_cast<const uint32_t*>(clipped.At(x, y)), want)
                            << static_cast<int>(filter) << " at " << x << "," << y;
                        if (inside) {
                            ASSERT_EQ(
                                *reinterpret_cast<const uint32_t*>(part.At(x - w.left, y - w.top)),
                                want);
                        }
                    }
                }
            }
        }
    }
}

TEST(Stretch, ThreadCountDoesNotChangeTheBytes) {
    const Picture src = RandomPicture(301, 203, 3);
    // The first rectangle hangs off the left edge. The second is far larger than the 120x80
    // destination, so only a middle region of the scaled picture is drawn.
    for (const PixelRect shown : {PixelRect{-3, 2, 97, 61}, PixelRect{-400, -300, 2100, 1500}}) {
        Picture one(120, 80);
        Picture three(120, 80);
        StretchHalftone(src.ConstView(), one.View(), shown, std::nullopt, 1);
        // Apart from the last argument (1 against 3), these calls are identical, so the bytes must
        // be identical.
        StretchHalftone(src.ConstView(), three.View(), shown, std::nullopt, 3);
        EXPECT_EQ(one.bytes, three.bytes);
        // The buffers are not reset here. After the halftone check they are equal, so the painter
        // renders also start from identical bytes.
        StretchPainter(src.ConstView(), one.View(), shown, std::nullopt, 1);
        StretchPainter(src.ConstView(), three.View(), shown, std::nullopt, 3);
        EXPECT_EQ(one.bytes, three.bytes);
    }
}

// The vectorised rows of the bilinear passes equal their scalar versions for every length
// (whole vectors and tails) and extreme weights and values.
TEST(Stretch, VectorisedBilinearRowsEqualScalarRows) {
    Picture src = RandomPicture(40, 1, 12);
    for (int32_t x = 0; x < 40; x += 5) {
        src.At(x, 0)[0] = 255; // the extremes of the sums
    }
    std::mt19937 pick(4);
    // Each tap count gives the number of source pixels weighted into one output pixel.
    for (const int32_t taps : {1, 2, 3, 6}) {
        const int32_t n = 9;
        // Weights are 16-bit values packed two per 32-bit word, so 3 taps need 2 words: taps 0 and
        // 1 share word 0 (low, then high half) and tap 2 sits in the low half of word 1.
        const int32_t words = (taps + 1) / 2;
        std::vector<int32_t> offset(n);
        std::vector<uint32_t> pairs(static_cast<size_t>(n) * words, 0);
        for (int32_t j = 0; j < n; ++j) {
            // A byte offset to the first tap pixel. It is at most (40 - taps) pixels, so all
            // `taps` pixels stay inside the 40-pixel row; with 6 taps the start is at most pixel
            // 34.
            offset[j] = static_cast<int32_t>(pick() % (41 - taps)) * 4;
            for (int32_t k = 0; k < taps; ++k) {
                // The first output pixel gets 32767, the largest value `pick() % 32768` can
                // produce, on every tap to drive the sums to their limits.
                const uint32_t w = j == 0 ? 32767 : pick() % 32768;
                pairs[static_cast<size_t>(j) * words + k / 2] |= w << (16 * (k % 2));
            }
        }
        // Four 32-bit sums per output pixel, one per channel.
        std::vector<uint32_t> fast(4 * n);
        std::vector<uint32_t> plain(4 * n);
        detail::FilterRowArea<PixelLayout::Bgrx32>(src.At(0, 0), offset.data(), taps, pairs.data(),
                                                   n, 77, fast.data());
        detail::FilterRowAreaScalar<PixelLayout::Bgrx32>(src.At(0, 0), offset.data(), taps,
                                                         pairs.data(), n, 77, plain.data());
        EXPECT_EQ(fast, plain) << taps << " taps";
    }
    for (const int32_t n : {1, 2, 3, 8, 33}) {
        std::vector<int32_t> offset0(n);
        std::vector<int32_t> offset1(n);
        std::vector<uint32_t> pairs(n);
        for (int32_t j = 0; j < n; ++j) {
            offset0[j] = static_cast<int32_t>(pick() % 40) * 4;
            offset1[j] = static_cast<int32_t>(pick() % 40) * 4;
            // Every fourth pixel uses the whole weight on the first sample and none on the second.
            // The two 16-bit halves of each word always sum to `kBilinearOne`.
            const uint32_t w0 = j % 4 == 0 ? detail::kBilinearOne : pick() % 4097;
            pairs[j] = w0 | ((detail::kBilinearOne - w0) << 16);
        }
        // Four 16-bit results per output pixel, one per channel.
        std::vector<uint16_t> fast(4 * n);
        std::vector<uint16_t> plain(4 * n);
        detail::FilterRowBilinear<PixelLayout::Bgrx32>(src.At(0, 0), offset0.data(), offset1.data(),
                                                       pairs.data(), n, fast.data());
        detail::FilterRowBilinearScalar<PixelLayout::Bgrx32>(
            src.At(0, 0), offset0.data(), offset1.data(), pairs.data(), n, plain.data());
        EXPECT_EQ(fast, plain) << n << " pixels";
    }

    std::mt19937 rng(8);
    for (const int32_t lanes : {1, 15, 16, 17, 64, 203}) {
        std::vector<uint16_t> a(lanes);
        std::vector<uint16_t> b(lanes);
        for (int32_t i = 0; i < lanes; ++i) {
            // Values are drawn from 0 to 65280. Every third lane of `b` is set to 65280, the top
            // of that range, to test the upper bound of the blend.
            a[i] = static_cast<uint16_t>(rng() % 65281);
            b[i] = static_cast<uint16_t>(i % 3 == 0 ? 65280 : rng() % 65281);
        }
        // Weight pairs always sum to `kVerticalWeightOne`, with `wa` ranging from no weight on `a`
        // (0) up to 32768.
        for (const uint16_t wa : {uint16_t{0}, uint16_t{1}, uint16_t{12345}, uint16_t{32768}}) {
            const auto wb = static_cast<uint16_t>(detail::kVerticalWeightOne - wa);
            std::vector<uint8_t> fast(lanes);
            std::vector<uint8_t> plain(lanes);
            detail::CombineBilinearRow(a.data(), b.data(), wa, wb, lanes, fast.data());
            detail::CombineBilinearRowScalar(a.data(), b.data(), wa, wb, lanes, plain.data());
            EXPECT_EQ(fast, plain) << lanes << " lanes, weight " << wa;
        }
    }
}

TEST(Stretch, NearestAtIntegerZoomsReplicatesPixels) {
    const Picture src = RandomPicture(5, 3, 11);
    for (const int32_t z : {1, 2, 3, 7}) {
        // Each source pixel should cover a z-by-z block. With z = 3, destination x = 7 reads
        // source x = 7 / 3 = 2.
        Picture dst(5 * z, 3 * z);
        StretchNearest(src.ConstView(), dst.View(), {0, 0, 5 * z, 3 * z});
        for (int32_t y = 0; y < 3 * z; ++y) {
            for (int32_t x = 0; x < 5 * z; ++x) {
                const uint8_t* s = src.At(x / z, y / z);
                const uint8_t* d = dst.At(x, y);
                // The X byte must come out as 0xFF even though the random source holds arbitrary X
                // values.
                ASSERT_TRUE(d[0] == s[0] && d[1] == s[1] && d[2] == s[2] && d[3] == 0xFF)
                    << "zoom " << z << " at " << x << "," << y;
            }
        }
    }
}

TEST(Stretch, AreaAveragingKeepsTheMean) {
    // 97x61 shrunk to 31x19 is not a whole-number ratio, so output pixels straddle source pixels
    // unevenly.
    const Picture src = RandomPicture(97, 61, 5);
    Picture dst(31, 19);
    StretchHalftone(src.ConstView(), dst.View(), {0, 0, 31, 19});
    for (int c = 0; c < 3; ++c) {
        double in = 0;
        double out = 0;
        for (int32_t y = 0; y < 61; ++y) {
            for (int32_t x = 0; x < 97; ++x) {
                in += src.At(x, y)[c];
            }
        }
        for (int32_t y = 0; y < 19; ++y) {
            for (int32_t x = 0; x < 31; ++x) {
                out += dst.At(x, y)[c];
            }
        }
        // Per-channel means of input and output must agree within half a level.
        EXPECT_NEAR(in / (97 * 61), out / (31 * 19), 0.5) << "channel " << c;
    }
}

TEST(Stretch, HalfSizeCheckerboardBecomesFlatGrey) {
    Picture src(8, 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // Alternating black and white, so every aligned 2x2 block holds two 0s and two 255s.
            const uint8_t v = ((x + y) % 2) ? 255 : 0;
            uint8_t* p = src.At(x, y);
            p[0] = p[1] = p[2] = v;
        }
    }
    Picture dst(4, 3);
    // An exact halving, so each output pixel averages exactly one 2x2 block, a mean of 127.5.
    StretchHalftone(src.ConstView(), dst.View(), {0, 0, 4, 3});
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* d = dst.At(x, y);
            // The test requires the 127.5 average to come out as 128. Only B, G and R are checked,
            // not the X byte.
            EXPECT_TRUE(d[0] == 128 && d[1] == 128 && d[2] == 128) << x << "," << y;
        }
    }
}

// A single-pixel picture fills its displayed rectangle with its colour in every filter, and
// nothing outside the rectangle is touched.
TEST(Stretch, OnePixelPictureFillsOnlyItsRectangle) {
    Picture src(1, 1);
    // Only B, G and R are set; X keeps the default fill, and the filled check requires 0xFF.
    src.At(0, 0)[0] = 10;
    src.At(0, 0)[1] = 20;
    src.At(0, 0)[2] = 30;
    for (const StretchFilter filter :
         {StretchFilter::Nearest, StretchFilter::Halftone, StretchFilter::Painter}) {
        Picture dst(9, 7, 0);
        Stretch(filter, src.ConstView(), dst.View(), {2, 1, 5, 4});
        for (int32_t y = 0; y < 7; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                // The displayed rectangle {2, 1, 5, 4} covers x from 2 to 6 and y from 1 to 4.
                const bool inside = x >= 2 && x < 7 && y >= 1 && y < 5;
                const uint8_t* d = dst.At(x, y);
                const bool filled = d[0] == 10 && d[1] == 20 && d[2] == 30 && d[3] == 0xFF;
                // The destination starts all zero, X bytes included, so any write outside the
                // rectangle breaks this.
                const bool untouched = d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0;
                EXPECT_TRUE(inside ? filled : untouched) << x << "," << y;
            }
        }
    }
}

TEST(Stretch, EmptyInputsDrawNothing) {
    const Picture src = RandomPicture(4, 4, 2);
    Picture dst(6, 6, 0);
    const std::vector<uint8_t> before = dst.bytes;
    // In order: zero width, negative height, an empty source view, and a rectangle that starts at
    // x = 6, just past the 6-pixel-wide destination.
    StretchHalftone(src.ConstView(), dst.View(), {0, 0, 0, 5});
    StretchNearest(src.ConstView(), dst.View(), {0, 0, 5, -1});
    StretchPainter(Bgrx32ConstView{}, dst.View(), {0, 0, 5, 5});
    StretchNearest(src.ConstView(), dst.View(), {6, 0, 5, 5});
    EXPECT_EQ(dst.bytes, before);
}

TEST(Tile, GridHasTilesOfAtLeastTenPixelsAndACentredTile) {
    const TileGrid small = MakeTileGrid(4, 4, 100, 50, true, 0, 0);
    // A requested 4x4 tile comes back as 10x10.
    EXPECT_EQ(small.tileWidth, 10);
    EXPECT_EQ(small.tileHeight, 10);

    // Centred: one tile starts at the centred position moved by the offsets.
    const TileGrid g = MakeTileGrid(30, 20, 101, 50, true, 7, -3);
    const int32_t cx = 36; // round(50.5 - 15), halves to even
    const int32_t cy = 15; // round(25 - 10)
    // The centred position shifted by the offsets (7, -3) must lie on the grid, a whole number of
    // tiles from the first tile.
    EXPECT_EQ((cx + 7 - g.firstX) % g.tileWidth, 0);
    EXPECT_EQ((cy - 3 - g.firstY) % g.tileHeight, 0);
    EXPECT_LE(g.firstX, 7);
    EXPECT_EQ(g.lastX, 108);
    EXPECT_EQ(g.lastY, 47);

    const TileGrid plain = MakeTileGrid(30, 20, 101, 50, false, 7, -3);
    // Without centring, the first tile sits exactly at the offsets.
    EXPECT_EQ(plain.firstX, 7);
    EXPECT_EQ(plain.firstY, -3);
}

TEST(Tile, TileSurfaceMatchesReferenceAndStretchTiledMatchesPerTileRendering) {
    const Picture tileSrc = RandomPicture(7, 5, 9);
    const TileGrid grids[] = {
        {7, 5, -3, -4, 40, 30}, {7, 5, 2, 3, 20, 12}, {7, 5, -700, -500, 30, 25}};
    for (const TileGrid& grid : grids) {
        for (const std::optional<PixelRect> clip :
             {std::optional<PixelRect>{}, std::optional<PixelRect>{PixelRect{5, 4, 17, 9}}}) {
            Picture fast(33, 21, 0);
            Picture plain(33, 21, 0);
            TileSurface(tileSrc.ConstView(), fast.View(), grid, clip);
            // The reference takes the grid's first and last coordinates separately instead of the
            // grid.
            reference::TileSurface(tileSrc.ConstView(), plain.View(), grid.firstX, grid.firstY,
                                   grid.lastX, grid.lastY, clip);
            EXPECT_EQ(fast.bytes, plain.bytes);
        }
    }

    // Tiles smaller than the target are scaled once and copied, larger ones rendered in place;
    // both equal drawing the scaled source into every tile position.
    const Picture src = RandomPicture(23, 17, 4);
    // A fractional tile size, tiles larger than the 40x30 destination, and a tiny uncentred tile.
    const TileGrid tiled[] = {MakeTileGrid(11.4, 8.6, 40, 30, true, 3, -2),
                              MakeTileGrid(61, 47, 40, 30, true, -5, 4),
                              MakeTileGrid(3, 2, 40, 30, false, 0, 0)};
    for (const TileGrid& grid : tiled) {
        for (const StretchFilter filter : {StretchFilter::Nearest, StretchFilter::Halftone}) {
            Picture fast(40, 30, 0);
            Picture plain(40, 30, 0);
            StretchTiled(filter, src.ConstView(), fast.View(), grid);
            // The loops are 64-bit and include the last position, visiting every tile start from
            // first to last in tile-sized steps.
            for (int64_t y = grid.firstY; y <= grid.lastY; y += grid.tileHeight) {
                for (int64_t x = grid.firstX; x <= grid.lastX; x += grid.tileWidth) {
                    Stretch(filter, src.ConstView(), plain.View(),
                            {static_cast<int32_t>(x), static_cast<int32_t>(y), grid.tileWidth,
                             grid.tileHeight});
                }
            }
            EXPECT_EQ(fast.bytes, plain.bytes) << grid.tileWidth;
        }
    }
}

} // namespace
} // namespace orv::imaging
