#pragma once
// The texts of a run-time error for message boxes and error properties.

#include "common/core/OrvError.h"

#include <QString>

namespace orv {

inline QString DescriptionOf(const OrvError& error) {
    return QString::fromStdString(error.Description());
}

inline QString SourceOf(const OrvError& error) {
    return QString::fromStdString(error.Source());
}

} // namespace orv
