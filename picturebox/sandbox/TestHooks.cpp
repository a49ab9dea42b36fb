#include "picturebox/sandbox/TestHooks.h"

#include "picturebox/sandbox/DecoderProtocol.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace orv::sandbox {

namespace {
// Set by the poison hook: state that would spoil every later picture of the same process.
bool g_poisoned = false;
} // namespace

void RunTestHook(const uint8_t* data, size_t size) {
    if (g_poisoned) {
        std::abort();
    }
    const std::string_view content(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    const std::string_view prefix(kTestHookPrefix);
    if (!content.starts_with(prefix)) {
        return;
    }
    const std::string_view hook = content.substr(prefix.size());
    if (hook.starts_with("poison")) {
        g_poisoned = true;
        return;
    }
    if (hook.starts_with("share")) {
        // A memory file far beyond the memory limit must be refused; one that is not shows
        // as a crash.
        const int fd = memfd_create("orv-test", MFD_CLOEXEC);
        if (fd >= 0 && ftruncate(fd, off_t{3} << 30) == 0) {
            std::abort();
        }
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    if (hook.starts_with("abort")) {
        std::abort();
    }
    if (hook.starts_with("loop")) {
        volatile uint64_t spin = 0;
        for (;;) {
            spin = spin + 1;
        }
    }
    if (hook.starts_with("output")) {
        // A megabyte to standard error, whatever becomes of it, then decoding goes on.
        const std::string line(1023, 'x');
        for (int i = 0; i < 1024; ++i) {
            if (write(STDERR_FILENO, (line + "\n").data(), line.size() + 1) < 0) {
                continue;
            }
        }
        return;
    }
    if (hook.starts_with("allocate")) {
        // One byte a block is written, so that the blocks are real, but the address-space
        // limit is met without waiting for the pages of all of them.
        constexpr size_t kBlock = size_t{64} << 20;
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        for (;;) {
            blocks.emplace_back(new uint8_t[kBlock]);
            *static_cast<volatile uint8_t*>(blocks.back().get()) = 0xA5;
        }
    }
}

} // namespace orv::sandbox
