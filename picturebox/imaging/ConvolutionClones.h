#pragma once
// Marks a hot pixel loop to be compiled twice, for the baseline processor and for AVX2, with
// the better one chosen when the program loads. The loops are plain C++ that the compiler
// vectorises; the AVX2 build handles 3-byte pixels (which need byte shuffles) and twice the
// lanes. Only where the toolchain supports it (GCC on x86-64); elsewhere the plain build.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORV_PIXEL_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORV_PIXEL_LOOP_CLONES
#endif
