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
#include "picturebox/sandbox/SharedPixels.h"
#include "picturebox/sandbox/TestHooks.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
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

// Freed heap memory up to this size stays with the process for the next picture.
constexpr int kKeptHeap = 1 << 30;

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

bool SendReply(sandbox::DecodeReply reply, const std::string& description, int pixelsFd = -1) {
    reply.descriptionLength = static_cast<uint32_t>(description.size());
    std::vector<uint8_t> message(sizeof(reply) + description.size());
    std::memcpy(message.data(), &reply, sizeof(reply));
    std::memcpy(message.data() + sizeof(reply), description.data(), description.size());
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
    options.applyOrientation = request.applyOrientation != 0;
    modFreeImage::DecodeResult result =
        modFreeImage::DecodeMemory(input.Data(), input.Size(), name, options);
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
    return SendReply(reply, {}, offered ? -1 : pixelsFd);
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

int main(int argc, char** argv) {
    const char* hooks = std::getenv(sandbox::kTestHooksVariable);
    const bool hooksEnabled = hooks != nullptr && std::string_view(hooks) == "1";
    // Large blocks (a decoded picture) come from the heap, which keeps them when freed, instead
    // of fresh mappings: the next picture of a folder then finds its memory already in place.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    // FreeImage and its codecs are initialised before the confinement closes the file system.
    const modFreeImage::Session session;
    format::PrepareQtReaders();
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
