// libFuzzer target of the decoder process's request path, in one process: each input is sent
// as the viewer sends a request (the request message with the picture file and an offered
// memory file as descriptors, ChannelInput.h) over a socket pair, received and served by the
// same code the decoder process runs (ServeRequest: the checks of the message against its
// descriptors, the decoder chain with the file's own format, the hand-over in shared memory),
// and the answers are read back and checked as the viewer relies on them: at most one size
// notice, then one answer whose lengths add up, with the pixels' memory file exactly when the
// pixels did not go into the offered one, mapped pixels of the size it gives, and a description
// with every error. A broken promise aborts, so it is saved as a finding.

#include "fuzz/ChannelInput.h"
#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/DecoderServer.h"
#include "picturebox/sandbox/SharedPixels.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orv;

// Small enough that no accepted picture needs more than 64 MB of output pixels; a request
// without a limit, or with a larger one, gets this one (the viewer always sends one).
constexpr int64_t kFuzzMaxPixels = 16'000'000;

int g_viewer = -1;  // the viewer's end of the channel
int g_decoder = -1; // the decoder process's end

[[noreturn]] void Broken(const char* promise) {
    std::fprintf(stderr, "fuzz_channel: %s\n", promise);
    std::abort();
}

// A memory file holding size bytes (the file's content when data is given), or -1.
int MemoryFile(const uint8_t* data, size_t size, bool sealed) {
    const int fd = memfd_create("orv-fuzz", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return -1;
    }
    bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    for (size_t done = 0; ok && data != nullptr && done < size;) {
        const ssize_t written = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    if (ok && sealed) {
        ok = fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) == 0;
    }
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads every byte of the pixels, so that a short mapping shows up.
void Touch(const format::PixelBuffer& pixels) {
    volatile uint8_t sink = 0;
    const uint8_t* bytes = pixels.Data();
    for (size_t i = 0; i < pixels.ByteCount(); i += 61) {
        sink = static_cast<uint8_t>(sink + bytes[i]);
    }
    sink = static_cast<uint8_t>(sink + bytes[pixels.ByteCount() - 1]);
}

// Reads the answers to one request and checks them; offeredFd is the viewer's own descriptor
// of the memory file it offered (-1 when none).
void CheckAnswers(bool served, int offeredFd) {
    std::vector<uint8_t> message;
    std::vector<int> fds;
    sandbox::DecodeReply reply;
    bool answered = false;
    for (int notices = 0;;) {
        fds.clear();
        if (!sandbox::ReceiveMessage(g_viewer, message, sandbox::kMaxMessage, fds, 0)) {
            break;
        }
        if (answered) {
            Broken("a message after the answer");
        }
        if (message.size() < sizeof(reply)) {
            Broken("a message shorter than an answer");
        }
        std::memcpy(&reply, message.data(), sizeof(reply));
        if (reply.errorCode == sandbox::kReplySizeNotice) {
            if (++notices > 1 || !fds.empty() || message.size() != sizeof(reply) ||
                int64_t{reply.width} * reply.height > kFuzzMaxPixels) {
                Broken("a size notice repeated, with descriptors or above the pixel limit");
            }
            continue;
        }
        answered = true;
        uint64_t length = reply.descriptionLength;
        for (const uint32_t block : reply.metadataLengths) {
            length += block;
        }
        if (length != message.size() - sizeof(reply)) {
            Broken("the answer's lengths do not add up");
        }
        const bool decoded = reply.errorCode == 0;
        if (fds.size() != (decoded && reply.inOfferedBlock == 0 ? 1u : 0u) ||
            (reply.inOfferedBlock != 0 && (!decoded || offeredFd < 0))) {
            Broken("the answer's descriptors do not match it");
        }
        if (!decoded) {
            if (reply.errorCode != sandbox::kReplyOutOfMemory && reply.descriptionLength == 0) {
                Broken("an error without a description");
            }
            continue;
        }
        const int pixelsFd = reply.inOfferedBlock != 0 ? dup(offeredFd) : fds.front();
        fds.clear();
        const format::PixelBuffer pixels =
            sandbox::MapSharedPixels(pixelsFd, reply.width, reply.height);
        if (pixels.Empty() || int64_t{reply.width} * reply.height > kFuzzMaxPixels) {
            Broken("the pixels do not map as the answer gives them");
        }
        Touch(pixels);
    }
    sandbox::CloseAll(fds);
    if (served && !answered) {
        Broken("a request served without an answer");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        std::perror("fuzz_channel: socketpair");
        std::exit(2);
    }
    g_viewer = ends[0];
    g_decoder = ends[1];
    // As the decoder process sets itself up.
    modFreeImage::Initialise();
    format::PrepareQtReaders();
    format::PixelBuffer::SetAllocationSource(&sandbox::kSharedPixelMemory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ChannelInput input;
    // An empty message is the end of the connection to the receiving side, never a request.
    if (!fuzzing::ParseChannelInput(data, size, input) || input.messageSize == 0 ||
        input.messageSize > sandbox::kMaxMessage) {
        return -1;
    }
    std::vector<uint8_t> request(input.message, input.message + input.messageSize);
    if (request.size() >= sizeof(sandbox::DecodeRequest)) {
        sandbox::DecodeRequest fields;
        std::memcpy(&fields, request.data(), sizeof(fields));
        if (fields.maxPixels <= 0 || fields.maxPixels > kFuzzMaxPixels) {
            fields.maxPixels = kFuzzMaxPixels;
            std::memcpy(request.data(), &fields, sizeof(fields));
        }
    }
    std::vector<int> sent;
    if ((input.descriptors & fuzzing::kAttachFile) != 0) {
        sent.push_back(MemoryFile(input.file, input.fileSize, false));
    }
    int offeredFd = -1;
    if ((input.descriptors & fuzzing::kAttachOffered) != 0) {
        offeredFd = MemoryFile(nullptr, input.OfferedSize(),
                               (input.descriptors & fuzzing::kSealOffered) != 0);
        sent.push_back(offeredFd);
    }
    for (const int fd : sent) {
        if (fd < 0) {
            Broken("no memory file for the request");
        }
    }
    if (!sandbox::SendMessage(g_viewer, request.data(), request.size(), sent)) {
        Broken("the request could not be sent");
    }
    for (const int fd : sent) {
        if (fd != offeredFd) {
            close(fd);
        }
    }
    // The decoder process's loop, for one message.
    std::vector<uint8_t> message;
    std::vector<int> fds;
    if (!sandbox::ReceiveMessage(g_decoder, message, sandbox::kMaxMessage, fds, 0)) {
        Broken("the request did not arrive");
    }
    bool served = false;
    try {
        served = sandbox::ServeRequest(g_decoder, message, fds);
    } catch (const std::bad_alloc&) {
        sandbox::SendOutOfMemory(g_decoder);
        served = true;
    }
    sandbox::WithdrawOffer();
    sandbox::CloseAll(fds);
    CheckAnswers(served, offeredFd);
    if (offeredFd >= 0) {
        close(offeredFd);
    }
    return 0;
}
