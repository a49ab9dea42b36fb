#pragma once
// The error numbers of a failed decode, their standard texts and the message-box styles
// (LastErrorFlag) that go with them. A decode's message adds what it found to the standard text
// (the format, the extension or the decoder's reason).

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv::modFreeImage {

inline constexpr int32_t kErrFormatNotSupported = 101;
inline constexpr int32_t kErrConvertBitmap = 170;
inline constexpr int32_t kErrUnknown = 500;
inline constexpr int32_t kFlagWarning = 48;
inline constexpr int32_t kFlagCritical = 16;

// The standard text of a decode error number; the shared text for any other number.
constexpr const char* DecodeErrorText(int32_t code) {
    switch (code) {
    case kErrFormatNotSupported:
        return "File format not supported";
    case kErrConvertBitmap:
        return "Unable to convert bitmap to DIP section";
    case kErrUnknown:
        return "Unknown error (FreeImage DLL meight be missing?)";
    default:
        return ErrorText(code);
    }
}

} // namespace orv::modFreeImage
