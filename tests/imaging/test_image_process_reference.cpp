// Checks every filter and point operation of the engine against a deliberately plain
// implementation written here from the arithmetic of each pass: one pixel at a time, columns
// outer and rows inner, on bottom-up rows (row y + 1 is one line up), sharing no code with the
// engine. Pictures are random, so every branch of the arithmetic is reached.

#include "picturebox/imaging/ConvolutionKernels.h"
#include "picturebox/imaging/PointOpsDiffusion.h"
#include "picturebox/imaging/RankKernels.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "picturebox/imaging/cPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace orv {
namespace {

// A plain picture: bytes of pixel (x, y) channel k (0 blue, 1 green, 2 red), row 0 at the bottom.
struct Plain {
    int w = 0;
    int h = 0;
    std::vector<int> v;
    // Pixels are stored row by row from the bottom, three ints per pixel, so (x, y, k) sits at (y
    // * w + x) * 3 + k; with w = 37, the green of (2, 1) is at (37 + 2) * 3 + 1 = 118. at() does
    // no bounds check, so callers keep x and y inside the picture.
    int& at(int x, int y, int k) { return v[static_cast<size_t>((y * w + x) * 3 + k)]; }
    int at(int x, int y, int k) const { return v[static_cast<size_t>((y * w + x) * 3 + k)]; }
};

// Fills every byte with the low eight bits of a Mersenne Twister draw, so each value is 0..255 and
// the same seed always gives the same picture.
Plain RandomPlain(int w, int h, uint32_t seed) {
    std::mt19937 gen(seed);
    Plain p{w, h, std::vector<int>(static_cast<size_t>(w * h * 3))};
    for (int& b : p.v) {
        b = static_cast<int>(gen() & 0xFF);
    }
    return p;
}

// Copies a Plain into a new cDIBSection of the same size, channel k of the Plain to byte k of the
// DIB pixel. It uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in
// functions returning void.
cDIBSection ToDib(const Plain& p) {
    cDIBSection dib;
    EXPECT_TRUE(dib.Create(p.w, p.h));
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            for (int k = 0; k < 3; ++k) {
                dib.View().Pixel(x, y)[k] = static_cast<uint8_t>(p.at(x, y, k));
            }
        }
    }
    return dib;
}

// Inverse of ToDib: reads every byte of the DIB's pixels back into a Plain of the DIB's own size.
Plain FromDib(const cDIBSection& dib) {
    Plain p{dib.Width(), dib.Height(),
            std::vector<int>(static_cast<size_t>(dib.Width() * dib.Height() * 3))};
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            for (int k = 0; k < 3; ++k) {
                p.at(x, y, k) = dib.View().Pixel(x, y)[k];
            }
        }
    }
    return p;
}

// Saturates to 0..255 after the caller's arithmetic. It takes a long long so that custom-kernel
// sums past 32 bits are clamped rather than wrapped: -300 gives 0, and 5,000,000,000 gives 255.
int Clamp(long long v) {
    return static_cast<int>(std::min(255LL, std::max(0LL, v)));
}

// Kernel as a function of the column offset dx and row offset dy.
struct Kernel {
    // Cells are stored column by column, so for a 5x5 kernel offset (-2, 1) is cell 0 * 5 + 3 = 3
    // and offset (2, 0) is cell 22. weight is the divisor Convolve applies to each sum.
    int size;
    std::vector<int> cells; // (dx + half) * size + (dy + half)
    int weight;
    int half() const { return size / 2; }
    int at(int dx, int dy) const {
        return cells[static_cast<size_t>((dx + half()) * size + dy + half())];
    }
};

