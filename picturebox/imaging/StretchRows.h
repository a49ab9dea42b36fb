#pragma once
// Row functions of the bilinear kernel (both axes interpolated), shared by the kernels and
// their tests: each has a plain scalar version and an SSE2 version that computes the same
// bytes.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::imaging::detail {

// Horizontal pass: destination pixel j interpolates the source pixels at byte offsets
// offset0[j] and offset1[j] of the row with the 12-bit weights packed in weightPairs[j]
// (first weight in the low half, the two summing to 4096). Out: four 16-bit lanes a pixel,
// blue, green, red and an opaque 0xFF, with 8 fraction bits (the 20-bit sums rounded).
inline constexpr uint32_t kHorizontalRound = 8;

template <PixelLayout L>
void FilterRowBilinearScalar(const uint8_t* srcRow, const int32_t* offset0, const int32_t* offset1,
                             const uint32_t* weightPairs, int32_t n, uint16_t* out) {
    for (int32_t j = 0; j < n; ++j, out += 4) {
        const uint8_t* p0 = srcRow + offset0[j];
        const uint8_t* p1 = srcRow + offset1[j];
        const uint32_t w0 = weightPairs[j] & 0xFFFF;
        const uint32_t w1 = weightPairs[j] >> 16;
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<uint16_t>((w0 * p0[c] + w1 * p1[c] + kHorizontalRound) >> 4);
        }
        out[3] = static_cast<uint16_t>(((w0 + w1) * 255 + kHorizontalRound) >> 4);
    }
}

template <PixelLayout L>
void FilterRowBilinear(const uint8_t* srcRow, const int32_t* offset0, const int32_t* offset1,
                       const uint32_t* weightPairs, int32_t n, uint16_t* out) {
    int32_t j = 0;
#if defined(__SSE2__)
    if constexpr (L == PixelLayout::Bgrx32) {
        // Two pixels a step: the bytes of both taps interleaved as 16-bit pairs and multiplied
        // with the weight pairs by pmaddwd (exact 32-bit sums), then rounded, shifted and packed
        // back to 16 bits (offset by 32768 around the signed pack).
        // The fourth byte of both taps of both pixels (bytes 6, 7, 14 and 15) as 0xFF.
        const __m128i opaque = _mm_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi32(static_cast<int>(kHorizontalRound));
        const __m128i bias32 = _mm_set1_epi32(32768);
        const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
        const auto load = [&](int32_t offset) {
            return _mm_cvtsi32_si128(static_cast<int>(LoadWord(srcRow + offset)));
        };
        for (; j + 2 <= n; j += 2) {
            const __m128i a = _mm_unpacklo_epi8(load(offset0[j]), load(offset1[j]));
            const __m128i b = _mm_unpacklo_epi8(load(offset0[j + 1]), load(offset1[j + 1]));
            const __m128i both = _mm_or_si128(_mm_unpacklo_epi64(a, b), opaque);
            const __m128i wa = _mm_set1_epi32(static_cast<int>(weightPairs[j]));
            const __m128i wb = _mm_set1_epi32(static_cast<int>(weightPairs[j + 1]));
            const __m128i sa = _mm_madd_epi16(_mm_unpacklo_epi8(both, zero), wa);
            const __m128i sb = _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), wb);
            const __m128i ha = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sa, round), 4), bias32);
            const __m128i hb = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sb, round), 4), bias32);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j),
                             _mm_xor_si128(_mm_packs_epi32(ha, hb), bias16));
        }
    }
#endif
    FilterRowBilinearScalar<L>(srcRow, offset0 + j, offset1 + j, weightPairs + j, n - j,
                               out + 4 * j);
}

