#pragma once
// Starting another program and waiting for it. The program and its arguments are handed to the
// system as an argument vector, so no shell ever re-parses a path or an argument.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

// Exit code of a program that could not be started (missing, not executable) or that did not
// end normally (killed by a signal).
inline constexpr int32_t kRunNotStarted = -1;

// Starts Program with Arguments, the caller's environment and working folder, and blocks
// without time-out until it ends. A Program without "/" is searched in PATH. Returns its exit
// code; a program that cannot be started returns kRunNotStarted at once.
int32_t RunAndWait(const QString& Program, const QStringList& Arguments);

} // namespace orv
