/*
 * With blinkTimes 3, ticks give Show, Hide, Show, Hide, Show, Hide, End: the fourth "on" phase
 * ends and resets.
 */
#include "viewer/widgets/BlinkCycle.h"

namespace orv::viewer {

BlinkCycle::Step BlinkCycle::Tick(int16_t blinkTimes) {
    m_phase = !m_phase;
    if (!m_phase) {
        return Step::Hide;
    }
    ++m_count;
    if (m_count >= static_cast<int32_t>(blinkTimes) + 1) {
        m_count = 0;
        m_phase = false;
        return Step::End;
    }
    return Step::Show;
}

} // namespace orv::viewer
