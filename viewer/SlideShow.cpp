/*
 * Keeps the show's running flag and delay and drives a QTimer whose timeout calls the step given
 * at construction; Start and SetInterval rearm it through Arm, and Stop halts it.
 */
#include "viewer/SlideShow.h"

#include "common/TimerUtil.h"

#include <utility>

namespace orv::viewer {

SlideShow::SlideShow(std::function<void()> step) {
    m_timer.setInterval(m_interval);
    QObject::connect(&m_timer, &QTimer::timeout, [step = std::move(step)] { step(); });
}

bool SlideShow::Start(int fileCount) {
    if (fileCount <= 0) {
        return false;
    }
    m_running = true;
    Arm();
    return true;
}

void SlideShow::Stop() {
    m_running = false;
    m_timer.stop();
}

void SlideShow::SetInterval(int intervalMs) {
    m_interval = intervalMs;
    if (m_running) {
        Arm();
    }
}

// Does nothing while the timer is stopped, so a stopped or zero-delay show stays still.
void SlideShow::Restart() {
    if (m_timer.isActive()) {
        RearmTimer(m_timer, m_interval);
    }
}

void SlideShow::Arm() {
    if (m_interval > 0) {
        RearmTimer(m_timer, m_interval);
    } else {
        m_timer.stop();
    }
}

} // namespace orv::viewer