// Horizontal pass of area averaging with the same number of taps for every destination pixel:
// pixel j sums `taps` consecutive source pixels from byte offset offset[j] with 16-bit weights
// packed two to a word, (taps + 1) / 2 words a pixel (an odd last word has a zero high half).
// Out: four exact 32-bit sums a pixel, the fourth lane set to `opaque`.
template <PixelLayout L>
void FilterRowAreaScalar(const uint8_t* srcRow, const int32_t* offset, int32_t taps,
                         const uint32_t* weightPairs, int32_t n, uint32_t opaque, uint32_t* out) {
    constexpr int32_t bpp = kBytesPerPixel<L>;
    const int32_t words = (taps + 1) / 2;
    for (int32_t j = 0; j < n; ++j, out += 4) {
        const uint8_t* p = srcRow + offset[j];
        const uint32_t* w = weightPairs + static_cast<ptrdiff_t>(j) * words;
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t k = 0; k < taps; ++k, p += bpp) {
            const uint32_t wk = (k % 2 == 0) ? (w[k / 2] & 0xFFFF) : (w[k / 2] >> 16);
            for (int c = 0; c < 3; ++c) {
                sum[c] += wk * p[c];
            }
        }
        out[0] = sum[0];
        out[1] = sum[1];
        out[2] = sum[2];
        out[3] = opaque;
    }
}

template <PixelLayout L>
void FilterRowArea(const uint8_t* srcRow, const int32_t* offset, int32_t taps,
                   const uint32_t* weightPairs, int32_t n, uint32_t opaque, uint32_t* out) {
#if defined(__SSE2__)
    if constexpr (L == PixelLayout::Bgrx32) {
        // Two adjacent pixels a step: their bytes interleaved channel by channel as 16-bit
        // pairs and multiplied with the weight pair by pmaddwd (exact 32-bit sums, weights
        // below 2^15); an odd last pixel is loaded alone.
        const int32_t words = (taps + 1) / 2;
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaMask = _mm_set_epi32(-1, 0, 0, 0);
        const __m128i alpha = _mm_set_epi32(static_cast<int>(opaque), 0, 0, 0);
        for (int32_t j = 0; j < n; ++j) {
            const uint8_t* p = srcRow + offset[j];
            const uint32_t* w = weightPairs + static_cast<ptrdiff_t>(j) * words;
            __m128i sum = zero;
            int32_t k = 0;
            for (; k + 2 <= taps; k += 2, p += 8) {
                const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                const __m128i pairs =
                    _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
                sum = _mm_add_epi32(
                    sum, _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>(w[k / 2]))));
            }
            if (k < taps) {
                const __m128i single = _mm_unpacklo_epi16(
                    _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(LoadWord(p))), zero),
                    zero);
                sum = _mm_add_epi32(
                    sum, _mm_madd_epi16(single, _mm_set1_epi32(static_cast<int>(w[k / 2]))));
            }
            sum = _mm_or_si128(_mm_andnot_si128(alphaMask, sum), alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), sum);
        }
        return;
    }
#endif
    FilterRowAreaScalar<L>(srcRow, offset, taps, weightPairs, n, opaque, out);
}

// Vertical pass: input rows hold the horizontal sums (8 fraction bits, four lanes a pixel);
// the two weights are 15-bit fractions summing to 32768. Each product keeps its high 16 bits,
// so the sum is the interpolated value with 7 fraction bits, rounded at the end.
inline constexpr int32_t kVerticalWeightOne = 32768;

inline void CombineBilinearRowScalar(const uint16_t* a, const uint16_t* b, uint16_t wa, uint16_t wb,
                                     int32_t lanes, uint8_t* out) {
    for (int32_t i = 0; i < lanes; ++i) {
        const uint32_t hi = ((uint32_t{a[i]} * wa) >> 16) + ((uint32_t{b[i]} * wb) >> 16);
        out[i] = static_cast<uint8_t>((hi + 64) >> 7);
    }
}

inline void CombineBilinearRow(const uint16_t* a, const uint16_t* b, uint16_t wa, uint16_t wb,
                               int32_t lanes, uint8_t* out) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(wa));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(wb));
    const __m128i round = _mm_set1_epi16(64);
    for (; i + 16 <= lanes; i += 16) {
        const auto* pa = reinterpret_cast<const __m128i*>(a + i);
        const auto* pb = reinterpret_cast<const __m128i*>(b + i);
        const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_loadu_si128(pa), va),
                                         _mm_mulhi_epu16(_mm_loadu_si128(pb), vb));
        const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_loadu_si128(pa + 1), va),
                                         _mm_mulhi_epu16(_mm_loadu_si128(pb + 1), vb));
        const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(lo, round), 7),
                                                _mm_srli_epi16(_mm_add_epi16(hi, round), 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    CombineBilinearRowScalar(a + i, b + i, wa, wb, lanes - i, out + i);
}

} // namespace orv::imaging::detail