// Builds each built-in kernel in the same dx-outer, dy-inner order that Kernel::at reads, so
// push_back order is cell order, and sums the cells into the weight. Worked weights: eBlur 9,
// eBlurMore 25, eSoften 4 + 8 = 12, eSoftenMore 12 + 8 * 2 + 16 * 1 = 44, eSharpen 15 - 8 = 7,
// eSharpenMore 5 - 4 = 1. A type not in the switch gives all-zero cells and weight 0.
Kernel BuiltInKernel(int type) {
    // Ring number of an offset: 0 at the centre, 1 for the eight cells around it, and 2 for the
    // outer sixteen of a 5x5.
    auto ring = [](int dx, int dy) { return std::max(std::abs(dx), std::abs(dy)); };
    Kernel k{3, {}, 0};
    if (type == eBlurMore || type == eSoftenMore) {
        k.size = 5;
    }
    for (int dx = -k.half(); dx <= k.half(); ++dx) {
        for (int dy = -k.half(); dy <= k.half(); ++dy) {
            int c = 0;
            switch (type) {
            case eBlur:
            case eBlurMore:
                c = 1;
                break;
            case eSoften:
                c = ring(dx, dy) == 0 ? 4 : 1;
                break;
            case eSoftenMore:
                c = ring(dx, dy) == 0 ? 12 : 3 - ring(dx, dy);
                break;
            case eSharpen:
                c = (dx == 0 && dy == 0) ? 15 : -1;
                break;
            case eSharpenMore:
                c = (dx == 0 && dy == 0) ? 5 : (dx == 0 || dy == 0) ? -1 : 0;
                break;
            case eEmboss:
                c = (dx == -1 && dy == -1) ? -1 : (dx == 1 && dy == 1) ? 1 : 0;
                break;
            }
            k.cells.push_back(c);
            k.weight += c;
        }
    }
    // The emboss cells sum to 0, which would otherwise send every pixel down Convolve's
    // zero-weight branch.
    if (type == eEmboss) {
        k.weight = 1; // set directly, not the sum of the cells
    }
    return k;
}

// Writes only pixels whose whole neighbourhood fits, from half to size - half - 1 in each
// direction. The border of width half keeps the source values because out starts as a copy. Every
// sum reads src, never out, so finished pixels never feed later ones. A 1x1 kernel (half 0) covers
// every pixel.
Plain Convolve(const Plain& src, const Kernel& k) {
    Plain out = src;
    const int h = k.half();
    for (int x = h; x <= src.w - h - 1; ++x) {
        for (int y = h; y <= src.h - h - 1; ++y) {
            for (int c = 0; c < 3; ++c) {
                long long sum = 0;
                for (int dx = -h; dx <= h; ++dx) {
                    for (int dy = -h; dy <= h; ++dy) {
                        sum += static_cast<long long>(src.at(x + dx, y + dy, c)) * k.at(dx, dy);
                    }
                }
                // Integer division truncates toward zero before clamping: a sum of -7 with weight
                // 2 gives -3 and then 0. A negative weight turns positive sums negative, and
                // weight 0 writes 0 to every inner pixel.
                out.at(x, y, c) = k.weight == 0 ? 0 : Clamp(sum / k.weight);
            }
        }
    }
    return out;
}

// A 3x3 rank pass over inner pixels only, with the one-pixel border copied. eMinimum starts at 255
// and eMaximum at 0, so the first neighbour always replaces the start value. For eMedian the nine
// values are summed and the result is that sum divided by 9, truncated: a sum of 1000 gives 111.
Plain Rank(const Plain& src, int type) {
    Plain out = src;
    for (int x = 1; x <= src.w - 2; ++x) {
        for (int y = 1; y <= src.h - 2; ++y) {
            for (int c = 0; c < 3; ++c) {
                int acc = type == eMinimum ? 255 : 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int v = src.at(x + dx, y + dy, c);
                        acc = type == eMinimum   ? std::min(acc, v)
                              : type == eMaximum ? std::max(acc, v)
                                                 : acc + v;
                    }
                }
                out.at(x, y, c) = Clamp(type == eMedian ? acc / 9 : acc);
            }
        }
    }
    return out;
}

// to = round((to + toOffset) x toMul + (from + fromOffset) x fromMul), clamped.
Plain Add(const Plain& from, Plain to, double fromMul, int fromOffset, double toMul, int toOffset) {
    // std::nearbyint rounds ties to even under the default rounding mode, so 10.5 gives 10 and
    // 11.5 gives 12; clamping comes after rounding. to is a copy, so the caller's picture is
    // untouched.
    for (int x = 0; x < to.w; ++x) {
        for (int y = 0; y < to.h; ++y) {
            for (int c = 0; c < 3; ++c) {
                const double v =
                    (to.at(x, y, c) + toOffset) * toMul + (from.at(x, y, c) + fromOffset) * fromMul;
                to.at(x, y, c) = Clamp(static_cast<long long>(std::nearbyint(v)));
            }
        }
    }
    return to;
}

// Expected output of each filter type. eUnSharp is 2 * source - blur: a pixel of 100 whose blur is
// 90 gives 110, and border pixels, which Convolve leaves as the source, give 2s - s = s. eEmboss
// is the emboss result plus 127 with the source dropped (to multiplier 0), so its border pixels
// become the source plus 127, clamped. eCount leaves the picture as it is.
Plain Filtered(const Plain& src, int type) {
    switch (type) {
    case eUnSharp:
        return Add(Convolve(src, BuiltInKernel(eBlur)), src, -1.0, 0, 2.0, 0);
    case eEmboss:
        return Add(Convolve(src, BuiltInKernel(eEmboss)), src, 1.0, 127, 0.0, 0);
    case eMedian:
    case eMinimum:
    case eMaximum:
        return Rank(src, type);
    case eCount:
        return src;
    default:
        return Convolve(src, BuiltInKernel(type));
    }
}

