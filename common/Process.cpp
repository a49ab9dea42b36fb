#include "common/Process.h"

#include "common/Paths.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace orv {

int32_t RunAndWait(const QString& Program, const QStringList& Arguments) {
    QList<QByteArray> encoded;
    encoded.reserve(Arguments.size() + 1);
    encoded << PathToLocalName(Program);
    for (const QString& argument : Arguments) {
        encoded << PathToLocalName(argument);
    }
    // A NUL inside an argument would silently cut it to a different text.
    for (const QByteArray& text : encoded) {
        if (text.contains('\0')) {
            return kRunNotStarted;
        }
    }
    if (encoded.first().isEmpty()) {
        return kRunNotStarted;
    }
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& text : encoded) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp reports a program that cannot be executed as an error of the call itself.
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return kRunNotStarted;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return kRunNotStarted;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kRunNotStarted;
}

} // namespace orv
