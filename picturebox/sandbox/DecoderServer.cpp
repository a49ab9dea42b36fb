/*
 * Serves one decode request inside the decoder process. ServeRequest checks the request record
 * against the message length and the descriptors, hands any offered memory file to the
 * shared-pixel code, reads the picture file into fresh memory through InputFile, then decodes it
 * with either the system reader or the FreeImage chain. During decoding a size notice may go out
 * on the same channel ahead of the reply. On success SealedFdOfSharedBlock copies the pixels into
 * a sealed memory file, and SendReply packs the reply record, the error description and the
 * metadata blocks into one message; SendOutOfMemory reuses it for the out-of-memory answer.
 */
#include "picturebox/sandbox/DecoderServer.h"

#include "picturebox/format/SystemReader.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/SharedPixels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::sandbox {
namespace {

// The picture file read into fresh memory of the process; empty when no descriptor came or the
// file is empty. Read rather than mapped: the pages of a file mapping are faulted in one by one,
// those of fresh memory a huge page at a time.
class InputFile {
public:
    // A negative descriptor, a failed fstat or a size of zero or less leaves the object empty, so
    // Data() is nullptr and Size() is 0; a failed mapping throws std::bad_alloc, which
    // orvdecoder's main loop answers with SendOutOfMemory.
    explicit InputFile(int fd) {
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0) {
            return;
        }
        m_data = MapFreshMemory(static_cast<size_t>(info.st_size), m_capacity);
        if (m_data == nullptr) {
            throw std::bad_alloc();
        }
        // A file that shrinks meanwhile is taken as far as it goes.
        while (m_size < static_cast<size_t>(info.st_size)) {
            const ssize_t got =
                pread(fd, m_data + m_size, static_cast<size_t>(info.st_size) - m_size,
                      static_cast<off_t>(m_size));
            // EINTR retries the same read; end of file (0) or any other error stops with the bytes
            // read so far, so a 100-byte file cut to 60 after fstat ends with m_size 60.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            m_size += static_cast<size_t>(got);
        }
    }
    // The capacity from MapFreshMemory can exceed the file size (rounded up to huge pages), so the
    // unmap uses it rather than m_size.
    ~InputFile() { UnmapFreshMemory(m_data, m_capacity); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    // Nullptr whenever nothing was read, even if memory was mapped, so decoders see no data rather
    // than an unread buffer.
    const uint8_t* Data() const { return m_size > 0 ? m_data : nullptr; }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// The reply is taken by value so its length fields can be filled in here; the message is laid out
// as the record, then the description, then the metadata blocks in the order their lengths appear.
bool SendReply(int channel, DecodeReply reply, const std::string& description, int pixelsFd = -1,
               const modFreeImage::DecodeResult* metadata = nullptr) {
    reply.descriptionLength = static_cast<uint32_t>(description.size());
    std::string blocks;
    if (metadata != nullptr) {
        // Blocks are sent in order while they fit in one message; one that does not fit is
        // left out (the save then goes without it).
        size_t room = kMaxMessage - sizeof(reply) - description.size();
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
    // The array always holds one entry; the span's length of 0 for a negative pixelsFd sends the
    // message with no descriptor.
    const int fds[] = {pixelsFd};
    return SendMessage(channel, message.data(), message.size(),
                       std::span<const int>(fds, pixelsFd >= 0 ? 1 : 0));
}

} // namespace

bool ServeRequest(int channel, const std::vector<uint8_t>& message, std::vector<int>& fds,
                  BeforeDecode beforeDecode) {
    DecodeRequest request;
    if (message.size() < sizeof(request)) {
        return false;
    }
    std::memcpy(&request, message.data(), sizeof(request));
    // The name must fill exactly the rest of the message and the descriptor count must match the
    // flags; with both flags set two descriptors are needed, the file first and the offered block
    // last.
    if (request.nameLength != message.size() - sizeof(request) ||
        fds.size() != size_t{request.hasFile} + request.hasOfferedBlock) {
        return false;
    }
    const int fileFd = request.hasFile != 0 ? fds.front() : -1;
    // The offered descriptor is popped after OfferBlock takes it, so the caller's CloseAll does
    // not close it; the file descriptor stays in fds for the caller to close.
    if (request.hasOfferedBlock != 0) {
        OfferBlock(fds.back());
        fds.pop_back();
    }
    const std::string name(reinterpret_cast<const char*>(message.data()) + sizeof(request),
                           request.nameLength);
    // Lives until the function returns, so the bytes stay mapped through decoding and the reply.
    const InputFile input(fileFd);
    if (beforeDecode != nullptr) {
        beforeDecode(input.Data(), input.Size());
    }
    modFreeImage::DecodeOptions options;
    options.forceType = request.forceType;
    options.jpegFlags = request.jpegFlags;
    options.maxPixels = request.maxPixels;
    options.backColor = request.backColor;
    // The viewer allows a large picture more time once it knows the size.
    options.onSize = [channel](uint64_t width, uint64_t height) {
        DecodeReply notice;
        notice.errorCode = kReplySizeNotice;
        notice.width = static_cast<int32_t>(std::min<uint64_t>(width, INT32_MAX));
        notice.height = static_cast<int32_t>(std::min<uint64_t>(height, INT32_MAX));
        SendMessage(channel, &notice, sizeof(notice));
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
    DecodeReply reply;
    reply.errorCode = result.error.code;
    reply.errorFlag = result.errorFlag;
    // A failed decode answers with only the error code, flag and description: no descriptor and no
    // metadata.
    if (!result.Ok()) {
        return SendReply(channel, reply, result.error.description);
    }
    bool offered = false;
    const int pixelsFd =
        SealedFdOfSharedBlock(result.pixels.Data(), result.pixels.ByteCount(), offered);
    // A negative result means the pixels are not in a kSharedPixelMemory block or no memory file
    // could be made; it is reported as a conversion error flagged as a warning.
    if (pixelsFd < 0) {
        reply.errorCode = modFreeImage::kErrConvertBitmap;
        reply.errorFlag = modFreeImage::kFlagWarning;
        return SendReply(channel, reply,
                         modFreeImage::DecodeErrorText(modFreeImage::kErrConvertBitmap));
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
    // When the offered file holds the pixels no descriptor is sent, since the viewer already has
    // it and inOfferedBlock tells it so.
    return SendReply(channel, reply, {}, offered ? -1 : pixelsFd, &result);
}

void SendOutOfMemory(int channel) {
    DecodeReply reply;
    reply.errorCode = kReplyOutOfMemory;
    // The send's result is ignored; main ends the process with status 2 right after.
    SendReply(channel, reply, {});
}

} // namespace orv::sandbox
