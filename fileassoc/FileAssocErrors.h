#pragma once
// The file-association classes' own error number and its text; a missing object and a bad index
// raise the shared errors.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv {

inline constexpr int32_t kErrDuplicateExtension = 9000;

// The standard text of a file-association error number; the shared text for any other number.
constexpr const char* FileAssocErrorText(int32_t code) {
    return code == kErrDuplicateExtension ? "Dublicate Extensions not allowed" : ErrorText(code);
}

} // namespace orv
