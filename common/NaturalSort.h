#pragma once
// The order in which the programs list the files of a folder: letter case ignored, runs of
// digits compared by value (img2 before img10).

#include <QString>

namespace orv {

// True when a sorts before b.
bool NaturalNameLess(const QString& a, const QString& b);

} // namespace orv
