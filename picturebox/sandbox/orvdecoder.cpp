// orvdecoder: the viewer's decoder process. It confines itself, then decodes one picture per
// request from a descriptor the viewer opened, converting straight into a shared memory file
// that it hands back. It ends when the viewer closes the channel. Usage (by the viewer only):
// orvdecoder [--memory-limit=BYTES], with the channel as descriptor 3.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/SystemReader.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/Confinement.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/SharedPixels.h"
#include "picturebox/sandbox/TestHooks.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orv;

// The picture file mapped read-only; empty when no descriptor came or the file is empty.
class MappedInput {
public:
    explicit MappedInput(int fd) {
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapping =
                mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapping != MAP_FAILED) {
                m_data = static_cast<const uint8_t*>(mapping);
                m_size = static_cast<size_t>(info.st_size);
            }
        }
    }
    ~MappedInput() {
        if (m_data != nullptr) {
            munmap(const_cast<uint8_t*>(m_data), m_size);
        }
    }
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

bool SendReply(sandbox::DecodeReply reply, const std::string& description, int pixelsFd = -1,
               const modFreeImage::DecodeResult* metadata = nullptr) {
    reply.descriptionLength = static_cast<uint32_t>(description.size());
    std::string blocks;
    if (metadata != nullptr) {
        // Blocks are sent in order while they fit in one message; one that does not fit is
        // left out (the save then goes without it).
        size_t room = sandbox::kMaxMessage - sizeof(reply) - description.size();
        const std::string* parts[] = {&metadata->exif, &metadata->icc, &metadata->xmp,
                                      &metadata->comment};
        for (size_t i = 0; i < 4; ++i) {
            if (parts[i]->size() <= room) {
                reply.metadataLengths[i] = static_cast<uint32_t>(parts[i]->size());
                blocks += *parts[i];
                room -= parts[i]->size();
            }
        }
    }
    std::vector<uint8_t> message(sizeof(reply) + description.size() + blocks.size());
    std::memcpy(message.data(), &reply, sizeof(reply));
    std::memcpy(message.data() + sizeof(reply), description.data(), description.size());
    std::memcpy(message.data() + sizeof(reply) + description.size(), blocks.data(), blocks.size());
    const int fds[] = {pixelsFd};
    return sandbox::SendMessage(sandbox::kChannelFd, message.data(), message.size(),
                                std::span<const int>(fds, pixelsFd >= 0 ? 1 : 0));
}

bool Serve(const std::vector<uint8_t>& message, std::vector<int>& fds, bool hooksEnabled) {
    sandbox::DecodeRequest request;
    if (message.size() < sizeof(request)) {
        return false;
    }
    std::memcpy(&request, message.data(), sizeof(request));
    if (request.nameLength != message.size() - sizeof(request) ||
        fds.size() != size_t{request.hasFile} + request.hasOfferedBlock) {
        return false;
    }
    const int fileFd = request.hasFile != 0 ? fds.front() : -1;
    if (request.hasOfferedBlock != 0) {
        sandbox::OfferBlock(fds.back());
        fds.pop_back();
    }
    const std::string name(reinterpret_cast<const char*>(message.data()) + sizeof(request),
                           request.nameLength);
    const MappedInput input(fileFd);
    if (hooksEnabled) {
        sandbox::RunTestHook(input.Data(), input.Size());
    }
    modFreeImage::DecodeOptions options;
    options.forceType = request.forceType;
    options.jpegFlags = request.jpegFlags;
    options.maxPixels = request.maxPixels;
    options.backColor = request.backColor;
    // The viewer allows a large picture more time once it knows the size.
    options.onSize = [](uint64_t width, uint64_t height) {
        sandbox::DecodeReply notice;
        notice.errorCode = sandbox::kReplySizeNotice;
        notice.width = static_cast<int32_t>(std::min<uint64_t>(width, INT32_MAX));
        notice.height = static_cast<int32_t>(std::min<uint64_t>(height, INT32_MAX));
        sandbox::SendMessage(sandbox::kChannelFd, &notice, sizeof(notice));
    };
    options.applyOrientation = request.applyOrientation != 0;
    options.neededWidth = request.neededWidth;
    options.neededHeight = request.neededHeight;
    options.reducedOnly = request.reducedOnly != 0;
    options.systemReader = request.systemReader != 0;
    modFreeImage::DecodeResult result =
        options.systemReader
            ? format::DecodeWithSystemReader(input.Data(), input.Size(), name, options)
            : modFreeImage::DecodeMemory(input.Data(), input.Size(), name, options);
    sandbox::DecodeReply reply;
    reply.errorCode = result.errorCode;
    reply.errorFlag = result.errorFlag;
    if (!result.Ok()) {
        return SendReply(reply, result.errorDescription);
    }
    bool offered = false;
    const int pixelsFd = sandbox::SealedFdOfSharedBlock(result.pixels.Data(), offered);
    if (pixelsFd < 0) {
        reply.errorCode = modFreeImage::kErrConvertBitmap;
        reply.errorFlag = modFreeImage::kFlagWarning;
        return SendReply(reply, modFreeImage::kTextConvertBitmap);
    }
    reply.inOfferedBlock = offered ? 1 : 0;
    reply.format = result.format;
    reply.sourceBitsPerPixel = result.sourceBitsPerPixel;
    reply.sourceImageType = result.sourceImageType;
    reply.width = result.pixels.Width();
    reply.height = result.pixels.Height();
    reply.hasTransparency = result.hasTransparency ? 1 : 0;
    reply.fullWidth = result.fullWidth;
    reply.fullHeight = result.fullHeight;
    reply.scaleDenominator = result.scaleDenominator;
    reply.frameCount = result.frameCount;
    return SendReply(reply, {}, offered ? -1 : pixelsFd, &result);
}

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
            served = Serve(message, fds, hooksEnabled);
        } catch (const std::bad_alloc&) {
            // Memory ran out outside the decoder's own handling: say so, and let the viewer
            // start a fresh process for the next picture.
            sandbox::DecodeReply reply;
            reply.errorCode = sandbox::kReplyOutOfMemory;
            SendReply(reply, {});
            return 2;
        }
        sandbox::WithdrawOffer();
        sandbox::CloseAll(fds);
        if (!served) {
            return 1;
        }
    }
}
