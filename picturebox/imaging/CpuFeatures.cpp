/*
 * Answers each question from the processor itself on x86-64 vector builds, asking vendor and
 * family only once; every other build answers false.
 */
#include "picturebox/imaging/CpuFeatures.h"

#if ORV_X86_VECTOR
#include <cpuid.h>
#endif

namespace orv::imaging::cpu {

#if ORV_X86_VECTOR

bool HasSsse3() {
    return __builtin_cpu_supports("ssse3");
}

bool HasAvx2AndBmi2() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}

namespace {

bool AskBitExtractIsQuick() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    // Any processor whose vendor is neither Intel nor AMD falls through to false.
    if (ebx == signature_INTEL_ebx) {
        return true;
    }
    if (ebx != signature_AMD_ebx || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    // The displayed family is base plus extended family, e.g. base 0xF plus extended 0xA gives
    // 0x19.
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    return family >= 0x19;
}

} // namespace

bool BitExtractIsQuick() {
    // A function-local static is initialised once, even with concurrent first callers.
    static const bool quick = AskBitExtractIsQuick();
    return quick;
}

#else

bool HasSsse3() {
    return false;
}

bool HasAvx2AndBmi2() {
    return false;
}

bool BitExtractIsQuick() {
    return false;
}

#endif

} // namespace orv::imaging::cpu
