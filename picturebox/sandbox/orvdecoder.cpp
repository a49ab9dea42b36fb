// orvdecoder: the viewer's decoder process. It confines itself, then decodes one picture per
// request from a descriptor the viewer opened, converting straight into a shared memory file
// that it hands back. It ends when the viewer closes the channel. Usage (by the viewer only):
// orvdecoder [--memory-limit=BYTES], with the channel as descriptor 3.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/Confinement.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/DecoderServer.h"
#include "picturebox/sandbox/SharedPixels.h"
#include "picturebox/sandbox/TestHooks.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

namespace {

using namespace orv;

// A process decodes one picture, so its codecs would run for the first time on the viewer's
// time. Decoding a tiny PNG and JPEG while the process gets ready takes that first-use cost
// (symbol binding, first page faults, the codecs' own set-up) ahead of the request.
void WarmUp() {
    for (const FREE_IMAGE_FORMAT fif : {FIF_PNG, FIF_JPEG}) {
        FIBITMAP* dib = FreeImage_Allocate(16, 16, 24);
        FIMEMORY* memory = FreeImage_OpenMemory();
        BYTE* data = nullptr;
        DWORD size = 0;
        if (dib != nullptr && memory != nullptr && FreeImage_SaveToMemory(fif, dib, memory, 0) &&
            FreeImage_AcquireMemory(memory, &data, &size)) {
            modFreeImage::DecodeMemory(data, size, {}, {});
        }
        FreeImage_CloseMemory(memory);
        FreeImage_Unload(dib);
    }
}

uint64_t MemoryLimitArgument(int argc, char** argv) {
    constexpr std::string_view kOption = "--memory-limit=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(kOption)) {
            return std::strtoull(argv[i] + kOption.size(), nullptr, 10);
        }
    }
    return 0;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The leak check stops the process's threads through ptrace, which the confinement forbids; it
// would only report its own failure. Leaks of the decoding code show in the in-process tests.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
    const char* hooks = std::getenv(sandbox::kTestHooksVariable);
    const bool hooksEnabled = hooks != nullptr && std::string_view(hooks) == "1";
    // FreeImage and its codecs are initialised before the confinement closes the file system.
    const modFreeImage::Session session;
    format::PrepareQtReaders();
    WarmUp();
    format::PixelBuffer::SetAllocationSource(&sandbox::kSharedPixelMemory);
    const sandbox::Hello hello = sandbox::ConfineDecoder(MemoryLimitArgument(argc, argv));
    if (!sandbox::SendMessage(sandbox::kChannelFd, &hello, sizeof(hello))) {
        return 1;
    }
    std::vector<uint8_t> message;
    for (;;) {
        std::vector<int> fds;
        if (!sandbox::ReceiveMessage(sandbox::kChannelFd, message, sandbox::kMaxMessage, fds, -1)) {
            return 0;
        }
        bool served = false;
        try {
            served = sandbox::ServeRequest(sandbox::kChannelFd, message, fds,
                                           hooksEnabled ? sandbox::RunTestHook : nullptr);
        } catch (const std::bad_alloc&) {
            // Memory ran out outside the decoder's own handling: say so, and let the viewer
            // start a fresh process for the next picture.
            sandbox::SendOutOfMemory(sandbox::kChannelFd);
            return 2;
        }
        sandbox::WithdrawOffer();
        sandbox::CloseAll(fds);
        if (!served) {
            return 1;
        }
    }
}
