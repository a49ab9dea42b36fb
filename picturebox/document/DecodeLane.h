#pragma once
// One worker thread with a decoder process of its own, taking one decode at a time. A new
// decode abandons the one in flight (its process is killed at once) and any one still waiting,
// so that a run of requests never queues up. The process is started with the lane when its
// first decode is expected at once, otherwise with that decode, so that a lane that is not
// needed yet takes no processor time from the ones that are.

#include "picturebox/format/PictureDecoder.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orv {

class DecodeLane {
public:
    // Called on the lane's thread with the ticket and the result of each decode that was not
    // abandoned.
    using Done = std::function<void(uint64_t ticket, modFreeImage::DecodeResult result)>;

    enum class ProcessStart { AtOnce, WhenNeeded };

    explicit DecodeLane(Done done, ProcessStart start, sandbox::DecoderLimits limits = {});
    // Abandons the decode in flight and waits for the thread.
    ~DecodeLane();
    DecodeLane(const DecodeLane&) = delete;
    DecodeLane& operator=(const DecodeLane&) = delete;

    // Decodes path; returns at once. Abandons the decode in flight and the one waiting.
    void Start(uint64_t ticket, std::string path, modFreeImage::DecodeOptions options);
    // Abandons the decode in flight and the one waiting; Done is not called for them.
    void Cancel();
    // Limits for the decodes from now on.
    void SetLimits(const sandbox::DecoderLimits& limits);

private:
    struct Job {
        uint64_t ticket = 0;
        std::string path;
        modFreeImage::DecodeOptions options;
    };
    void Run(ProcessStart start);
    // Expects m_mutex held; true when a decode is in flight and was told to stop.
    bool AbandonLocked();

    Done m_done;
    sandbox::DecoderProcess m_decoder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_waiting;
    std::optional<sandbox::DecoderLimits> m_limits;
    std::shared_ptr<std::atomic<bool>> m_inFlight; // the abandoned flag of the decode running
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace orv