// The weights add up to 1000, so the result stays in 0..255. Pure green (0, 255, 0) gives 707 *
// 255 / 1000 = 180.285, which rounds to 180.
int Grey(int b, int g, int r) {
    return static_cast<int>(std::nearbyint((707.0 * g + 222.0 * r + 71.0 * b) / 1000.0));
}

Plain Grayscale(Plain p) {
    for (int x = 0; x < p.w; ++x) {
        for (int y = 0; y < p.h; ++y) {
            const int g = Grey(p.at(x, y, 0), p.at(x, y, 1), p.at(x, y, 2));
            for (int c = 0; c < 3; ++c) {
                p.at(x, y, c) = g;
            }
        }
    }
    return p;
}

// Error diffusion to black and white. t carries the grey value plus any errors received so far,
// while work receives only 0 or 255. A value up to 128 outputs 0 and passes on its own value as
// error, or passes 0 when it is 16 or less. A value above 128 outputs 255 with error 127 - v, so
// 200 passes -73. Columns are the outer loop, so column x + 1 is visited later and row y + 1 next.
Plain BlackAndWhite(const Plain& src) {
    Plain t = Grayscale(src);
    Plain work = t;
    // Adds a share to the running grey, clamped, and keeps all three channels equal so that
    // reading channel 0 gives the grey.
    auto add = [&](int x, int y, int share) {
        const int v = Clamp(t.at(x, y, 0) + share);
        for (int c = 0; c < 3; ++c) {
            t.at(x, y, c) = v;
        }
    };
    for (int x = 0; x < t.w; ++x) {
        for (int y = 0; y < t.h; ++y) {
            const int v = t.at(x, y, 0);
            int e = 0;
            int out = 0;
            if (v <= 128) {
                e = v > 16 ? v : 0;
            } else {
                out = 255;
                e = 127 - v;
            }
            for (int c = 0; c < 3; ++c) {
                work.at(x, y, c) = out;
            }
            // Seven sixteenths go to the next column on the same row, but only while x <= w - 3,
            // so the last column never receives any. Division truncates toward zero, so an error
            // of -73 sends 7 * -73 / 16 = -31.
            if (x <= t.w - 3) {
                add(x + 1, y, 7 * e / 16);
            }
            // The row above receives 3, 5 and 1 sixteenths at columns x - 1, x and x + 1, each
            // only if that column is neither the first nor the last.
            if (y < t.h - 1) {
                const int weights[3] = {3, 5, 1};
                for (int dx = -1; dx <= 1; ++dx) {
                    if (0 < x + dx && x + dx < t.w - 1) {
                        add(x + dx, y + 1, e * weights[dx + 1] / 16);
                    }
                }
            }
        }
    }
    return work;
}

