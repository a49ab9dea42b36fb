#pragma once
// The main window's message event: an event filter on the window that raises NewMessage with
// the window-message numbers the viewer reacts to, before the window's own handling, and
// swallows the event when the handler sets Cancel. Qt reports no start or end of a user's
// sizing drag, so both are inferred: a second resize within kBurstGapMs of the one before is
// taken as the start of a drag (start of a size-move loop, then sizing), every later one of
// the burst as more sizing, and kBurstGapMs of quiet after a burst as the end of the loop.
// Resizes the program makes itself (SetOwnChange) and those of a maximised or full-screen
// window start no burst.

#include "common/MessageHook.h"

#include <QTimer>
#include <cstdint>

class QWidget;

namespace orv::viewer {

inline constexpr uint32_t kWmSize = 5;
inline constexpr uint32_t kWmSizing = 0x214;
inline constexpr uint32_t kWmMouseWheel = 0x20A;
inline constexpr uint32_t kWmEnterSizeMove = 0x231;
inline constexpr uint32_t kWmExitSizeMove = 0x232;

class WindowMessages : public QObject {
    Q_OBJECT

public:
    static constexpr int kBurstGapMs = 250;

    explicit WindowMessages(QObject* parent = nullptr);

    // attach true: report the messages of window; false: stop.
    void Attach(QWidget* window, bool attach);
    // While set, and for kBurstGapMs after it is cleared (the window system may report a
    // change late), resizes are the program's own and count as no sizing.
    void SetOwnChange(bool on);
    bool InBurst() const { return m_resizes >= 2; }
    // The quiet gap after the last resize has passed (the burst timer's tick).
    void EndBurst();
    const QTimer& BurstTimer() const { return m_burstTimer; }
    // The quiet gap that ends a burst (kBurstGapMs); tests lengthen it so that only their own
    // EndBurst ends one, however slowly a loaded machine runs them.
    void SetBurstGap(int ms) { m_burstTimer.setInterval(ms); }

signals:
    // wParam and lParam as the window message carries them: for a wheel message the signed
    // wheel distance in the high 16 bits of wParam; for a size message the client width and
    // height in the low and high halves of lParam.
    void NewMessage(uint32_t uMsg, int64_t wParam, int64_t lParam, bool& Cancel);

private:
    void OnEvent(QObject* target, QEvent* event, bool& cancel);
    bool Raise(uint32_t message, int64_t wParam = 0, int64_t lParam = 0);

    MessageHook m_hook;
    QTimer m_burstTimer;
    QTimer m_ownTimer;
    int m_resizes = 0;
    bool m_ownChange = false;
};

} // namespace orv::viewer
