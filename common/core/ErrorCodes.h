#pragma once
// The run-time error numbers that several components share, and their standard texts. A
// component's own numbers live in its own header and take a shared number by name where they
// mean the same condition.

#include <cstdint>

namespace orv {

inline constexpr int32_t kErrInvalidProcedureCall = 5;
inline constexpr int32_t kErrOverflow = 6;
inline constexpr int32_t kErrOutOfMemory = 7;
inline constexpr int32_t kErrSubscriptOutOfRange = 9;
inline constexpr int32_t kErrFileNotFound = 53;
inline constexpr int32_t kErrPathFileAccess = 75;
inline constexpr int32_t kErrObjectNotSet = 91;
inline constexpr int32_t kErrPropertyReadOnly = 383;
// An object cannot be made (its library is gone or unusable).
inline constexpr int32_t kErrCannotCreateObject = 429;
inline constexpr int32_t kErrMemberNotFound = 438;
// A plug-in member let an exception escape.
inline constexpr int32_t kErrPluginFailed = 440;
inline constexpr int32_t kErrArgumentNotOptional = 449;
inline constexpr int32_t kErrInvalidPicture = 481;

// The standard text of a shared number; a number without one gets the generic text.
constexpr const char* ErrorText(int32_t number) {
    switch (number) {
    case kErrOverflow:
        return "Overflow";
    case kErrOutOfMemory:
        return "Out of memory";
    case kErrSubscriptOutOfRange:
        return "Subscript out of range";
    case kErrObjectNotSet:
        return "Object variable or With block variable not set";
    case kErrPropertyReadOnly:
        return "Property is read-only";
    case kErrMemberNotFound:
        return "Object doesn't support this property or method";
    case kErrArgumentNotOptional:
        return "Argument not optional";
    case kErrInvalidPicture:
        return "Invalid picture";
    default:
        return "Application-defined or object-defined error";
    }
}

} // namespace orv
