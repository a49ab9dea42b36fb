// orvdecoder: the viewer's decoder process. It confines itself, then decodes one picture per
// request from a descriptor the viewer opened, converting straight into a shared memory file
// that it hands back. It ends when the viewer closes the channel. Usage (by the viewer only):
// orvdecoder [--memory-limit=BYTES], with the channel as descriptor 3.

#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/Confinement.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/SharedPixels.h"
#include "picturebox/sandbox/TestHooks.h"

#include <cstdlib>
#include <cstring>
#include <new>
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

bool SendReply(sandbox::DecodeReply reply, const std::string& description, int pixelsFd) {
    reply.descriptionLength = static_cast<uint32_t>(description.size());
    std::vector<uint8_t> message(sizeof(reply) + description.size());
    std::memcpy(message.data(), &reply, sizeof(reply));
    std::memcpy(message.data() + sizeof(reply), description.data(), description.size());
    return sandbox::SendMessage(sandbox::kChannelFd, message.data(), message.size(), pixelsFd);
}

bool Serve(const std::vector<uint8_t>& message, int fileFd, bool hooksEnabled) {
    sandbox::DecodeRequest request;
    if (message.size() < sizeof(request)) {
        return false;
    }
    std::memcpy(&request, message.data(), sizeof(request));
    if (request.nameLength != message.size() - sizeof(request)) {
        return false;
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
    modFreeImage::DecodeResult result =
        modFreeImage::DecodeMemory(input.Data(), input.Size(), name, options);
    sandbox::DecodeReply reply;
    reply.errorCode = result.errorCode;
    reply.errorFlag = result.errorFlag;
    if (!result.Ok()) {
        return SendReply(reply, result.errorDescription, -1);
    }
    const int pixelsFd = sandbox::SealedFdOfSharedBlock(result.pixels.Data());
    if (pixelsFd < 0) {
        reply.errorCode = modFreeImage::kErrConvertBitmap;
        reply.errorFlag = modFreeImage::kFlagWarning;
        return SendReply(reply, modFreeImage::kTextConvertBitmap, -1);
    }
    reply.format = result.format;
    reply.sourceBitsPerPixel = result.sourceBitsPerPixel;
    reply.sourceImageType = result.sourceImageType;
    reply.width = result.pixels.Width();
    reply.height = result.pixels.Height();
    return SendReply(reply, {}, pixelsFd);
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
    // FreeImage and its codecs are initialised before the confinement closes the file system.
    const modFreeImage::Session session;
    format::PixelBuffer::SetAllocationSource(&sandbox::kSharedPixelMemory);
    const sandbox::Hello hello = sandbox::ConfineDecoder(MemoryLimitArgument(argc, argv));
    if (!sandbox::SendMessage(sandbox::kChannelFd, &hello, sizeof(hello))) {
        return 1;
    }
    std::vector<uint8_t> message;
    for (;;) {
        int fileFd = -1;
        if (!sandbox::ReceiveMessage(sandbox::kChannelFd, message, sandbox::kMaxMessage, fileFd,
                                     -1)) {
            return 0;
        }
        bool served = false;
        try {
            served = Serve(message, fileFd, hooksEnabled);
        } catch (const std::bad_alloc&) {
            // Memory ran out outside the decoder's own handling: say so, and let the viewer
            // start a fresh process for the next picture.
            sandbox::DecodeReply reply;
            reply.errorCode = sandbox::kReplyOutOfMemory;
            SendReply(reply, {}, -1);
            return 2;
        }
        if (fileFd >= 0) {
            close(fileFd);
        }
        if (!served) {
            return 1;
        }
    }
}
