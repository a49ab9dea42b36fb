#pragma once
// The viewer's side of the decoder process. Every picture is decoded by a fresh orvdecoder
// process, so that nothing one file did to the codec libraries (a heap it corrupted, state it
// left) can affect the next: the process is ended after its reply, and the next one is started
// at once and initialises while the viewer shows the picture, so that it is ready for the next
// request. Each decode runs under a time limit that this side enforces, longer for a picture the
// decoder reports as large; the process limits its own memory, sized from the pixel limit, and
// confines itself. A crash, a hang or exhausted memory ends as code 170 with a text saying that
// the file could not be decoded safely; every other outcome is exactly what decoding in-process
// gives.

#include "picturebox/format/PictureDecoder.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/SharedPixels.h"

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orv::sandbox {

inline constexpr const char* kTextUnsafeCrash =
    "The file could not be decoded safely (the decoder stopped unexpectedly)";
inline constexpr const char* kTextUnsafeTime =
    "The file could not be decoded safely (decoding took too long)";
inline constexpr const char* kTextUnsafeMemory =
    "The file could not be decoded safely (decoding needed too much memory)";
inline constexpr const char* kTextUnsafeStart =
    "The file could not be decoded safely (the decoder process could not be started)";

// True for a failure of the decoder process itself (a crash, a hang, exhausted memory, no
// process), as opposed to a file its decoders refused.
bool DecodedUnsafely(const modFreeImage::DecodeResult& result);

struct DecoderLimits {
    // How long one decode may take, in milliseconds, before the process is killed; a picture
    // whose size the decoder reports gets timePerMegapixelMs more for each million pixels.
    int timeLimitMs = 30'000;
    // Address space of the process in bytes (also the largest memory file it may make); 0 sizes
    // it from the request's pixel limit (MemoryLimitForPixels).
    uint64_t memoryLimitBytes = 0;
    int timePerMegapixelMs = 100;
    // Added to the process's scheduling niceness: background decodes give way to the rest.
    int niceness = 0;
};

// What the process needs besides the picture, and what one pixel may take while decoding: the
// codec's own bitmap (up to 16-bit RGBA) and the converted pixels.
inline constexpr uint64_t kDecoderBaseMemory = uint64_t{512} << 20;
inline constexpr uint64_t kDecoderBytesPerPixel = 12;
// The most the decoder's standard error passes on to the viewer's, for each picture.
inline constexpr size_t kDecoderOutputCap = 64 * 1024;

// The address-space limit for a pixel limit: the base and kDecoderBytesPerPixel a pixel, but no
// more than three quarters of the physical memory (which is also the limit without a pixel
// limit, maxPixels <= 0).
uint64_t MemoryLimitForPixels(int64_t maxPixels);

// The time limit of a decode whose picture has pixels pixels (0 when its size is not known).
int64_t TimeLimitForPixels(const DecoderLimits& limits, uint64_t pixels);

class DecoderProcess {
public:
    // helperPath: the orvdecoder program; empty takes the one beside this library.
    explicit DecoderProcess(std::string helperPath = {}, DecoderLimits limits = {});
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Decodes the file at path as modFreeImage::DecodeFile does, in the decoder process. The
    // pixels of a success live in memory shared with the process (no copy).
    // abandoned, when given, is a flag another thread may set and then call Cancel: the decode
    // ends at once with the crash text, and its result means nothing.
    modFreeImage::DecodeResult DecodeFile(const std::string& path,
                                          const modFreeImage::DecodeOptions& options,
                                          const std::atomic<bool>* abandoned = nullptr);

    // Kills the process of the decode in flight, if any, from any thread and without waiting
    // for that decode. Set the decode's abandoned flag first, so that a decode about to send
    // its request sees it.
    void Cancel();

    // The protections of the running process (starting it when needed); no bits when it
    // cannot be started.
    Hello Protections();

    // Limits for processes started from now on; a running process is stopped.
    void SetLimits(const DecoderLimits& limits);
    const DecoderLimits& Limits() const { return m_limits; }

    // The process id of the decoder kept ready for the next picture, 0 when none runs.
    pid_t ProcessId() const { return m_pid; }

    // Ends the process kept ready, if any; the next decode starts a new one.
    void Stop();

    // orvdecoder beside the shared library or program holding this code.
    static std::string DefaultHelperPath();

private:
    // Members ending in Locked expect m_mutex to be held.
    void StopLocked();
    uint64_t MemoryLimitFor(int64_t maxPixels) const;
    // A process with this memory limit that has said hello, starting one when needed.
    bool EnsureReady(uint64_t memoryLimit);
    // Starts a process without waiting for its hello.
    bool Spawn(uint64_t memoryLimit);
    bool AwaitHello();
    // Ends the process after its picture and passes on what it wrote to standard error.
    void Retire();
    // Collects the processes that were ended, waiting for them or only those already gone.
    void ReapEnded(bool wait);
    bool SendRequest(int file, const std::string& path, const modFreeImage::DecodeOptions& options,
                     const SharedBlock& offered);
    // One request and its reply; offered is emptied when the reply hands it out as the pixels.
    modFreeImage::DecodeResult Exchange(int file, const std::string& path,
                                        const modFreeImage::DecodeOptions& options,
                                        SharedBlock& offered, const std::atomic<bool>* abandoned);
    modFreeImage::DecodeResult Unsafe(const char* text);
    // Marks the process as the one a decode waits for (pid 0: none); false when the decode was
    // abandoned meanwhile.
    bool SetBusy(pid_t pid, const std::atomic<bool>* abandoned);

    std::mutex m_mutex;
    // Guards m_busyPid only, so that Cancel never waits for a decode; the process is not
    // collected while it is marked busy, so its pid cannot have been reused when Cancel kills.
    std::mutex m_cancelMutex;
    pid_t m_busyPid = 0;
    std::string m_helperPath;
    DecoderLimits m_limits;
    pid_t m_pid = 0;
    int m_socket = -1;
    int m_errors = -1; // read end of the process's standard error
    uint64_t m_memoryLimit = 0;
    std::vector<pid_t> m_ending; // killed, not yet collected
    bool m_ready = false;        // its hello has come
    Hello m_hello;
};

// The process shared by every picture control of the program.
DecoderProcess& SharedDecoder();

} // namespace orv::sandbox
