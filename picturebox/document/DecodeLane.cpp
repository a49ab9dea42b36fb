/*
 * Runs one decode thread per lane. A mutex guards the waiting job, the pending limits, the
 * in-flight flag and the stop request. Start and Cancel change these under the lock, then kill the
 * running decode through m_decoder.Cancel outside the lock. Run takes one job at a time and
 * decodes without the lock. It calls Done only if nobody set that job's flag.
 */
#include "picturebox/document/DecodeLane.h"

#include <utility>

namespace orv {

// m_thread is declared last, so it is constructed last, and Run only starts once every other
// member already exists.
DecodeLane::DecodeLane(Done done, ProcessStart start, sandbox::DecoderLimits limits)
    : m_done(std::move(done)), m_decoder(std::string(), limits),
      m_thread([this, start] { Run(start); }) {}

DecodeLane::~DecodeLane() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.reset();
        AbandonLocked();
    }
    // The running decode is killed outside the lock so that Run can reach the lock again, notice
    // m_stopping and return; join then waits for it.
    m_decoder.Cancel();
    m_wake.notify_all();
    m_thread.join();
}

bool DecodeLane::AbandonLocked() {
    if (!m_inFlight) {
        return false;
    }
    m_inFlight->store(true);
    return true;
}

void DecodeLane::Start(uint64_t ticket, std::string path, modFreeImage::DecodeOptions options) {
    bool kill = false;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = Job{ticket, std::move(path), std::move(options)};
        // The waiting job is simply replaced. A kill is only needed when a decode is actually
        // running.
        kill = AbandonLocked();
    }
    if (kill) {
        m_decoder.Cancel();
    }
    m_wake.notify_all();
}

void DecodeLane::Cancel() {
    bool kill = false;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.reset();
        kill = AbandonLocked();
    }
    if (kill) {
        m_decoder.Cancel();
    }
}

void DecodeLane::SetLimits(const sandbox::DecoderLimits& limits) {
    const std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void DecodeLane::Run(ProcessStart start) {
    if (start == ProcessStart::AtOnce) {
        // The process gets ready while the program builds its window.
        m_decoder.Protections();
    }
    for (;;) {
        Job job;
        std::shared_ptr<std::atomic<bool>> abandoned;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wakeups. Stopping is checked before the
            // waiting job, so nothing new starts during destruction.
            m_wake.wait(lock, [this] { return m_stopping || m_waiting.has_value(); });
            if (m_stopping) {
                return;
            }
            // New limits are applied between decodes, never to a decode that is already running.
            if (m_limits) {
                m_decoder.SetLimits(*m_limits);
                m_limits.reset();
            }
            job = std::move(*m_waiting);
            m_waiting.reset();
            // Each job gets a fresh flag, so abandoning an older job cannot mark a newer one. The
            // local shared_ptr keeps the flag alive after m_inFlight is reset.
            abandoned = std::make_shared<std::atomic<bool>>(false);
            m_inFlight = abandoned;
        }
        modFreeImage::DecodeResult result =
            m_decoder.DecodeFile(job.path, job.options, abandoned.get());
        {
            const std::lock_guard lock(m_mutex);
            m_inFlight.reset();
        }
        // Done runs without the lock held, so it may call Start or Cancel itself.
        if (!abandoned->load()) {
            m_done(job.ticket, std::move(result));
        }
    }
}

} // namespace orv
