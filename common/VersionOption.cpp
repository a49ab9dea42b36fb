/*
 * Answers a lone "--version" argument by printing the program name and version, flushing standard
 * output at once.
 */
#include "common/VersionOption.h"

#include "common/AppLayout.h"

#include <cstdio>
#include <cstring>

namespace orv {

bool AnswerVersionOption(int argc, const char* const* argv, const char* programName) {
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0) {
        return false;
    }
    std::printf("%s %s\n", programName, ProgramVersion().toLatin1().constData());
    std::fflush(stdout);
    return true;
}

} // namespace orv
