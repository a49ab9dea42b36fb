#include "picturebox/sandbox/DecoderProcess.h"

#include "picturebox/sandbox/Channel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

uint64_t MachineMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return uint64_t{4} << 30;
    }
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4 * 3;
}

// The variables the decoder may see: the test hooks' switch and the sanitizers' options. Its
// environment holds nothing else (no paths, names or secrets of the user's session).
std::vector<std::string> DecoderEnvironment() {
    static constexpr const char* kPassed[] = {kTestHooksVariable, "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                              "LSAN_OPTIONS"};
    std::vector<std::string> environment;
    for (const char* name : kPassed) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

// Passes on at most kDecoderOutputCap bytes of what the process wrote to standard error (its
// writes fail once the pipe is full, so there is no more than that to read) and closes it.
void ForwardErrors(int errors) {
    char buffer[4096];
    size_t forwarded = 0;
    for (;;) {
        const ssize_t got = read(errors, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const size_t passed = std::min(static_cast<size_t>(got), kDecoderOutputCap - forwarded);
        if (passed > 0 && write(STDERR_FILENO, buffer, passed) < 0) {
            break;
        }
        forwarded += passed;
    }
    close(errors);
}

// The codes a decode can fail with; anything else from the process means it misbehaved.
bool IsDecoderError(int32_t code) {
    return code == modFreeImage::kErrFormatNotSupported ||
           code == modFreeImage::kErrConvertBitmap || code == modFreeImage::kErrUnknown;
}

modFreeImage::DecodeResult Failure(int32_t code, std::string description, int32_t flag) {
    modFreeImage::DecodeResult result;
    result.error.code = code;
    result.error.description = std::move(description);
    result.errorFlag = flag;
    return result;
}

} // namespace

bool DecodedUnsafely(const modFreeImage::DecodeResult& result) {
    for (const char* text :
         {kTextUnsafeCrash, kTextUnsafeTime, kTextUnsafeMemory, kTextUnsafeStart}) {
        if (result.error.description == text) {
            return true;
        }
    }
    return false;
}

DecoderProcess::DecoderProcess(std::string helperPath, DecoderLimits limits)
    : m_helperPath(helperPath.empty() ? DefaultHelperPath() : std::move(helperPath)),
      m_limits(limits) {}

DecoderProcess::~DecoderProcess() {
    Stop();
}

uint64_t MemoryLimitForPixels(int64_t maxPixels) {
    const uint64_t machine = MachineMemoryLimit();
    if (maxPixels <= 0) {
        return machine;
    }
    return std::min(machine,
                    kDecoderBaseMemory + static_cast<uint64_t>(maxPixels) * kDecoderBytesPerPixel);
}

int64_t TimeLimitForPixels(const DecoderLimits& limits, uint64_t pixels) {
    return limits.timeLimitMs +
           static_cast<int64_t>(pixels / 1'000'000) * limits.timePerMegapixelMs;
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
    // A program that holds this code itself (orvconvert, orvprintpicture) is installed apart
    // from the decoder, which lives in the private library folder.
    const std::string installed = FolderOf(self) + ORV_PRIVATE_FROM_BIN "/orvdecoder";
    if (!IsExecutable(FolderOf(self) + "orvdecoder") && IsExecutable(installed)) {
        return installed;
    }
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
    Retire();
    ReapEnded(true);
}

void DecoderProcess::Retire() {
    // Killed before its channel closes, so that it never runs its exit path (where a sanitizer
    // build's leak check would fail inside the confinement).
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        m_ending.push_back(m_pid);
        m_pid = 0;
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    // What it wrote is in the pipe already, whether or not the process has gone yet.
    if (m_errors >= 0) {
        ForwardErrors(m_errors);
        m_errors = -1;
    }
    m_ready = false;
    m_hello = {};
    ReapEnded(false);
}

void DecoderProcess::ReapEnded(bool wait) {
    // A process that decoded a large picture takes a while to give its memory back; the viewer
    // does not wait for that between pictures.
    std::erase_if(m_ending, [wait](pid_t pid) {
        pid_t reaped = 0;
        do {
            reaped = waitpid(pid, nullptr, wait ? 0 : WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        return reaped != 0;
    });
}

uint64_t DecoderProcess::MemoryLimitFor(int64_t maxPixels) const {
    return m_limits.memoryLimitBytes != 0 ? m_limits.memoryLimitBytes
                                          : MemoryLimitForPixels(maxPixels);
}

bool DecoderProcess::Spawn(uint64_t memoryLimit) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    // Standard error is a pipe whose writing end does not block: once it holds
    // kDecoderOutputCap bytes the process's further output is dropped.
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    fcntl(errors[1], F_SETPIPE_SZ, static_cast<int>(kDecoderOutputCap));
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    fcntl(errors[1], F_SETFL, O_NONBLOCK);
    const std::string limitArgument = "--memory-limit=" + std::to_string(memoryLimit);
    char* const argv[] = {const_cast<char*>(m_helperPath.c_str()),
                          const_cast<char*>(limitArgument.c_str()), nullptr};
    std::vector<std::string> environment = DecoderEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    // The child gets its end of the socket as descriptor 3, /dev/null for input and output,
    // the pipe as standard error, and nothing else.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChannelFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChannelFd + 1);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, m_helperPath.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    close(errors[1]);
    if (spawned != 0) {
        close(ends[0]);
        close(errors[0]);
        return false;
    }
    if (m_limits.niceness > 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(pid),
                    getpriority(PRIO_PROCESS, 0) + m_limits.niceness);
    }
    m_pid = pid;
    m_socket = ends[0];
    m_errors = errors[0];
    m_memoryLimit = memoryLimit;
    m_ready = false;
    return true;
}

bool DecoderProcess::AwaitHello() {
    std::vector<uint8_t> message;
    std::vector<int> fds;
    const bool received = ReceiveMessage(m_socket, message, sizeof(Hello), fds, kStartTimeoutMs);
    CloseAll(fds);
    if (!received || message.size() != sizeof(Hello)) {
        return false;
    }
    std::memcpy(&m_hello, message.data(), sizeof(Hello));
    m_ready = m_hello.magic == kHelloMagic;
    return m_ready;
}

bool DecoderProcess::EnsureReady(uint64_t memoryLimit) {
    // A process for another pixel limit, or one that ended while it waited (killed from
    // outside), is replaced.
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0) {
        m_pid = 0;
        Retire();
    }
    if (m_pid > 0 && m_memoryLimit != memoryLimit) {
        Retire();
    }
    if (m_pid == 0 && !Spawn(memoryLimit)) {
        return false;
    }
    if (m_ready || AwaitHello()) {
        return true;
    }
    Retire();
    return false;
}

Hello DecoderProcess::Protections() {
    const std::lock_guard lock(m_mutex);
    const uint64_t limit =
        m_pid > 0 ? m_memoryLimit : MemoryLimitFor(modFreeImage::kDefaultMaxPixels);
    return EnsureReady(limit) ? m_hello : Hello{};
}

bool DecoderProcess::SendRequest(int file, const std::string& path,
                                 const modFreeImage::DecodeOptions& options,
                                 const SharedBlock& offered) {
    DecodeRequest request;
    request.forceType = options.forceType;
    request.jpegFlags = options.jpegFlags;
    request.maxPixels = options.maxPixels;
    request.backColor = options.backColor;
    request.applyOrientation = options.applyOrientation ? 1 : 0;
    request.neededWidth = options.neededWidth;
    request.neededHeight = options.neededHeight;
    request.reducedOnly = options.reducedOnly ? 1 : 0;
    request.systemReader = options.systemReader ? 1 : 0;
    request.nameLength = static_cast<uint32_t>(path.size());
    request.hasFile = 1;
    request.hasOfferedBlock = offered.fd >= 0 ? 1 : 0;
    std::vector<uint8_t> message(sizeof(request) + path.size());
    std::memcpy(message.data(), &request, sizeof(request));
    std::memcpy(message.data() + sizeof(request), path.data(), path.size());
    std::vector<int> fds{file};
    if (offered.fd >= 0) {
        fds.push_back(offered.fd);
    }
    return SendMessage(m_socket, message.data(), message.size(), fds);
}

modFreeImage::DecodeResult DecoderProcess::Unsafe(const char* text) {
    return Failure(modFreeImage::kErrConvertBitmap, text, modFreeImage::kFlagWarning);
}

bool DecoderProcess::SetBusy(pid_t pid, const std::atomic<bool>* abandoned) {
    const std::lock_guard lock(m_cancelMutex);
    m_busyPid = pid;
    return abandoned == nullptr || !abandoned->load();
}

void DecoderProcess::Cancel() {
    const std::lock_guard lock(m_cancelMutex);
    if (m_busyPid > 0) {
        kill(m_busyPid, SIGKILL);
    }
}

modFreeImage::DecodeResult DecoderProcess::DecodeFile(const std::string& path,
                                                      const modFreeImage::DecodeOptions& options,
                                                      const std::atomic<bool>* abandoned) {
    const std::lock_guard lock(m_mutex);
    if (path.size() > kMaxMessage - sizeof(DecodeRequest)) {
        return Failure(modFreeImage::kErrConvertBitmap,
                       modFreeImage::DecodeErrorText(modFreeImage::kErrConvertBitmap),
                       modFreeImage::kFlagWarning);
    }
    // Opened here, without waiting on a pipe or device; the decoder only gets the descriptor.
    FileProblem problem = FileProblem::None;
    const int file = modFreeImage::OpenPictureFile(path, problem);
    if (file < 0) {
        return Failure(modFreeImage::kErrConvertBitmap, FileProblemText(problem),
                       modFreeImage::kFlagWarning);
    }
    // The memory of the last freed picture goes along to be decoded into again; it comes back
    // to the pool whenever the reply does not hand it out as the new picture.
    SharedBlock offered = TakePooledBlock();
    modFreeImage::DecodeResult result = Exchange(file, path, options, offered, abandoned);
    SetBusy(0, nullptr);
    close(file);
    if (offered.fd >= 0) {
        ReturnPooledBlock(offered);
    }
    // This process has seen its picture: it ends, and the next one starts to get ready.
    const uint64_t memoryLimit = m_memoryLimit;
    Retire();
    Spawn(memoryLimit);
    return result;
}

modFreeImage::DecodeResult DecoderProcess::Exchange(int file, const std::string& path,
                                                    const modFreeImage::DecodeOptions& options,
                                                    SharedBlock& offered,
                                                    const std::atomic<bool>* abandoned) {
    const uint64_t memoryLimit = MemoryLimitFor(options.maxPixels);
    const auto send = [&] {
        if (!EnsureReady(memoryLimit)) {
            return false;
        }
        if (!SetBusy(m_pid, abandoned)) {
            kill(m_pid, SIGKILL);
        }
        return SendRequest(file, path, options, offered);
    };
    // One retry with a fresh process when the one kept ready has gone meanwhile.
    bool sent = send();
    if (!sent && m_pid > 0 && (abandoned == nullptr || !abandoned->load())) {
        SetBusy(0, nullptr);
        Retire();
        sent = send();
    }
    if (!sent) {
        return Unsafe(kTextUnsafeStart);
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_limits.timeLimitMs);
    std::vector<uint8_t> message;
    std::vector<int> fds;
    DecodeReply reply;
    for (bool sizeKnown = false;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        bool timedOut = false;
        if (!ReceiveMessage(m_socket, message, kMaxMessage, fds,
                            static_cast<int>(std::max<int64_t>(left.count(), 0)), &timedOut)) {
            return Unsafe(timedOut ? kTextUnsafeTime : kTextUnsafeCrash);
        }
        reply = {};
        if (message.size() >= sizeof(reply)) {
            std::memcpy(&reply, message.data(), sizeof(reply));
        }
        if (reply.errorCode != kReplySizeNotice) {
            break;
        }
        // Once only, and only for a size within the pixel limit.
        const uint64_t pixels = static_cast<uint64_t>(std::max(reply.width, 0)) *
                                static_cast<uint64_t>(std::max(reply.height, 0));
        if (sizeKnown || !fds.empty() || message.size() != sizeof(reply) ||
            (options.maxPixels > 0 && pixels > static_cast<uint64_t>(options.maxPixels))) {
            CloseAll(fds);
            return Unsafe(kTextUnsafeCrash);
        }
        sizeKnown = true;
        deadline +=
            std::chrono::milliseconds(TimeLimitForPixels(m_limits, pixels) - m_limits.timeLimitMs);
    }
    const size_t fdsExpected = reply.errorCode == 0 && reply.inOfferedBlock == 0 ? 1 : 0;
    uint64_t metadataLength = 0;
    for (const uint32_t length : reply.metadataLengths) {
        metadataLength += length;
    }
    if (message.size() < sizeof(reply) ||
        uint64_t{reply.descriptionLength} + metadataLength != message.size() - sizeof(reply) ||
        fds.size() != fdsExpected || (reply.inOfferedBlock != 0 && offered.fd < 0)) {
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
    result.hasTransparency = reply.hasTransparency != 0;
    result.fullWidth = reply.fullWidth;
    result.fullHeight = reply.fullHeight;
    result.scaleDenominator = reply.scaleDenominator;
    result.frameCount = std::max(reply.frameCount, 1);
    const char* block =
        reinterpret_cast<const char*>(message.data()) + sizeof(reply) + reply.descriptionLength;
    std::string* blocks[] = {&result.exif, &result.icc, &result.xmp, &result.comment};
    for (size_t i = 0; i < 4; ++i) {
        blocks[i]->assign(block, reply.metadataLengths[i]);
        block += reply.metadataLengths[i];
    }
    return result;
}

DecoderProcess& SharedDecoder() {
    static DecoderProcess decoder;
    return decoder;
}

} // namespace orv::sandbox
