/*
 * Only Toggle changes the state. Entering saves the placement, and leaving keeps it for the window
 * to restore.
 */
#include "viewer/FullScreen.h"

namespace orv::viewer {

FullScreen::Change FullScreen::Toggle(bool force, const Placement& now) {
    if (m_on && force) {
        return Change::StayOn;
    }
    m_on = !m_on;
    if (!m_on) {
        return Change::Leave;
    }
    m_savedMaximised = now.maximised;
    // When maximised, the normal geometry is kept instead.
    m_savedGeometry = now.maximised ? now.normalGeometry : now.geometry;
    return Change::Enter;
}

} // namespace orv::viewer
