/*
 * Runs outside programs as child processes and compares two decoded pictures. RunTool forks,
 * points the child's output at /dev/null, executes the program, and reports success only when the
 * child exits normally with status 0. Psnr and SamePixels both require equal, non-empty sizes.
 * Psnr measures how close two pictures are, while SamePixels requires identical bytes.
 */
#include "tests/support/ExternalTools.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::fixtures {

// The argv pointers point into the strings of arguments, so that vector must stay alive until
// execvp has run. The closing nullptr is the terminator execvp requires, and argv[0] is the
// program name it looks up on PATH.
bool RunTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. The 127 exit status makes the parent's status check
        // report false.
        _exit(127);
    }
    int status = 0;
    // A wait interrupted by a signal is retried, and any other error counts as failure.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Psnr(const format::PixelBuffer& a, const format::PixelBuffer& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) {
        return 0;
    }
    double sum = 0;
    for (int32_t y = 0; y < a.Height(); ++y) {
        // Four bytes per pixel. Byte 3 of each pixel is skipped, so only three bytes per pixel
        // count, matching the 3 * Width * Height divisor below.
        for (int32_t x = 0; x < a.Width() * 4; ++x) {
            if (x % 4 != 3) {
                const double d = a.Row(y)[x] - b.Row(y)[x];
                sum += d * d;
            }
        }
    }
    const double mse = sum / (3.0 * a.Width() * a.Height());
    // Identical pictures would take the log of infinity, so they get the fixed 1000 instead. For
    // example, an mse of 1 gives 10 * log10(65025), about 48.1 dB.
    return mse == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 / mse);
}

bool SamePixels(const format::PixelBuffer& a, const format::PixelBuffer& b) {
    // Compares ByteCount of a; equal width and height are what make b's buffer the same length.
    return a.Width() == b.Width() && a.Height() == b.Height() && !a.Empty() &&
           std::memcmp(a.Data(), b.Data(), a.ByteCount()) == 0;
}

} // namespace orv::fixtures
