#pragma once
// The scroll bar's own error number and its text; push arithmetic outside the 32-bit range
// raises the shared overflow error.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv {

inline constexpr int32_t kErrInvalidValue = 800;

// The standard text of a scroll bar error number; the shared text for any other number.
constexpr const char* ScrollBarErrorText(int32_t code) {
    return code == kErrInvalidValue ? "Invalid value!" : ErrorText(code);
}

} // namespace orv
