#pragma once
// The one rounding rule of the system: a real number becomes an integer by rounding to the
// nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Header-only and free of
// toolkit types so that the pixel kernels can use it in their inner loops.

#include "common/core/OrvError.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orv {

// Rounds halves to even. Relies on the default floating-point environment (round to nearest,
// ties to even), which no code of this project changes.
inline double RoundHalfEven(double v) {
    return std::nearbyint(v);
}
inline float RoundHalfEven(float v) {
    return std::nearbyintf(v);
}

// Unchecked conversions for hot paths whose values are known to fit the result type.
inline int32_t RoundToInt(double v) {
    return static_cast<int32_t>(std::lrint(v));
}
inline int32_t RoundToInt(float v) {
    return static_cast<int32_t>(std::lrintf(v));
}

// Checked conversions to a Long (32 bits) or an Integer (16 bits): a value that does not fit,
// or is not a number, raises run-time error 6 "Overflow".
inline int32_t CLng(double v) {
    const double r = RoundHalfEven(v);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
        throw OrvError(kErrOverflow, ErrorText(kErrOverflow));
    }
    return static_cast<int32_t>(r);
}

inline int16_t CInt(double v) {
    const double r = RoundHalfEven(v);
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max())) {
        throw OrvError(kErrOverflow, ErrorText(kErrOverflow));
    }
    return static_cast<int16_t>(r);
}

} // namespace orv
