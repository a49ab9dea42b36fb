#pragma once
// The progress events of the image-processing passes. Every pass raises InitProgress once at its
// start, Progress after each processed pixel column (the positions each pass defines), and
// Complete once at the end with the elapsed time of the pass. Events are raised synchronously on
// the caller's thread, in order, whatever the pass does internally (several threads, strips of
// columns).
//
// The sink decides what to do with them; a sink that lets the event loop run after an event
// can throttle that with YieldThrottle, so yielding never dominates a pass while the events
// themselves are still raised exactly as the pass defines them.

#include <chrono>
#include <cstdint>
#include <string>

namespace orv::imaging {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Once at the start of a pass; lMax is the last position the pass will report (it may be 0
    // or negative for pictures too small to process).
    virtual void InitProgress(int32_t lMax, const std::string& sDescription) = 0;
    // After each processed column with the pass's position for that column.
    virtual void Progress(int32_t lPosition, const std::string& sDescription) = 0;
    // Once at the end; lTimeMs is the elapsed time of the pass in milliseconds.
    virtual void Complete(int32_t lTimeMs, const std::string& sDescription) = 0;
};

// Answers whether enough time has passed to yield to the event loop again. The first question
// is always answered yes, so a pass's first event is never held back.
class YieldThrottle {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{15};

    explicit YieldThrottle(std::chrono::milliseconds interval = kDefaultInterval)
        : m_interval(interval) {}

    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (m_yielded && now - m_last < m_interval) {
            return false;
        }
        m_yielded = true;
        m_last = now;
        return true;
    }

    // Makes the next question answer yes (for example at the start or end of a pass).
    void Reset() { m_yielded = false; }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    bool m_yielded = false;
};

} // namespace orv::imaging
