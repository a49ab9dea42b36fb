#include "picturebox/sandbox/TestHooks.h"

#include "picturebox/sandbox/DecoderProtocol.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace orv::sandbox {

void RunTestHook(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    const std::string_view prefix(kTestHookPrefix);
    if (!content.starts_with(prefix)) {
        return;
    }
    const std::string_view hook = content.substr(prefix.size());
    if (hook.starts_with("abort")) {
        std::abort();
    }
    if (hook.starts_with("loop")) {
        volatile uint64_t spin = 0;
        for (;;) {
            spin = spin + 1;
        }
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
