#include "picturebox/imaging/PaletteDiffusion.h"
#include "picturebox/imaging/PixelView.h"

#if ORV_X86_VECTOR

#include <immintrin.h>

namespace orv::imaging::detail {
namespace {

// How far ahead of the first column the wide path fetches: less than a few strips, as the
// lines fetched for all rows of a block must stay in the first-level cache until used.
constexpr int32_t kWidePrefetchBytes = 128;

// The bits pext gathers from a colour (b | g << 8 | r << 16) for its cell and its place in the
// cell, blue lowest: the same numbers CellOf and PlaceInCell give.
constexpr uint32_t kCellBits = 0xF8F8F8;
constexpr uint32_t kPlaceBits = 0x070707;

// A group's eight pixels sit as 16-bit lanes b, g, r, 0 in two registers (pixels 0-3, then
// 4-7); packed to bytes, the same pixels come out as 32-bit lanes in the order below, which
// is also the order of the per-pixel addresses, loads and results.
constexpr int32_t kPackedOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// The shares of the errors of four pixels (16-bit lanes b, g, r, 0 in each 64-bit lane): per lane
// of error e, 7e / 16 to the right and 4e / 16 up, truncated toward zero as integer division does
// (the quotient of |e|'s multiple, with e's sign); none from a pixel whose |e.b| + |e.g| + |e.r|
// is at most 3.
ORV_WIDE inline void WideShares(__m256i error, __m256i& right, __m256i& up) {
    const __m256i size = _mm256_abs_epi16(error);
    // Each |e| is at most 255, so the sum of a pixel's bytes is the sum of its channels' |e|.
    const __m256i passes =
        _mm256_cmpgt_epi64(_mm256_sad_epu8(size, _mm256_setzero_si256()), _mm256_set1_epi64x(3));
    const __m256i passed = _mm256_and_si256(size, passes);
    right = _mm256_sign_epi16(
        _mm256_srli_epi16(_mm256_sub_epi16(_mm256_slli_epi16(passed, 3), passed), 4), error);
    up = _mm256_sign_epi16(_mm256_srli_epi16(passed, 2), error);
}

// Where each column of the wide staircase finds its next pixel: offsets from the block's first
// row, by packed lane. The picture and the work picture share their layout (the pass takes
// this path only then), so one offset serves both. They stay in registers: a column's new
// offset stored into memory as one lane would hold up the next step's read of all of them.
struct WideOffsets {
    __m256i v[kWideGroups];
};

// The registers of the wide staircase, per group of eight columns: the shares each column keeps
// for its next pixel (from below) and sent to the right in the last step.
struct WideColumns {
    __m256i upLo[kWideGroups];
    __m256i upHi[kWideGroups];
    __m256i rightLo[kWideGroups];
    __m256i rightHi[kWideGroups];
};

// What a step reads besides the registers.
template <class Answer>
struct WideBlock {
    const uint8_t* tBase;
    uint8_t* wBase;
    int32_t stride;
    int32_t rows;
    uint64_t* rightCarry; // from the block's first row
    const int32_t* cellStart;
    const Answer* answers;
    const uint32_t* colours;
};

// Eight four-byte reads by packed lane; lanes not in `active` read nothing and give 0.
template <bool kMasked>
ORV_WIDE [[gnu::always_inline]] inline __m256i Load8(const uint8_t* base, const int32_t* at,
                                                     uint32_t active) {
    uint32_t v[8];
#pragma GCC unroll 8
    for (int32_t i = 0; i < 8; ++i) {
        v[i] = !kMasked || (active >> i & 1) ? LoadWord(base + at[i]) : 0;
    }
    return _mm256_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                             static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]),
                             static_cast<int>(v[6]), static_cast<int>(v[7]));
}

// The cells of eight packed colours and their places in the cells, by vector shifts.
ORV_WIDE inline void StoreCellsAndPlaces(__m256i v, uint32_t* cell, uint32_t* place) {
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(cell),
        _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x1F)),
                            _mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3E0))),
            _mm256_and_si256(_mm256_srli_epi32(v, 9), _mm256_set1_epi32(0x7C00))));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(place),
        _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(7)),
                            _mm256_and_si256(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(0x38))),
            _mm256_and_si256(_mm256_srli_epi32(v, 10), _mm256_set1_epi32(0x1C0))));
}

