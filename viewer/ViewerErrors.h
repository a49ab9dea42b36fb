#pragma once
// The viewer's own error numbers and texts, beyond those of the control and the shared ones.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv::viewer {

// The error of a cancelled file dialog. The control never reports it from a load: its dialogs
// answer a cancel with an empty name. The load message still leaves it out, so that a cancel
// can never show as a failure.
inline constexpr int32_t kErrDialogCancelled = 32755;

// The standard text of a viewer error number; the shared text for any other number.
constexpr const char* ViewerErrorText(int32_t code) {
    return code == kErrPluginFailed ? "The plug-in failed" : ErrorText(code);
}

} // namespace orv::viewer
