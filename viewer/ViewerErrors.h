#pragma once
// The viewer's own error numbers and texts, beyond those of the control and the shared ones.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv::viewer {

// The standard text of a viewer error number; the shared text for any other number.
constexpr const char* ViewerErrorText(int32_t code) {
    return code == kErrPluginFailed ? "The plug-in failed" : ErrorText(code);
}

} // namespace orv::viewer
