#pragma once
// The viewer's side of the decoder process: starts orvdecoder on first use, keeps it for the
// next pictures, and starts a new one when it has died. Each decode runs under a time limit
// that this side enforces; the process limits its own memory and confines itself. A crash, a
// hang or exhausted memory ends as code 170 with a text saying that the file could not be
// decoded safely; every other outcome is exactly what decoding in-process gives.

#include "picturebox/format/PictureDecoder.h"
#include "picturebox/sandbox/DecoderProtocol.h"
#include "picturebox/sandbox/SharedPixels.h"

#include <mutex>
#include <string>
#include <sys/types.h>

namespace orv::sandbox {

inline constexpr const char* kTextUnsafeCrash =
    "The file could not be decoded safely (the decoder stopped unexpectedly)";
inline constexpr const char* kTextUnsafeTime =
    "The file could not be decoded safely (decoding took too long)";
inline constexpr const char* kTextUnsafeMemory =
    "The file could not be decoded safely (decoding needed too much memory)";
inline constexpr const char* kTextUnsafeStart =
    "The file could not be decoded safely (the decoder process could not be started)";

struct DecoderLimits {
    // How long one decode may take, in milliseconds, before the process is killed.
    int timeLimitMs = 30'000;
    // Address space of the process in bytes; 0 takes three quarters of the physical memory,
    // enough for any picture under the pixel limit that the machine could hold at all.
    uint64_t memoryLimitBytes = 0;
};

class DecoderProcess {
public:
    // helperPath: the orvdecoder program; empty takes the one beside this library.
    explicit DecoderProcess(std::string helperPath = {}, DecoderLimits limits = {});
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Decodes the file at path as modFreeImage::DecodeFile does, in the decoder process. The
    // pixels of a success live in memory shared with the process (no copy).
    modFreeImage::DecodeResult DecodeFile(const std::string& path,
                                          const modFreeImage::DecodeOptions& options);

    // The protections of the running process (starting it when needed); no bits when it
    // cannot be started.
    Hello Protections();

    // Limits for processes started from now on; a running process is stopped.
    void SetLimits(const DecoderLimits& limits);
    const DecoderLimits& Limits() const { return m_limits; }

    // The process id of the running decoder, 0 when none runs.
    pid_t ProcessId() const { return m_pid; }

    // Ends the running process, if any; the next decode starts a new one.
    void Stop();

    // orvdecoder beside the shared library or program holding this code.
    static std::string DefaultHelperPath();

private:
    // Members ending in Locked expect m_mutex to be held.
    void StopLocked();
    bool EnsureRunning();
    bool Start();
    bool SendRequest(const std::string& path, const modFreeImage::DecodeOptions& options,
                     const SharedBlock& offered);
    // One request and its reply; offered is emptied when the reply hands it out as the pixels.
    modFreeImage::DecodeResult Exchange(const std::string& path,
                                        const modFreeImage::DecodeOptions& options,
                                        SharedBlock& offered);
    modFreeImage::DecodeResult Unsafe(const char* text);

    std::mutex m_mutex;
    std::string m_helperPath;
    DecoderLimits m_limits;
    pid_t m_pid = 0;
    int m_socket = -1;
    Hello m_hello;
};

// The process shared by every picture control of the program.
DecoderProcess& SharedDecoder();

} // namespace orv::sandbox