// One step of the wide staircase: column k handles row row0 - k (modulo rows, in the strip
// before when that wraps). When masked, only the columns set in `active` (a bit per packed
// lane) have a pixel in this step. kBitExtract: each colour's cell and place are gathered by
// pext one pixel at a time, else by vector shifts for all pixels together.
template <bool kMasked, bool kBitExtract, class Lookup>
ORV_WIDE [[gnu::always_inline]] inline void
WideStep(WideColumns& c, WideOffsets& at, WideBlock<typename Lookup::AnswerType>& b, Lookup& lookup,
         int32_t row0, uint32_t active) {
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) int32_t offset[kWideStrip];
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(offset + 8 * g), at.v[g]);
    }
    // The shares from the left: each column's comes from the column before, the first
    // column's from the strip before.
    __m256i left = kMasked && !(active & 1)
                       ? zero
                       : _mm256_castsi128_si256(_mm_loadl_epi64(
                             reinterpret_cast<const __m128i*>(&b.rightCarry[row0])));
    // Per pixel, by packed lane: its colour with the shares added, or its cell and place in the
    // cell.
    alignas(32) uint32_t pixel[kWideStrip];
    alignas(32) uint32_t cell[kWideStrip];
    alignas(32) uint32_t place[kWideStrip];
    __m256i valueLo[kWideGroups];
    __m256i valueHi[kWideGroups];
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        const __m256i lo = _mm256_permute4x64_epi64(c.rightLo[g], 0x93);
        const __m256i hi = _mm256_permute4x64_epi64(c.rightHi[g], 0x93);
        const __m256i fromLeftLo = _mm256_blend_epi32(lo, left, 0x03);
        const __m256i fromLeftHi = _mm256_blend_epi32(hi, lo, 0x03);
        left = hi;
        const __m256i pixels =
            _mm256_and_si256(Load8<kMasked>(b.tBase, offset + 8 * g, active >> (8 * g)),
                             _mm256_set1_epi32(0xFFFFFF));
        // Each sum is clamped to 0..255 by the saturating pack to bytes, and widened again.
        const __m256i withLeft =
            _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(pixels, zero), fromLeftLo),
                                _mm256_add_epi16(_mm256_unpackhi_epi8(pixels, zero), fromLeftHi));
        const __m256i v =
            _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(withLeft, zero), c.upLo[g]),
                                _mm256_add_epi16(_mm256_unpackhi_epi8(withLeft, zero), c.upHi[g]));
        valueLo[g] = _mm256_unpacklo_epi8(v, zero);
        valueHi[g] = _mm256_unpackhi_epi8(v, zero);
        if constexpr (kBitExtract) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(pixel + 8 * g), v);
        } else {
            StoreCellsAndPlaces(v, cell + 8 * g, place + 8 * g);
        }
    }
    // The table reads, one pixel at a time; each mapped colour is stored as four bytes (the
    // fourth lands on the next pixel of the row, which a later step writes).
    uint32_t mapped[kWideStrip];
#pragma GCC unroll 32
    for (int32_t i = 0; i < kWideStrip; ++i) {
        if (kMasked && !(active >> i & 1)) {
            mapped[i] = 0;
            continue;
        }
        const uint32_t cellOf = kBitExtract ? _pext_u32(pixel[i], kCellBits) : cell[i];
        const uint32_t placeOf = kBitExtract ? _pext_u32(pixel[i], kPlaceBits) : place[i];
        int32_t start = b.cellStart[cellOf];
        if (start < 0) [[unlikely]] {
            start = lookup.Build(static_cast<int32_t>(cellOf));
        }
        mapped[i] = b.colours[b.answers[start + static_cast<int32_t>(placeOf)]];
        StoreWord(b.wBase + offset[i], mapped[i]);
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        const uint32_t* m = mapped + 8 * g;
        const __m256i colour = _mm256_setr_epi32(static_cast<int>(m[0]), static_cast<int>(m[1]),
                                                 static_cast<int>(m[2]), static_cast<int>(m[3]),
                                                 static_cast<int>(m[4]), static_cast<int>(m[5]),
                                                 static_cast<int>(m[6]), static_cast<int>(m[7]));
        const __m256i errorLo = _mm256_sub_epi16(valueLo[g], _mm256_unpacklo_epi8(colour, zero));
        const __m256i errorHi = _mm256_sub_epi16(valueHi[g], _mm256_unpackhi_epi8(colour, zero));
        WideShares(errorLo, c.rightLo[g], c.upLo[g]);
        WideShares(errorHi, c.rightHi[g], c.upHi[g]);
    }
    // The last column's share goes on to the next strip.
    if (!kMasked || (active >> (kWideStrip - 1) & 1)) {
        const int32_t lastRow = row0 - (kWideStrip - 1) + (row0 < kWideStrip - 1 ? b.rows : 0);
        const __m128i top = _mm256_extracti128_si256(c.rightHi[kWideGroups - 1], 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&b.rightCarry[lastRow]),
                         _mm_unpackhi_epi64(top, top));
    }
    // The first column walks up its rows while the others follow in the same cache lines;
    // fetch the lines the next strips need before they are reached.
    _mm_prefetch(reinterpret_cast<const char*>(b.tBase) + offset[0] + kWidePrefetchBytes,
                 _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(b.wBase) + offset[0] + kWidePrefetchBytes,
                 _MM_HINT_T0);
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        at.v[g] = _mm256_add_epi32(at.v[g], _mm256_set1_epi32(b.stride));
    }
}

} // namespace

