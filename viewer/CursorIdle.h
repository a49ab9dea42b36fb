#pragma once
// When full screen hides the mouse cursor and the navigation panel: after three seconds
// without activity. Activity is a cursor move of 11 pixels or more in x or y since the last
// tick, or anything the window reports as busy (another window in front, the cursor over the
// panel, the context menu open). Times are milliseconds of a steady clock; positions are
// screen pixels.

#include <QPoint>
#include <QRect>
#include <cstdint>

namespace orv::viewer {

class CursorIdle {
public:
    static constexpr int64_t kIdleMs = 3000;
    static constexpr int kMoveThreshold = 11;

    enum class Change { None, Hide, Show };

    // Full screen begins: the cursor is hidden at once, as if the last activity lay 5 s back.
    void Start(int64_t nowMs, QPoint cursor);
    // One tick of the cursor timer: what to do with the cursor and the panel.
    Change Tick(int64_t nowMs, QPoint cursor, bool busy);
    bool Hidden() const { return m_hidden; }

    // The cursor counts as over the panel (in the top-right corner) when it is right of the
    // panel's left edge and above its bottom edge.
    static bool OverPanel(QPoint cursor, const QRect& panel);

private:
    int64_t m_lastActivity = 0;
    QPoint m_last;
    bool m_hidden = false;
};

} // namespace orv::viewer
