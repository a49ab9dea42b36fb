#pragma once
// The main window's full-screen state and the placement it comes back to when full screen
// ends.

#include <QRect>

namespace orv::viewer {

class FullScreen {
public:
    // Where the window is: maximised or not, its geometry, and its geometry when not maximised.
    struct Placement {
        bool maximised = false;
        QRect geometry;
        QRect normalGeometry;
    };

    bool On() const { return m_on; }

    // What a toggle does: forced, it turns full screen on or keeps it on; otherwise it turns
    // the state over.
    enum class Change { Enter, Leave, StayOn };
    // Toggles with the window's placement now. Entering remembers it; a window already in full
    // screen keeps the placement from before, which would otherwise become the whole screen.
    Change Toggle(bool force, const Placement& now);

    // The placement to come back to: a maximised window comes back maximised over its normal
    // geometry.
    const QRect& SavedGeometry() const { return m_savedGeometry; }
    bool SavedMaximised() const { return m_savedMaximised; }

private:
    bool m_on = false;
    QRect m_savedGeometry;
    bool m_savedMaximised = false;
};

} // namespace orv::viewer