template <bool kBitExtract, class Lookup>
ORV_WIDE void DiffuseWide(DiffusionState<Lookup>& state, int32_t xb, int32_t xa, int32_t strips,
                          int32_t y0, int32_t rows) {
    WideBlock<typename Lookup::AnswerType> block{state.tData + y0 * state.tStride,
                                                 state.wData + y0 * state.wStride,
                                                 static_cast<int32_t>(state.tStride),
                                                 rows,
                                                 state.rightCarry.data() + y0,
                                                 state.tables.cellStart,
                                                 state.tables.answers,
                                                 state.tables.colours};
    uint64_t* const upCarry = state.upCarry.data() + (xa - xb);
    Lookup& lookup = state.lookup;
    // Per group: the column of each packed lane and of each pixel's 64 bits.
    __m256i packedColumn[kWideGroups];
    __m256i pixelColumnLo[kWideGroups];
    __m256i pixelColumnHi[kWideGroups];
    WideColumns c;
    WideOffsets at;
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        packedColumn[g] = _mm256_add_epi32(
            _mm256_set1_epi32(8 * g),
            _mm256_setr_epi32(kPackedOrder[0], kPackedOrder[1], kPackedOrder[2], kPackedOrder[3],
                              kPackedOrder[4], kPackedOrder[5], kPackedOrder[6], kPackedOrder[7]));
        pixelColumnLo[g] = _mm256_setr_epi64x(8 * g, 8 * g + 1, 8 * g + 2, 8 * g + 3);
        pixelColumnHi[g] = _mm256_setr_epi64x(8 * g + 4, 8 * g + 5, 8 * g + 6, 8 * g + 7);
        c.upLo[g] = c.upHi[g] = c.rightLo[g] = c.rightHi[g] = at.v[g] = _mm256_setzero_si256();
    }
    constexpr uint32_t kAll = ~0u >> (32 - kWideStrip);
    for (int32_t j = 0; j <= strips; ++j) {
        const bool starts = j < strips; // strip j exists
        const bool ends = j > 0;        // strip j - 1 exists
        // In step m, column m leaves strip j - 1 for strip j: columns up to m work in strip j,
        // the others finish strip j - 1.
        for (int32_t m = 0; m < kWideStrip; ++m) {
            alignas(32) uint64_t ups[kWideStrip];
#pragma GCC unroll 4
            for (int32_t g = 0; g < kWideGroups; ++g) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(ups + 8 * g), c.upLo[g]);
                _mm256_store_si256(reinterpret_cast<__m256i*>(ups + 8 * g + 4), c.upHi[g]);
            }
            if (ends) {
                upCarry[(j - 1) * kWideStrip + m] = ups[m];
            }
            if (starts) {
                const __m256i up =
                    _mm256_set1_epi64x(static_cast<long long>(upCarry[j * kWideStrip + m]));
                const __m256i column = _mm256_set1_epi64x(m);
                const __m256i offset = _mm256_set1_epi32(3 * (xa + j * kWideStrip + m));
#pragma GCC unroll 4
                for (int32_t g = 0; g < kWideGroups; ++g) {
                    at.v[g] = _mm256_blendv_epi8(
                        at.v[g], offset, _mm256_cmpeq_epi32(packedColumn[g], _mm256_set1_epi32(m)));
                    c.upLo[g] = _mm256_blendv_epi8(c.upLo[g], up,
                                                   _mm256_cmpeq_epi64(pixelColumnLo[g], column));
                    c.upHi[g] = _mm256_blendv_epi8(c.upHi[g], up,
                                                   _mm256_cmpeq_epi64(pixelColumnHi[g], column));
                }
            }
            if (starts && ends) {
                WideStep<false, kBitExtract>(c, at, block, lookup, m, kAll);
                continue;
            }
            // The columns with a pixel in this step, by packed lane.
            uint32_t active = 0;
#pragma GCC unroll 4
            for (int32_t g = 0; g < kWideGroups; ++g) {
                const __m256i inNew = _mm256_cmpgt_epi32(_mm256_set1_epi32(m + 1), packedColumn[g]);
                const auto newBits =
                    static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(inNew)));
                active |= (starts ? newBits : ~newBits & 0xFFu) << (8 * g);
            }
            if (active != 0) {
                WideStep<true, kBitExtract>(c, at, block, lookup, m, active);
            }
        }
        for (int32_t m = kWideStrip; m < rows && starts; ++m) {
            WideStep<false, kBitExtract>(c, at, block, lookup, m, kAll);
        }
    }
}

template void DiffuseWide<false>(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t, int32_t,
                                 int32_t, int32_t);
template void DiffuseWide<true>(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t, int32_t,
                                int32_t, int32_t);
template void DiffuseWide<false>(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t, int32_t,
                                 int32_t, int32_t);
template void DiffuseWide<true>(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t, int32_t,
                                int32_t, int32_t);

} // namespace orv::imaging::detail

#endif
