#pragma once
// The error numbers of the print dialog and their texts: printing cannot work in this process,
// or the list names no existing file.

#include "common/core/ErrorCodes.h"

#include <cstdint>

namespace orv::printing {

inline constexpr int32_t kErrPrintingUnavailable = kErrCannotCreateObject;
inline constexpr int32_t kErrNothingToPrint = kErrFileNotFound;

// The standard text of a print error number; the shared text for any other number.
constexpr const char* PrintErrorText(int32_t code) {
    switch (code) {
    case kErrPrintingUnavailable:
        return "Printing is not available: the print dialog needs a graphical session.";
    case kErrNothingToPrint:
        return "There is no picture file to print.";
    default:
        return ErrorText(code);
    }
}

} // namespace orv::printing
