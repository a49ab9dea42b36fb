#include "picturebox/imaging/PaletteDiffusion.h"
#include "picturebox/imaging/PixelView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if ORV_X86_VECTOR
#include <emmintrin.h>
#endif

namespace orv::imaging::detail {
namespace {

// How far ahead of the current pixel a strip fetches the lines of its rows.
constexpr int32_t kPrefetchBytes = 192;

inline uint32_t Load3(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

inline void Store3(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

#if ORV_X86_VECTOR

using Lanes = __m128i;

// A pixel (b | g << 8 | r << 16) as four 16-bit lanes blue, green, red, 0.
inline __m128i Widen(uint32_t bgr) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bgr)), _mm_setzero_si128());
}

// Per lane: v / 16 truncated toward zero, as integer division does.
inline __m128i TruncSixteenths(__m128i v) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16(15));
    return _mm_srai_epi16(_mm_add_epi16(v, bias), 4);
}

// Per lane: v clamped to 0..255.
inline __m128i ClampBytes(__m128i v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// The shares for one pixel as kept between strips: blue, green, red and 0 as 16-bit lanes.
inline __m128i LoadShares(const uint64_t& shares) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shares));
}

inline void StoreShares(uint64_t& shares, __m128i lanes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&shares), lanes);
}

#else

// The same four 16-bit lanes blue, green, red, 0 as plain integers.
struct Lanes {
    int16_t v[4];
};

inline Lanes Widen(uint32_t bgr) {
    return {{static_cast<int16_t>(bgr & 0xFF), static_cast<int16_t>((bgr >> 8) & 0xFF),
             static_cast<int16_t>((bgr >> 16) & 0xFF), 0}};
}

inline Lanes LoadShares(const uint64_t& shares) {
    Lanes lanes;
    std::memcpy(lanes.v, &shares, sizeof(lanes.v));
    return lanes;
}

inline void StoreShares(uint64_t& shares, Lanes lanes) {
    std::memcpy(&shares, lanes.v, sizeof(lanes.v));
}

#endif

// Where a column of the pass may send error, and whether its pixels may be moved as four bytes
// (the fourth belongs to the next pixel of the row); the last column moves exactly three, as
// its fourth byte is padding, the next row or past the end.
struct ColumnRule {
    bool shareRight;
    bool shareUp;
    bool wide;
};

// One pixel: adds the share from the left, then the one from below (each sum clamped to
// 0..255), maps it to its palette colour in work, and returns the shares it sends to the right
// and up (zero when its error is at most 3 or the rule forbids them).
#if ORV_X86_VECTOR

template <class Lookup>
[[gnu::always_inline]] inline void
DiffusePixel(const uint8_t* t, uint8_t* wp, ColumnRule rule, Lanes fromLeft, Lanes& up,
             Lanes& toRight, Lookup& lookup, const MapTables<typename Lookup::AnswerType>& tables) {
    const __m128i value = ClampBytes(_mm_add_epi16(
        ClampBytes(_mm_add_epi16(Widen(rule.wide ? LoadWord(t) & 0xFFFFFFu : Load3(t)), fromLeft)),
        up));
    const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
    const auto cell =
        static_cast<int32_t>(((bgr >> 3) & 0x1F) | ((bgr >> 6) & 0x3E0) | ((bgr >> 9) & 0x7C00));
    int32_t at = tables.cellStart[cell];
    if (at < 0) [[unlikely]] {
        at = lookup.Build(cell);
    }
    const uint32_t mapped =
        tables.colours[tables.answers[at + static_cast<int32_t>((bgr & 7) | ((bgr >> 5) & 0x38) |
                                                                ((bgr >> 10) & 0x1C0))]];
    if (rule.wide) {
        StoreWord(wp, mapped);
    } else {
        Store3(wp, mapped);
    }
    // Sum of the absolute channel errors.
    const int distance = _mm_cvtsi128_si32(_mm_sad_epu8(
        _mm_cvtsi32_si128(static_cast<int>(bgr)), _mm_cvtsi32_si128(static_cast<int>(mapped))));
    toRight = _mm_setzero_si128();
    up = _mm_setzero_si128();
    if (distance > 3) {
        const __m128i error = _mm_sub_epi16(value, Widen(mapped));
        if (rule.shareRight) {
            toRight = TruncSixteenths(_mm_mullo_epi16(error, _mm_set1_epi16(7)));
        }
        if (rule.shareUp) {
            up = TruncSixteenths(_mm_slli_epi16(error, 2));
        }
    }
}

#else