// Float conversion from RGB to hue, lightness and saturation, with each channel scaled to 0..1. H
// is measured in sixths of a turn: -1..1 when red is largest, 1..3 for green, 3..5 for blue. Equal
// channels give S = 0 and H = 0. Pure red (255, 0, 0) gives L = 0.5, d = 1, S = 1 and H = 0.
void ToHls(int R, int G, int B, float& H, float& S, float& L) {
    const float r = R / 255.0f;
    const float g = G / 255.0f;
    const float b = B / 255.0f;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    L = (mx + mn) / 2.0f;
    if (mx == mn) {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    const float d = mx - mn;
    S = L <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    H = r == mx ? (g - b) / d : g == mx ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
}

// Inverse of ToHls. m1 and m2 are the lowest and highest channel, and H picks which channel sits
// at each and which one ramps between them. H below 0 and H of 4 or more are handled directly, not
// wrapped. Pure red back: H 0, S 1, L 0.5 give m1 = 0 and m2 = 1, so r = 1, g = 0, b = 0, which
// becomes 255, 0, 0. Zero saturation leaves all three channels at L.
void ToRgb(float H, float S, float L, int& R, int& G, int& B) {
    float r = L;
    float g = L;
    float b = L;
    if (S != 0.0f) {
        const float m1 = L <= 0.5f ? L * (1.0f - S) : L - S * (1.0f - L);
        const float m2 = 2.0f * L - m1;
        if (H < 0.0f) {
            r = m2, g = m1, b = m1 - (m2 - m1) * H;
        } else if (H < 1.0f) {
            r = m2, g = m1 + (m2 - m1) * H, b = m1;
        } else if (H < 2.0f) {
            r = m1 + (m2 - m1) * (2.0f - H), g = m2, b = m1;
        } else if (H < 3.0f) {
            r = m1, g = m2, b = m1 + (m2 - m1) * (H - 2.0f);
        } else if (H < 4.0f) {
            r = m1, g = m1 + (m2 - m1) * (4.0f - H), b = m2;
        } else {
            r = m1 + (m2 - m1) * (H - 4.0f), g = m1, b = m2;
        }
    }
    const float r255 = r * 255.0f;
    const float g255 = g * 255.0f;
    const float b255 = b * 255.0f;
    R = static_cast<int>(std::nearbyint(r255));
    G = static_cast<int>(std::nearbyint(g255));
    B = static_cast<int>(std::nearbyint(b255));
}

// Multiplies lightness by 1 + amount / 100, capped at 1, and converts back with hue and saturation
// kept. Amount -100 gives L = 0, black. Amount 250 multiplies by 3.5, so any L of about 0.286 or
// more becomes 1, white.
Plain Lighten(Plain p, int amount) {
    for (int x = 0; x < p.w; ++x) {
        for (int y = 0; y < p.h; ++y) {
            float H, S, L;
            // Plain keeps blue, green, red, so channels 2, 1, 0 go in as R, G, B and come back the
            // same way.
            ToHls(p.at(x, y, 2), p.at(x, y, 1), p.at(x, y, 0), H, S, L);
            const float factor = amount / 100.0f + 1.0f;
            const float product = L * factor;
            L = product > 1.0f ? 1.0f : product;
            ToRgb(H, S, L, p.at(x, y, 2), p.at(x, y, 1), p.at(x, y, 0));
        }
    }
    return p;
}

// Sets every pixel's hue to the given one, keeping saturation and lightness. A pixel whose hue
// comes out exactly 0 gets saturation 0.5; that covers every grey (S 0) and any red-largest pixel
// with green equal to blue.
Plain Colourise(Plain p, float hue) {
    for (int x = 0; x < p.w; ++x) {
        for (int y = 0; y < p.h; ++y) {
            float H, S, L;
            ToHls(p.at(x, y, 2), p.at(x, y, 1), p.at(x, y, 0), H, S, L);
            if (H == 0.0f) {
                S = 0.5f;
            }
            ToRgb(hue, S, L, p.at(x, y, 2), p.at(x, y, 1), p.at(x, y, 0));
        }
    }
    return p;
}

// Scales each byte by amount / 255 with truncation: 200 at amount 240 gives 48000 / 255 = 188.
// Amount 255 keeps the picture and amount 0 makes it black.
Plain Fade(Plain p, int amount) {
    for (int& b : p.v) {
        b = b * amount / 255;
    }
    return p;
}

// rnd takes the top 24 bits of a draw and divides by 2^24, giving a float in [0, 1). range is
// percent * 128 / 100 and half is half of that: 50 percent gives 64 and 32, so each channel moves
// by a value in [-32, 32) before rounding and clamping. With one seed, the numbers line up only if
// draws come in this order: in random mode, one selection draw per pixel, then one draw per
// channel of each changed pixel, with columns as the outer loop.
Plain Noise(Plain p, int percent, bool random, uint32_t seed) {
    std::mt19937 gen(seed);
    auto rnd = [&] { return static_cast<float>(gen() >> 8) / 16777216.0f; };
    const int range = percent * 128 / 100;
    const int half = range / 2;
    for (int x = 0; x < p.w; ++x) {
        for (int y = 0; y < p.h; ++y) {
            // In random mode a pixel is changed only when rnd() * 100 exceeds percent; otherwise
            // only the selection draw is spent. Percent 0 sets range 0, so even changed pixels
            // keep their values.
            if (random && !(rnd() * 100.0f > percent)) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const double v = static_cast<double>(rnd()) * range + (p.at(x, y, c) - half);
                p.at(x, y, c) = Clamp(static_cast<long long>(std::nearbyint(v)));
            }
        }
    }
    return p;
}

