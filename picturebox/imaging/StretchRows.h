#pragma once
// Row functions of the bilinear vertical pass, shared by the kernels and their tests: a plain
// scalar version and an SSE2 version that computes the same bytes.
//
// Input rows hold the horizontal pass's sums as 16-bit fixed point (8 fraction bits), four lanes
// a pixel; the two weights are 15-bit fractions summing to 32768. Each product keeps its high
// 16 bits, so the sum is the interpolated value with 7 fraction bits, rounded at the end.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::imaging::detail {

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
