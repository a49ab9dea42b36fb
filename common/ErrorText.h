#pragma once
// The texts of a run-time error for message boxes and error properties.

#include "common/core/OrvError.h"

#include <QString>
#include <cstdint>

namespace orv {

inline QString DescriptionOf(const OrvError& error) {
    return QString::fromStdString(error.Description());
}

inline QString SourceOf(const OrvError& error) {
    return QString::fromStdString(error.Source());
}

// An error as message boxes show it: its description, then "Code " and its number on a line of
// its own.
inline QString WithCode(const QString& description, int32_t code) {
    return description + QStringLiteral("\r\nCode ") + QString::number(code);
}

// The message of a picture that could not be loaded or saved (action "load" or "save"): the
// failure, the error with its code, and what may be wrong with the file.
inline QString PictureFailureMessage(const QString& action, const QString& description,
                                     int32_t code) {
    return QStringLiteral("Unable to ") + action + QStringLiteral(" picture.\r\n") +
           WithCode(description, code) +
           QStringLiteral("\r\n\r\nFile may be corrupted ,have incorrect extension, be very "
                          "large etc.");
}

} // namespace orv