// Nearest-entry mapping with error diffusion. Entries are stored red, green, blue, so out reverses
// them to Plain's blue, green, red. Distance is the sum of channel differences, and ties keep the
// earlier entry. The search starts at 765 with a strict comparison, so a distance of 765 never
// replaces the start and best stays 0. t is a copy, so errors accumulate without touching the
// caller's picture.
Plain Palette(Plain t, const std::vector<std::array<int, 3>>& pal) {
    Plain work = t;
    for (int x = 0; x < t.w; ++x) {
        for (int y = 0; y < t.h; ++y) {
            const int r = t.at(x, y, 2), g = t.at(x, y, 1), b = t.at(x, y, 0);
            size_t best = 0;
            int bestD = 765;
            for (size_t i = 0; i < pal.size(); ++i) {
                const int d =
                    std::abs(r - pal[i][0]) + std::abs(g - pal[i][1]) + std::abs(b - pal[i][2]);
                if (d < bestD) {
                    best = i;
                    bestD = d;
                }
            }
            const int out[3] = {pal[best][2], pal[best][1], pal[best][0]};
            int sumE = 0;
            int e[3];
            for (int c = 0; c < 3; ++c) {
                work.at(x, y, c) = out[c];
                e[c] = t.at(x, y, c) - out[c];
                sumE += std::abs(e[c]);
            }
            // A total error of 3 or less across the channels is dropped, not spread.
            if (sumE <= 3) {
                continue;
            }
            // Seven sixteenths go one column right while x <= w - 3. Four sixteenths go one row up
            // when that row exists and x is neither the first nor the last column. Truncation
            // toward zero means an error of -10 sends -70 / 16 = -4 to the right.
            for (int c = 0; c < 3; ++c) {
                if (x <= t.w - 3) {
                    t.at(x + 1, y, c) = Clamp(t.at(x + 1, y, c) + 7 * e[c] / 16);
                }
                if (y < t.h - 1 && 0 < x && x < t.w - 1) {
                    t.at(x, y + 1, c) = Clamp(t.at(x, y + 1, c) + 4 * e[c] / 16);
                }
            }
        }
    }
    return work;
}

// Compares byte by byte and reports one count per check, labelled with what, so a broken filter
// gives one failure line rather than one per byte. The loop runs over expected's size, which every
// caller makes equal to actual's.
void ExpectSame(const Plain& expected, const cDIBSection& actual, const char* what) {
    const Plain got = FromDib(actual);
    int differences = 0;
    for (size_t i = 0; i < expected.v.size(); ++i) {
        differences += expected.v[i] != got.v[i];
    }
    EXPECT_EQ(differences, 0) << what;
}

// A 9x9 kernel (half 4) still leaves 29 by 15 inner pixels.
constexpr int kW = 37;
constexpr int kH = 23;

// Each filter type from eBlur up to one below eCustom runs five ways: with one, two or three
// threads, and with a scratch picture equal to or larger than the target. Every run must give the
// same reference result. A fresh engine and target in each run keep one run's state out of the
// next.
TEST(ImageProcessReference, EveryFilterMatchesThePlainImplementation) {
    const Plain src = RandomPlain(kW, kH, 1);
    struct Run {
        int threads;
        int scratchExtra; // a scratch picture larger than the target by this many pixels
    };
    for (int type = eBlur; type <= eCustom - 1; ++type) {
        for (Run run : {Run{1, 0}, Run{2, 0}, Run{3, 0}, Run{1, 4}, Run{2, 1}}) {
            cImageProcessDIB engine;
            engine.FilterType(type);
            cDIBSection target = ToDib(src);
            cDIBSection scratch;
            scratch.Create(kW + run.scratchExtra, kH + run.scratchExtra);
            engine.ProcessImage(target, scratch, run.threads);
            ExpectSame(Filtered(src, type), target,
                       ("filter type " + std::to_string(type) + ", threads " +
                        std::to_string(run.threads) + ", scratch +" +
                        std::to_string(run.scratchExtra))
                           .c_str());
        }
    }
}

