#pragma once
// Turns a row of 16-bit kernel sums into bytes by an exact division by a positive weight:
// out = min(255, ((max(s, 0) x mul) >> 16) >> shift), where mul and shift were chosen so that
// this equals the truncated quotient for every sum the kernel can produce. Negative sums give 0
// (their truncated quotient clamps to 0 as well). The SSE2 form does eight sums at once, the
// AVX2 form sixteen; the plain loop is the reference and the form for other processors.

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace orv::imaging {

inline void DivideRowPlain(const int16_t* sums, uint8_t* out, int32_t n, uint16_t mul,
                           int32_t shift, int32_t start = 0) {
    for (int32_t i = start; i < n; ++i) {
        const auto u = static_cast<uint32_t>(std::max<int16_t>(sums[i], 0));
        const auto high = static_cast<uint16_t>((u * mul) >> 16);
        out[i] = static_cast<uint8_t>(std::min<uint32_t>(high >> shift, 255));
    }
}

#if defined(__SSE2__)
inline void DivideRowSse2(const int16_t* sums, uint8_t* out, int32_t n, uint16_t mul,
                          int32_t shift) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(static_cast<int16_t>(mul));
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        a = _mm_srl_epi16(_mm_mulhi_epu16(_mm_max_epi16(a, zero), m), count);
        b = _mm_srl_epi16(_mm_mulhi_epu16(_mm_max_epi16(b, zero), m), count);
        // Quotients are non-negative, so the saturating pack is the clamp to 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    DivideRowPlain(sums, out, n, mul, shift, i);
}

// The same with AVX2, thirty-two sums at a time.
[[gnu::target("avx2")]] inline void DivideRowAvx2(const int16_t* sums, uint8_t* out, int32_t n,
                                                  uint16_t mul, int32_t shift) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_set1_epi16(static_cast<int16_t>(mul));
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16));
        a = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_max_epi16(a, zero), m), count);
        b = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_max_epi16(b, zero), m), count);
        // The pack works per 128-bit half; the permute puts the halves back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    }
    DivideRowPlain(sums, out, n, mul, shift, i);
}
#endif

// The widest form the processor runs.
inline void DivideRow(const int16_t* sums, uint8_t* out, int32_t n, uint16_t mul, int32_t shift) {
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        DivideRowAvx2(sums, out, n, mul, shift);
    } else {
        DivideRowSse2(sums, out, n, mul, shift);
    }
#else
    DivideRowPlain(sums, out, n, mul, shift);
#endif
}

} // namespace orv::imaging
