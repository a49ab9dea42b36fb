#include "picturebox/sandbox/DecoderProcess.h"

#include "picturebox/sandbox/Channel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orv::sandbox {
namespace {

// The decoder answers its hello at once; a process that does not is not usable.
constexpr int kStartTimeoutMs = 10'000;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

uint64_t DefaultMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return uint64_t{4} << 30;
    }
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4 * 3;
}

// The picture file for the decoder: regular files only, opened without blocking so that a
// named pipe cannot stall the viewer. -1 for anything else, which the decoder reads as an
// empty file, as the in-process decoder does with a file it cannot read.
int OpenPicture(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The codes a decode can fail with; anything else from the process means it misbehaved.
bool IsDecoderError(int32_t code) {
    return code == modFreeImage::kErrFormatNotSupported ||
           code == modFreeImage::kErrConvertBitmap || code == modFreeImage::kErrUnknown;
}

modFreeImage::DecodeResult Failure(int32_t code, std::string description, int32_t flag) {
    modFreeImage::DecodeResult result;
    result.errorCode = code;
    result.errorDescription = std::move(description);
    result.errorFlag = flag;
    return result;
}

} // namespace

DecoderProcess::DecoderProcess(std::string helperPath, DecoderLimits limits)
    : m_helperPath(helperPath.empty() ? DefaultHelperPath() : std::move(helperPath)),
      m_limits(limits) {}

DecoderProcess::~DecoderProcess() {
    Stop();
}

std::string DecoderProcess::DefaultHelperPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SharedDecoder), &info) != 0 && info.dli_fname != nullptr) {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved) != nullptr) {
            const std::string besideLibrary = FolderOf(resolved) + "orvdecoder";
            if (IsExecutable(besideLibrary)) {
                return besideLibrary;
            }
        }
    }
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        return "orvdecoder";
    }
    self[length] = '\0';
    return FolderOf(self) + "orvdecoder";
}

void DecoderProcess::SetLimits(const DecoderLimits& limits) {
    const std::lock_guard lock(m_mutex);
    StopLocked();
    m_limits = limits;
}

void DecoderProcess::Stop() {
    const std::lock_guard lock(m_mutex);
    StopLocked();
}

void DecoderProcess::StopLocked() {
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
    }
    m_hello = {};
}

bool DecoderProcess::Start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    const uint64_t memoryLimit =
        m_limits.memoryLimitBytes != 0 ? m_limits.memoryLimitBytes : DefaultMemoryLimit();
    const std::string limitArgument = "--memory-limit=" + std::to_string(memoryLimit);
    char* const argv[] = {const_cast<char*>(m_helperPath.c_str()),
                          const_cast<char*>(limitArgument.c_str()), nullptr};
    // The child gets its end of the socket as descriptor 3, /dev/null for input and output,
    // the viewer's standard error, and nothing else.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChannelFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChannelFd + 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, m_helperPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    m_pid = pid;
    m_socket = ends[0];
    std::vector<uint8_t> message;
    std::vector<int> fds;
    const bool received = ReceiveMessage(m_socket, message, sizeof(Hello), fds, kStartTimeoutMs);
    CloseAll(fds);
    if (!received || message.size() != sizeof(Hello)) {
        return false;
    }
    std::memcpy(&m_hello, message.data(), sizeof(Hello));
    return m_hello.magic == kHelloMagic;
}