// Custom kernels of sizes 1 to 9 with zero, negative and large weights. With size 3 and
// coefficients up to 2,000,000, a sum can reach 9 * 2,000,000 * 255 = 4,590,000,000, which is past
// 32 bits; the reference holds it in a long long.
TEST(ImageProcessReference, CustomKernelsMatchThePlainImplementation) {
    std::mt19937 gen(7);
    struct Case {
        int size;
        int range; // coefficients drawn from -range..range
        int weight;
    };
    const Case cases[] = {{1, 9, 3},  {3, 20, 5},           {3, 3, 0},  {3, 40, -6},
                          {5, 4, 1},  {5, 300, 1000},       {7, 9, 17}, {3, 100000, 1},
                          {9, 2, 11}, {3, 2000000, 333333}, {5, 1, -1}};
    std::vector<Kernel> kernels;
    for (const Case& c : cases) {
        Kernel k{c.size, {}, c.weight};
        std::uniform_int_distribution<int> coef(-c.range, c.range);
        for (int i = 0; i < c.size * c.size; ++i) {
            k.cells.push_back(coef(gen));
        }
        kernels.push_back(k);
    }
    // One pixel minus another: with weight 1 a saturating difference, otherwise a division.
    for (const int weight : {1, 2}) {
        Kernel k{5, std::vector<int>(25, 0), weight};
        k.cells[0 * 5 + 3] = 1;  // (-2, 1)
        k.cells[4 * 5 + 2] = -1; // (2, 0)
        kernels.push_back(k);
        // Swapping cells 3 and 22 gives the same pair with the signs exchanged, so the difference
        // is taken the other way.
        std::swap(k.cells[3], k.cells[22]);
        kernels.push_back(k);
    }
    for (const Kernel& k : kernels) {
        // Rebuilds a case from the kernel so the hand-made kernels also carry a size and weight;
        // range is unused here.
        const Case c{k.size, 0, k.weight};
        cImageProcessDIB engine;
        engine.FilterArraySize(c.size);
        // Hands each coefficient over by its column and row offset, the same addressing Kernel::at
        // uses.
        for (int dx = -k.half(); dx <= k.half(); ++dx) {
            for (int dy = -k.half(); dy <= k.half(); ++dy) {
                engine.FilterValue(dx, dy, k.at(dx, dy));
            }
        }
        engine.FilterWeight(c.weight);
        engine.FilterType(eCustom);
        // The seed depends on size and weight, for example 98 for size 3 and weight 5. The two
        // hand-made kernels of one weight therefore share a picture.
        const Plain src = RandomPlain(kW, kH, static_cast<uint32_t>(c.size * 31 + c.weight));
        cDIBSection target = ToDib(src);
        cDIBSection scratch;
        scratch.Create(kW, kH);
        engine.ProcessImage(target, scratch);
        ExpectSame(
            Convolve(src, k), target,
            ("size " + std::to_string(c.size) + " weight " + std::to_string(c.weight)).c_str());
    }
}