template <class Lookup>
[[gnu::always_inline]] inline void
DiffusePixel(const uint8_t* t, uint8_t* wp, ColumnRule rule, Lanes fromLeft, Lanes& up,
             Lanes& toRight, Lookup& lookup, const MapTables<typename Lookup::AnswerType>& tables) {
    const Lanes source = Widen(rule.wide ? LoadWord(t) & 0xFFFFFFu : Load3(t));
    int value[3];
    for (int c = 0; c < 3; ++c) {
        value[c] = std::clamp(std::clamp(source.v[c] + fromLeft.v[c], 0, 255) + up.v[c], 0, 255);
    }
    const auto blue = static_cast<uint8_t>(value[0]);
    const auto green = static_cast<uint8_t>(value[1]);
    const auto red = static_cast<uint8_t>(value[2]);
    const int32_t cell = CellOf(red, green, blue);
    int32_t at = tables.cellStart[cell];
    if (at < 0) [[unlikely]] {
        at = lookup.Build(cell);
    }
    const uint32_t mapped = tables.colours[tables.answers[at + PlaceInCell(red, green, blue)]];
    if (rule.wide) {
        StoreWord(wp, mapped);
    } else {
        Store3(wp, mapped);
    }
    const Lanes target = Widen(mapped);
    int error[3];
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
        error[c] = value[c] - target.v[c];
        distance += std::abs(error[c]);
    }
    toRight = {};
    up = {};
    if (distance > 3) {
        for (int c = 0; c < 3; ++c) {
            if (rule.shareRight) {
                toRight.v[c] = static_cast<int16_t>(7 * error[c] / 16);
            }
            if (rule.shareUp) {
                up.v[c] = static_cast<int16_t>(4 * error[c] / 16);
            }
        }
    }
}

#endif

} // namespace

template <class Lookup>
void DiffuseStrip(DiffusionState<Lookup>& state, int32_t xb, int32_t x0, int32_t n, int32_t y0,
                  int32_t rows) {
    // Everything the inner loops read is held in locals: their byte stores could otherwise
    // alias any member and force reloads.
    const int32_t w = state.width;
    const uint8_t* const tData = state.tData;
    uint8_t* const wData = state.wData;
    const std::ptrdiff_t tStride = state.tStride;
    const std::ptrdiff_t wStride = state.wStride;
    uint64_t* const rightCarry = state.rightCarry.data();
    Lookup& lookup = state.lookup;
    const MapTables<typename Lookup::AnswerType> tables = state.tables;
    constexpr ColumnRule kInside{true, true, true};
    ColumnRule rule[kStrip];
    Lanes up[kStrip];
    // right[k]: the share column k - 1 sent to the pixel column k handles next; right[n] goes
    // on to the next strip.
    Lanes right[kStrip + 1];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t x = x0 + k;
        rule[k] = {x <= w - 3, x > 0 && x < w - 1, x < w - 1};
        up[k] = LoadShares(state.upCarry[static_cast<size_t>(x - xb)]);
    }
    // A full strip away from the picture's first and last two columns, in the steps where all
    // its columns are busy, runs unrolled with constant rules.
    const bool inside = n == kStrip && x0 > 0 && x0 + kStrip - 1 <= w - 3;
    const int32_t steadyBegin = inside ? kStrip - 1 : rows + n;
    const int32_t steadyEnd = inside ? rows : rows + n;
    // Step s handles row y0 + s - k of column x0 + k. Columns go right to left so that each
    // reads its share from the left before that column sends the next.
    for (int32_t s = 0; s < rows + n - 1; ++s) {
        if (s == steadyBegin) {
            for (; s < steadyEnd; ++s) {
                const uint8_t* t = tData + (y0 + s) * tStride + 3 * x0;
                uint8_t* wp = wData + (y0 + s) * wStride + 3 * x0;
                right[0] = LoadShares(rightCarry[y0 + s]);
#pragma GCC unroll 8
                for (int32_t k = kStrip - 1; k >= 0; --k) {
                    DiffusePixel(t + k * (3 - tStride), wp + k * (3 - wStride), kInside, right[k],
                                 up[k], right[k + 1], lookup, tables);
                }
                StoreShares(rightCarry[y0 + s - (kStrip - 1)], right[kStrip]);
                __builtin_prefetch(t + kPrefetchBytes);
                __builtin_prefetch(wp + kPrefetchBytes);
            }
            if (s >= rows + n - 1) {
                break;
            }
        }
        const int32_t kFirst = std::max(0, s - (rows - 1));
        const int32_t kEnd = std::min(n, s + 1);
        for (int32_t k = kEnd - 1; k >= kFirst; --k) {
            const std::ptrdiff_t y = y0 + s - k;
            const uint8_t* t = tData + y * tStride + 3 * (x0 + k);
            uint8_t* wp = wData + y * wStride + 3 * (x0 + k);
            if (k == 0) {
                // The strips of a block walk each row left to right, a cache line at a time;
                // fetch the row's later lines before they are needed.
                __builtin_prefetch(t + kPrefetchBytes);
                __builtin_prefetch(wp + kPrefetchBytes);
                right[0] = LoadShares(rightCarry[y]);
            }
            DiffusePixel(t, wp, rule[k], right[k], up[k], right[k + 1], lookup, tables);
            if (k == n - 1) {
                StoreShares(rightCarry[y], right[n]);
            }
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        StoreShares(state.upCarry[static_cast<size_t>(x0 + k - xb)], up[k]);
    }
}

template void DiffuseStrip(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t, int32_t, int32_t,
                           int32_t);
template void DiffuseStrip(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t, int32_t,
                           int32_t, int32_t);

} // namespace orv::imaging::detail
