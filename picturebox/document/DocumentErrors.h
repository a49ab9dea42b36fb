#pragma once
// The error numbers of the picture document and the control beyond those of a decode
// (format/DecodeErrors.h), with their standard texts: saving, the system picture loader and
// the palette file.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv {

inline constexpr int32_t kErrUnableToLoadPalette = 101;
inline constexpr int32_t kErrNoPicture = 400;
inline constexpr int32_t kErrSaveFailed = 900;
inline constexpr int32_t kErrReadOnlyFile = kErrPathFileAccess;
// The reason a save gives when the disk or the quota is full.
inline constexpr const char* kTextDiskFull = "Disk full";

// The standard text of a document error number; the shared text for any other number.
constexpr const char* DocumentErrorText(int32_t code) {
    switch (code) {
    case kErrNoPicture:
        return "There is no picture to save";
    case kErrSaveFailed:
        return "Unable to save picture, unknown error";
    case kErrReadOnlyFile:
        return "File is Read Only";
    case kErrFileNotFound:
        return "File not found";
    default:
        return ErrorText(code);
    }
}

} // namespace orv