// Strips of columns and bands of rows must join without a seam. A picture is one strip up to
// millions of pixels, so the kernels run here directly in narrow strips of uneven widths and in
// two bands of rows. The inner pixels start as the inverse of the expected ones, so a pixel that
// no strip writes shows as well as a wrong one.
TEST(ImageProcessReference, KernelsJoinAcrossStripsAndBands) {
    // 301 columns give many strips, and with 11 rows bandEnd is 5, so every kernel's rows split at
    // row 5.
    const Plain src = RandomPlain(301, 11, 3);
    const cDIBSection source = ToDib(src);
    // Starts from the expected picture with every inner pixel replaced by 255 - v. A byte never
    // equals its own inverse, so any inner pixel the kernel skips or gets wrong fails the
    // comparison, while the border already matches.
    auto runInStrips = [&](const Plain& expected, int half, const char* what, auto&& run) {
        Plain start = expected;
        for (int x = half; x < src.w - half; ++x) {
            for (int y = half; y < src.h - half; ++y) {
                for (int k = 0; k < 3; ++k) {
                    start.at(x, y, k) = 255 - expected.at(x, y, k);
                }
            }
        }
        cDIBSection out = ToDib(start);
        const int bandEnd = src.h / 2;
        // Strips grow by 7 each time: widths 1, 8, 15, 22 and so on, with the last strip cut at w
        // - half. x1 and the band ends are exclusive, and each strip runs once below row 5 and
        // once from row 5 up. With half 2, the first strips are [2, 3), [3, 11) and [11, 26).
        for (int x0 = half, width = 1; x0 < src.w - half; x0 += width, width += 7) {
            const int x1 = std::min(x0 + width, src.w - half);
            run(source.View(), out.View(), x0, x1, half, bandEnd);
            run(source.View(), out.View(), x0, x1, bandEnd, src.h - half);
        }
        ExpectSame(expected, out, what);
    };

    struct Case {
        int type;
        imaging::ConvolutionFinish finish;
    };
    const Case cases[] = {{eBlurMore, imaging::ConvolutionFinish::Plain},
                          {eSoftenMore, imaging::ConvolutionFinish::Plain},
                          {eSharpen, imaging::ConvolutionFinish::Plain},
                          {eSharpenMore, imaging::ConvolutionFinish::Plain},
                          {eUnSharp, imaging::ConvolutionFinish::UnSharp},
                          {eEmboss, imaging::ConvolutionFinish::AddGrey}};
    for (const Case& c : cases) {
        // eUnSharp runs the blur kernel with the UnSharp finish; the expected picture is still
        // Filtered's 2 * source - blur.
        const Kernel k = BuiltInKernel(c.type == eUnSharp ? eBlur : c.type);
        const imaging::ConvolutionPlan plan(k.cells, k.size, k.weight, c.finish);
        runInStrips(Filtered(src, c.type), k.half(), ("filter " + std::to_string(c.type)).c_str(),
                    [&](auto from, auto to, int x0, int x1, int y0, int y1) {
                        plan.Run(from, to, x0, x1, y0, y1);
                    });
    }
    // A fixed 5x5 kernel with mixed signs and weight 23, its cells in Kernel's column order.
    const Kernel custom{
        5, {3, -1, 0, 2, 5, 1, 1, -4, 0, 2, 7, 0, 9, 1, -2, 1, 0, 3, -1, 1, 2, 2, 0, 1, -3}, 23};
    runInStrips(Convolve(src, custom), 2, "custom 5x5",
                [&](auto from, auto to, int x0, int x1, int y0, int y1) {
                    imaging::ConvolutionPlan(custom.cells, 5, 23).Run(from, to, x0, x1, y0, y1);
                });
    // eMedian pairs with RankOp::Mean because Rank sums the nine values and divides by 9 for it.
    const std::pair<int, imaging::RankOp> ranks[] = {{eMedian, imaging::RankOp::Mean},
                                                     {eMinimum, imaging::RankOp::Minimum},
                                                     {eMaximum, imaging::RankOp::Maximum}};
    for (const auto& [type, op] : ranks) {
        runInStrips(Rank(src, type), 1, ("rank " + std::to_string(type)).c_str(),
                    [&](auto from, auto to, int x0, int x1, int y0, int y1) {
                        imaging::RankColumns(from, to, op, x0, x1, y0, y1);
                    });
    }

    // The diffusion carries its errors from one strip to the next.
    cDIBSection target = ToDib(Grayscale(src));
    // Both pictures start grey, and the strips cover columns [0, 1), [1, 9), [9, 24) and so on.
    // The whole-picture BlackAndWhite is expected in both, which holds only if each strip picks up
    // the errors left by the one before.
    cDIBSection work = ToDib(Grayscale(src));
    imaging::BlackAndWhiteDiffusion diffusion(target.View(), work.View());
    for (int x0 = 0, width = 1; x0 < src.w; x0 += width, width += 7) {
        diffusion.Columns(x0, std::min(x0 + width, src.w));
    }
    const Plain expected = BlackAndWhite(src);
    ExpectSame(expected, target, "black and white in strips, target");
    ExpectSame(expected, work, "black and white in strips, work");
}

// One engine serves every operation, each on a fresh copy of the same source. The Colourise hues
// reach ToRgb's H < 0 branch (-1, -0.4), its [0, 1) branch (0, 0.975), its [2, 3) branch (2.5) and
// its last branch (4, 5).
TEST(ImageProcessReference, PointOperationsMatchThePlainImplementation) {
    const Plain src = RandomPlain(kW, kH, 2);
    cImageProcessDIB engine;
    {
        cDIBSection t = ToDib(src);
        engine.Grayscale(t);
        ExpectSame(Grayscale(src), t, "grayscale");
    }
    {
        cDIBSection t = ToDib(src);
        cDIBSection work;
        work.Create(kW, kH);
        engine.BlackAndWhite(t, work);
        ExpectSame(BlackAndWhite(src), t, "black and white, target");
        ExpectSame(BlackAndWhite(src), work, "black and white, work");
    }
    for (int amount : {-100, -35, 0, 10, 57, 100, 250}) {
        cDIBSection t = ToDib(src);
        engine.Lighten(t, amount);
        ExpectSame(Lighten(src, amount), t, ("lighten " + std::to_string(amount)).c_str());
    }
    for (int amount : {0, 1, 100, 240, 255}) {
        cDIBSection t = ToDib(src);
        engine.Fade(t, amount);
        ExpectSame(Fade(src, amount), t, ("fade " + std::to_string(amount)).c_str());
    }
    for (float hue : {-1.0f, -0.4f, 0.0f, 0.975f, 2.5f, 4.0f, 5.0f}) {
        cDIBSection t = ToDib(src);
        engine.Colourise(t, hue, 0.5f);
        ExpectSame(Colourise(src, hue), t, ("colourise " + std::to_string(hue)).c_str());
    }
    struct NoiseCase {
        int percent;
        bool random;
    };
    for (NoiseCase c : {NoiseCase{50, true}, NoiseCase{50, false}, NoiseCase{90, true},
                        NoiseCase{100, false}, NoiseCase{13, true}, NoiseCase{0, true}}) {
        cDIBSection t = ToDib(src);
        // Reseeds before each case with the same seed the reference Noise uses.
        engine.SeedNoise(99);
        engine.AddNoise(t, c.percent, c.random);
        ExpectSame(Noise(src, c.percent, c.random, 99), t,
                   ("noise " + std::to_string(c.percent) + (c.random ? " random" : "")).c_str());
    }
}

