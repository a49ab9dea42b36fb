// The decoder process's handling of one request, in this process over a socket pair: a message
// that does not match its record or its descriptors ends the process's loop without an answer;
// a well-formed request gets exactly one answer, with the pixels in a sealed memory file or the
// error's description.

#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Channel.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/DecoderServer.h"
#include "picturebox/sandbox/SharedPixels.h"

#include <FreeImage.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orv {
namespace {

using sandbox::DecodeReply;
using sandbox::DecodeRequest;

// A 12 x 10 PNG in a memory file.
int PngMemoryFile() {
    FIBITMAP* dib = FreeImage_Allocate(12, 10, 24);
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    int fd = -1;
    if (dib != nullptr && memory != nullptr && FreeImage_SaveToMemory(FIF_PNG, dib, memory, 0) &&
        FreeImage_AcquireMemory(memory, &data, &size)) {
        fd = memfd_create("picture", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
            close(fd);
            fd = -1;
        }
    }
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return fd;
}

std::vector<uint8_t> Message(const DecodeRequest& request, const std::string& name) {
    std::vector<uint8_t> message(sizeof(request) + name.size());
    std::memcpy(message.data(), &request, sizeof(request));
    std::memcpy(message.data() + sizeof(request), name.data(), name.size());
    return message;
}

class DecoderServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, m_ends), 0);
        // As the decoder process does at start-up; this program allocates no other pictures.
        format::PixelBuffer::SetAllocationSource(&sandbox::kSharedPixelMemory);
    }
    void TearDown() override {
        close(m_ends[0]);
        close(m_ends[1]);
    }

    // Serves message with the descriptors, as the process's loop does; the answers come back.
    bool Serve(const std::vector<uint8_t>& message, std::vector<int> fds,
               std::vector<std::vector<uint8_t>>& answers, std::vector<int>& answerFds) {
        const bool served = sandbox::ServeRequest(m_ends[1], message, fds);
        sandbox::WithdrawOffer();
        sandbox::CloseAll(fds);
        std::vector<uint8_t> answer;
        std::vector<int> received;
        while (sandbox::ReceiveMessage(m_ends[0], answer, sandbox::kMaxMessage, received, 0)) {
            answers.push_back(answer);
            answerFds.insert(answerFds.end(), received.begin(), received.end());
            received.clear();
        }
        return served;
    }

    int m_ends[2] = {-1, -1};
    modFreeImage::Session m_session;
};

TEST_F(DecoderServer, MalformedRequestsGetNoAnswer) {
    const std::string name = "/pictures/x.png";
    DecodeRequest withFile;
    withFile.hasFile = 1;
    withFile.nameLength = static_cast<uint32_t>(name.size());
    DecodeRequest longName = withFile;
    longName.nameLength += 1;
    DecodeRequest withoutFile = withFile;
    withoutFile.hasFile = 0;
    DecodeRequest offered = withFile;
    offered.hasOfferedBlock = 1;
    const std::vector<uint8_t> whole = Message(withFile, name);
    const struct {
        const char* what;
        std::vector<uint8_t> message;
        int descriptors;
    } cases[] = {
        {"shorter than the record", std::vector<uint8_t>(whole.begin(), whole.begin() + 8), 1},
        {"name longer than the message", Message(longName, name), 1},
        {"file announced, none attached", whole, 0},
        {"file attached, none announced", Message(withoutFile, name), 1},
        {"offered memory file announced, not attached", Message(offered, name), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> fds;
        for (int i = 0; i < c.descriptors; ++i) {
            fds.push_back(PngMemoryFile());
            ASSERT_GE(fds.back(), 0);
        }
        std::vector<std::vector<uint8_t>> answers;
        std::vector<int> answerFds;
        EXPECT_FALSE(Serve(c.message, fds, answers, answerFds));
        EXPECT_TRUE(answers.empty());
        sandbox::CloseAll(answerFds);
    }
}

TEST_F(DecoderServer, WellFormedRequestsGetOneAnswer) {
    const std::string name = "/pictures/x.png";
    DecodeRequest request;
    request.nameLength = static_cast<uint32_t>(name.size());
    request.maxPixels = 1'000'000;

    // No file: the chain's error, with its description.
    std::vector<std::vector<uint8_t>> answers;
    std::vector<int> answerFds;
    EXPECT_TRUE(Serve(Message(request, name), {}, answers, answerFds));
    ASSERT_EQ(answers.size(), 1U);
    ASSERT_GE(answers[0].size(), sizeof(DecodeReply));
    DecodeReply reply;
    std::memcpy(&reply, answers[0].data(), sizeof(reply));
    EXPECT_NE(reply.errorCode, 0);
    EXPECT_GT(reply.descriptionLength, 0U);
    EXPECT_TRUE(answerFds.empty());

    // The picture: a size notice, then the answer with the pixels' sealed memory file.
    request.hasFile = 1;
    answers.clear();
    const int file = PngMemoryFile();
    ASSERT_GE(file, 0);
    EXPECT_TRUE(Serve(Message(request, name), {file}, answers, answerFds));
    ASSERT_EQ(answers.size(), 2U);
    std::memcpy(&reply, answers[0].data(), sizeof(reply));
    EXPECT_EQ(reply.errorCode, sandbox::kReplySizeNotice);
    std::memcpy(&reply, answers[1].data(), sizeof(reply));
    EXPECT_EQ(reply.errorCode, 0);
    EXPECT_EQ(reply.width, 12);
    EXPECT_EQ(reply.height, 10);
    ASSERT_EQ(answerFds.size(), 1U);
    const format::PixelBuffer pixels =
        sandbox::MapSharedPixels(answerFds[0], reply.width, reply.height);
    EXPECT_EQ(pixels.Width(), 12);
    EXPECT_EQ(pixels.Height(), 10);
}

} // namespace
} // namespace orv
