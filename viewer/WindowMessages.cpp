/*
 * Turns the window's events into window messages. Wheel events become a wheel message and every
 * resize becomes a size message. Resizes of a normal window that the program did not make itself
 * are also counted into bursts, whose end the single-shot burst timer detects.
 */
#include "viewer/WindowMessages.h"

#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

namespace orv::viewer {

WindowMessages::WindowMessages(QObject* parent) : QObject(parent) {
    m_burstTimer.setSingleShot(true);
    m_burstTimer.setInterval(kBurstGapMs);
    connect(&m_burstTimer, &QTimer::timeout, this, &WindowMessages::EndBurst);
    connect(&m_hook, &MessageHook::NewMessage, this, &WindowMessages::OnEvent);
    m_ownTimer.setSingleShot(true);
    m_ownTimer.setInterval(kBurstGapMs);
    // The own-change flag outlives SetOwnChange(false) by one gap and is cleared here.
    connect(&m_ownTimer, &QTimer::timeout, this, [this] { m_ownChange = false; });
}

void WindowMessages::SetOwnChange(bool on) {
    if (on) {
        // Stopping a pending clear keeps a quick off-then-on from being ended early by the earlier
        // timer.
        m_ownTimer.stop();
        m_ownChange = true;
    } else {
        m_ownTimer.start();
    }
}

void WindowMessages::Attach(QWidget* window, bool attach) {
    m_hook.Attach(window, attach);
    if (!attach) {
        m_burstTimer.stop();
        m_resizes = 0;
    }
}

bool WindowMessages::Raise(uint32_t message, int64_t wParam, int64_t lParam) {
    bool cancel = false;
    emit NewMessage(message, wParam, lParam, cancel);
    return cancel;
}

void WindowMessages::OnEvent(QObject* target, QEvent* event, bool& cancel) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int32_t distance = wheel->angleDelta().y();
        // The shift goes through uint32_t so a negative distance shifts cleanly: -120 becomes
        // 0xFF880000, which is negative again as int32_t.
        const auto wParam = static_cast<int32_t>(static_cast<uint32_t>(distance) << 16);
        const QPoint at = wheel->globalPosition().toPoint();
        // The point 100,50 gives 0x00320064: y in the high half and x in the low half, each cut to
        // 16 bits.
        const int64_t lParam = (static_cast<int64_t>(at.y() & 0xFFFF) << 16) | (at.x() & 0xFFFF);
        cancel = Raise(kWmMouseWheel, wParam, lParam);
        return;
    }
    if (event->type() != QEvent::Resize) {
        return;
    }
    const auto* window = static_cast<QWidget*>(target);
    const bool normal = !(window->windowState() &
                          (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (!m_ownChange && normal) {
        ++m_resizes;
        m_burstTimer.start();
        // A first resize only arms the timer and the second opens the loop, so a single resize
        // never counts as a drag.
        if (m_resizes == 2) {
            Raise(kWmEnterSizeMove);
        }
        if (m_resizes >= 2) {
            Raise(kWmSizing);
        }
    }
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    // This is raised for every resize, including the program's own, and only its Cancel reaches
    // the filter.
    cancel = Raise(kWmSize, 0,
                   (static_cast<int64_t>(size.height() & 0xFFFF) << 16) | (size.width() & 0xFFFF));
}

void WindowMessages::EndBurst() {
    m_burstTimer.stop();
    // A lone resize ends with no message, because no enter message was raised for it.
    const bool burst = m_resizes >= 2;
    m_resizes = 0;
    if (burst) {
        Raise(kWmExitSizeMove);
    }
}

} // namespace orv::viewer
