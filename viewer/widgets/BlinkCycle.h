#pragma once
// The flash sequence of the image button, one timer tick at a time: each tick inverts the phase;
// an "on" phase counts one flash and shows the blink picture, an "off" phase hides it, and the
// "on" phase after the last flash ends the sequence without showing anything.

#include <cstdint>

namespace orv::viewer {

class BlinkCycle {
public:
    enum class Step { Show, Hide, End };

    // One tick for a blink of blinkTimes flashes. End resets the counter and the phase, so the
    // next tick starts a new blink.
    Step Tick(int16_t blinkTimes);

    int32_t Count() const { return m_count; }
    bool Phase() const { return m_phase; }

private:
    int32_t m_count = 0; // 32 bits so that the largest BlinkTimes still ends
    bool m_phase = false;
};

} // namespace orv::viewer