TEST(ImageProcessReference, PaletteAndSelectionsMatchThePlainImplementation) {
    const Plain src = RandomPlain(kW, kH, 4);
    // other is 3 columns and 2 rows larger; the expected results read only its first kW by kH
    // pixels.
    const Plain other = RandomPlain(kW + 3, kH + 2, 5);
    cImageProcessDIB engine;
    {
        const std::vector<std::array<int, 3>> pal = {
            {0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
            {0, 0, 255}, {128, 128, 128}, {200, 120, 40}};
        // A JASC-PAL text with 7 entries on CRLF lines, each entry given as red, green, blue.
        std::string text = "JASC-PAL\r\n0100\r\n7\r\n";
        for (const auto& e : pal) {
            text += std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) +
                    "\r\n";
        }
        cPalette palette;
        ASSERT_TRUE(palette.LoadFromText(text));
        cDIBSection t = ToDib(src);
        cDIBSection work;
        work.Create(kW, kH);
        engine.ApplyPalette(t, work, palette);
        ExpectSame(Palette(src, pal), t, "palette, target");
        ExpectSame(Palette(src, pal), work, "palette, work");
    }
    for (bool lightest : {true, false}) {
        cDIBSection t = ToDib(src);
        const cDIBSection o = ToDib(other);
        lightest ? engine.AddLightest(o, t) : engine.AddDarkest(o, t);
        // Brightness is 929 * green + 71 * blue, with red ignored. With lightest, the other
        // picture's pixel replaces the target's when its brightness is lower; with darkest, when
        // it is higher; equal brightness keeps the target. For example, green 100 and blue 0 give
        // 92,900, while green 99 and blue 200 give 106,171.
        Plain expected = src;
        for (int x = 0; x < kW; ++x) {
            for (int y = 0; y < kH; ++y) {
                const int bt = 929 * src.at(x, y, 1) + 71 * src.at(x, y, 0);
                const int bo = 929 * other.at(x, y, 1) + 71 * other.at(x, y, 0);
                if (lightest ? bo < bt : bo > bt) {
                    for (int c = 0; c < 3; ++c) {
                        expected.at(x, y, c) = other.at(x, y, c);
                    }
                }
            }
        }
        ExpectSame(expected, t, lightest ? "lightest" : "darkest");
    }
    // Fractional multipliers, and whole ones whose sums fit 16 bits or need 32.
    const std::array<std::array<float, 2>, 6> multipliers = {
        {{0.5f, 0.5f}, {-1.0f, 0.3f}, {1.75f, 0.5f}, {-1.0f, 2.0f}, {300.0f, -2.0f}, {0.0f, 1.0f}}};
    for (const auto& [fromMul, toMul] : multipliers) {
        cDIBSection t = ToDib(src);
        const cDIBSection o = ToDib(other);
        // Offsets go per channel in byte order: the reference adds 3, -20, 0 to the other
        // picture's blue, green, red and 10, 0, -7 to the target's. With both multipliers at 0.5,
        // a target blue of 8 and an other blue of 0 give 9 + 1.5 = 10.5, which rounds to even, 10.
        engine.AddImages(o, t, fromMul, 3, -20, 0, toMul, 10, 0, -7);
        Plain expected = src;
        const int fromOff[3] = {3, -20, 0};
        const int toOff[3] = {10, 0, -7};
        for (int x = 0; x < kW; ++x) {
            for (int y = 0; y < kH; ++y) {
                for (int c = 0; c < 3; ++c) {
                    const double v =
                        (src.at(x, y, c) + toOff[c]) * static_cast<double>(toMul) +
                        (other.at(x, y, c) + fromOff[c]) * static_cast<double>(fromMul);
                    expected.at(x, y, c) = Clamp(static_cast<long long>(std::nearbyint(v)));
                }
            }
        }
        ExpectSame(
            expected, t,
            ("add images " + std::to_string(fromMul) + ", " + std::to_string(toMul)).c_str());
    }
}

} // namespace
} // namespace orv
