#pragma once
// The "--version" switch that every program answers before it needs a window or a display.

namespace orv {

// True when "--version" is the only argument; "PROGRAM VERSION" has then been written to
// standard output and the program ends with status 0.
bool AnswerVersionOption(int argc, const char* const* argv, const char* programName);

} // namespace orv
