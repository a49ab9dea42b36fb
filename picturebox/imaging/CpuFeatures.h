#pragma once
// What the processor offers the pixel kernels beyond the baseline. The x86 vector paths are
// compiled only where the compiler targets x86-64 (ORV_X86_VECTOR), and not when the build
// turns them off (ORV_VECTOR_PATHS=OFF defines ORV_NO_X86_VECTOR); elsewhere every answer below
// is false and the portable code runs, with the same bytes.

#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__) && !defined(ORV_NO_X86_VECTOR)
#define ORV_X86_VECTOR 1
#else
#define ORV_X86_VECTOR 0
#endif

// Marks a hot pixel loop to be compiled twice, for the baseline processor and for AVX2, with
// the better one chosen when the program loads. The loops are plain C++ that the compiler
// vectorises; the AVX2 build handles 3-byte pixels (which need byte shuffles) and twice the
// lanes. Only where the toolchain supports it (GCC on x86-64); elsewhere the plain build.
#if ORV_X86_VECTOR && !defined(__clang__)
#define ORV_PIXEL_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORV_PIXEL_LOOP_CLONES
#endif

namespace orv::imaging::cpu {

bool HasSsse3();
bool HasAvx2AndBmi2();
// Whether BMI2's pext is one quick instruction here: on Intel processors, and on AMD ones from
// family 19h (Zen 3) on. Earlier AMD processors run it in microcode, many times slower than the
// shifts it replaces, and processors of other makers are not assumed to be quick. Asked once.
bool BitExtractIsQuick();

} // namespace orv::imaging::cpu
