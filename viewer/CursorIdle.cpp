/*
 * Decides when full screen hides and shows the cursor. Start marks the cursor hidden and dates the
 * last activity 5000 ms back, so a quiet first Tick is already idle and reports nothing. Each Tick
 * refreshes the activity time on a move or a busy flag, then reports only changes between hidden
 * and shown.
 */
#include "viewer/CursorIdle.h"

#include <cstdlib>

namespace orv::viewer {

void CursorIdle::Start(int64_t nowMs, QPoint cursor) {
    m_lastActivity = nowMs - 5000;
    m_last = cursor;
    m_hidden = true;
}

CursorIdle::Change CursorIdle::Tick(int64_t nowMs, QPoint cursor, bool busy) {
    // Compared with the previous tick's position, so drift under 11 pixels per tick never counts
    // as activity.
    const bool moved = std::abs(cursor.x() - m_last.x()) >= kMoveThreshold ||
                       std::abs(cursor.y() - m_last.y()) >= kMoveThreshold;
    if (busy || moved) {
        m_lastActivity = nowMs;
    }
    m_last = cursor;
    const bool idle = nowMs - m_lastActivity >= kIdleMs;
    if (idle && !m_hidden) {
        m_hidden = true;
        return Change::Hide;
    }
    if (!idle && m_hidden) {
        m_hidden = false;
        return Change::Show;
    }
    return Change::None;
}

bool CursorIdle::OverPanel(QPoint cursor, const QRect& panel) {
    // Only the left and bottom edges are tested, both exclusive.
    return cursor.x() > panel.left() && cursor.y() < panel.top() + panel.height();
}

} // namespace orv::viewer