bool DecoderProcess::EnsureRunning() {
    if (m_pid > 0) {
        // A decoder that ended between two pictures (killed from outside) is replaced.
        if (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            return true;
        }
        m_pid = 0;
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    if (Start()) {
        return true;
    }
    StopLocked();
    return false;
}

Hello DecoderProcess::Protections() {
    const std::lock_guard lock(m_mutex);
    return EnsureRunning() ? m_hello : Hello{};
}

bool DecoderProcess::SendRequest(const std::string& path,
                                 const modFreeImage::DecodeOptions& options,
                                 const SharedBlock& offered) {
    const int file = OpenPicture(path);
    DecodeRequest request;
    request.forceType = options.forceType;
    request.jpegFlags = options.jpegFlags;
    request.maxPixels = options.maxPixels;
    request.backColor = options.backColor;
    request.applyOrientation = options.applyOrientation ? 1 : 0;
    request.nameLength = static_cast<uint32_t>(path.size());
    request.hasFile = file >= 0 ? 1 : 0;
    request.hasOfferedBlock = offered.fd >= 0 ? 1 : 0;
    std::vector<uint8_t> message(sizeof(request) + path.size());
    std::memcpy(message.data(), &request, sizeof(request));
    std::memcpy(message.data() + sizeof(request), path.data(), path.size());
    std::vector<int> fds;
    if (file >= 0) {
        fds.push_back(file);
    }
    if (offered.fd >= 0) {
        fds.push_back(offered.fd);
    }
    const bool sent = SendMessage(m_socket, message.data(), message.size(), fds);
    if (file >= 0) {
        close(file);
    }
    return sent;
}

modFreeImage::DecodeResult DecoderProcess::Unsafe(const char* text) {
    StopLocked();
    return Failure(modFreeImage::kErrConvertBitmap, text, modFreeImage::kFlagWarning);
}

modFreeImage::DecodeResult DecoderProcess::DecodeFile(const std::string& path,
                                                      const modFreeImage::DecodeOptions& options) {
    const std::lock_guard lock(m_mutex);
    if (path.size() > kMaxMessage - sizeof(DecodeRequest)) {
        return Failure(modFreeImage::kErrConvertBitmap, modFreeImage::kTextConvertBitmap,
                       modFreeImage::kFlagWarning);
    }
    // The memory of the last freed picture goes along to be decoded into again; it comes back
    // to the pool whenever the reply does not hand it out as the new picture.
    SharedBlock offered = TakePooledBlock();
    modFreeImage::DecodeResult result = Exchange(path, options, offered);
    if (offered.fd >= 0) {
        ReturnPooledBlock(offered);
    }
    return result;
}

modFreeImage::DecodeResult DecoderProcess::Exchange(const std::string& path,
                                                    const modFreeImage::DecodeOptions& options,
                                                    SharedBlock& offered) {
    // One retry with a fresh process when the kept one has gone since the last picture.
    bool sent = EnsureRunning() && SendRequest(path, options, offered);
    if (!sent && m_pid > 0) {
        StopLocked();
        sent = EnsureRunning() && SendRequest(path, options, offered);
    }
    if (!sent) {
        return Unsafe(kTextUnsafeStart);
    }
    std::vector<uint8_t> message;
    std::vector<int> fds;
    bool timedOut = false;
    if (!ReceiveMessage(m_socket, message, kMaxMessage, fds, m_limits.timeLimitMs, &timedOut)) {
        return Unsafe(timedOut ? kTextUnsafeTime : kTextUnsafeCrash);
    }
    DecodeReply reply;
    if (message.size() >= sizeof(reply)) {
        std::memcpy(&reply, message.data(), sizeof(reply));
    }
    const size_t fdsExpected = reply.errorCode == 0 && reply.inOfferedBlock == 0 ? 1 : 0;
    if (message.size() < sizeof(reply) ||
        reply.descriptionLength != message.size() - sizeof(reply) || fds.size() != fdsExpected ||
        (reply.inOfferedBlock != 0 && offered.fd < 0)) {
        CloseAll(fds);
        return Unsafe(reply.errorCode == kReplyOutOfMemory ? kTextUnsafeMemory : kTextUnsafeCrash);
    }
    if (reply.errorCode == kReplyOutOfMemory) {
        return Unsafe(kTextUnsafeMemory);
    }
    if (reply.errorCode != 0) {
        if (!IsDecoderError(reply.errorCode)) {
            return Unsafe(kTextUnsafeCrash);
        }
        return Failure(reply.errorCode,
                       std::string(reinterpret_cast<const char*>(message.data()) + sizeof(reply),
                                   reply.descriptionLength),
                       reply.errorFlag);
    }
    modFreeImage::DecodeResult result;
    if (reply.inOfferedBlock != 0) {
        result.pixels = AdoptPooledBlock(offered, reply.width, reply.height);
        offered = {};
    } else {
        result.pixels = MapSharedPixels(fds.front(), reply.width, reply.height);
    }
    if (result.pixels.Empty()) {
        return Unsafe(kTextUnsafeCrash);
    }
    result.format = reply.format;
    result.sourceBitsPerPixel = reply.sourceBitsPerPixel;
    result.sourceImageType = reply.sourceImageType;
    return result;
}

DecoderProcess& SharedDecoder() {
    static DecoderProcess decoder;
    return decoder;
}

} // namespace orv::sandbox
