/*
 * Computes every child rectangle of the main window from a LayoutMetrics in one pure call. It
 * chooses among four cases: full screen, the start-up cover, and a normal window with or without
 * the toolbar.
 */
#include "viewer/WindowLayout.h"

namespace orv::viewer {

WindowLayout ComputeWindowLayout(const LayoutMetrics& m) {
    WindowLayout layout;
    const int cw = m.clientWidth;
    const int ch = m.clientHeight;
    if (m.fullScreen) {
        layout.layoutCase = LayoutCase::FullScreen;
        // In full screen the picture fills the client area and the buttons sit in the top-right
        // corner, while proc and info both lie along the bottom edge over the picture.
        layout.buttons = QRect(cw - m.buttonsWidth, 0, m.buttonsWidth, m.buttonsHeight);
        layout.picture = QRect(0, 0, cw, ch);
        layout.proc = QRect(0, ch - m.procHeight, cw, m.procHeight);
        layout.info = QRect(0, ch - m.infoHeight, cw, m.infoHeight);
        return layout;
    }
    if (m.startupLock) {
        layout.layoutCase = LayoutCase::Starting;
        layout.cover = QRect(0, 0, cw, ch);
        return layout;
    }
    // The vertical bar is two twips shorter than the sum below gives; that is less than a pixel.
    if (m.toolbarVisible) {
        layout.layoutCase = LayoutCase::WithToolbar;
        // Example: LH 2, TH 30, HH 17, SH 20 and CH 600 put the picture at y 32 with height 531,
        // the horizontal bar at y 563 and the status strip at y 580.
        const int top = m.lineHeight + m.toolbarHeight;
        layout.picture = QRect(0, top, cw - m.vsWidth,
                               ch - (m.toolbarHeight + m.hsHeight + m.statusHeight + m.lineHeight));
        layout.line = QRect(0, m.toolbarTop + m.toolbarHeight, cw, m.lineHeight);
        layout.vs = QRect(cw - m.vsWidth, top, m.vsWidth,
                          ch - m.statusHeight - m.hsHeight - m.toolbarHeight);
    } else {
        layout.layoutCase = LayoutCase::WithoutToolbar;
        layout.picture = QRect(0, 0, cw - m.vsWidth, ch - (m.hsHeight + m.statusHeight));
        layout.vs = QRect(cw - m.vsWidth, 0, m.vsWidth, ch - m.statusHeight - m.hsHeight);
    }
    // Top plus height is the first pixel below the picture, one more than QRect::bottom().
    layout.hs =
        QRect(0, layout.picture.top() + layout.picture.height(), cw - m.vsWidth, m.hsHeight);
    layout.proc = QRect(0, ch - m.statusHeight, cw, m.statusHeight);
    return layout;
}

} // namespace orv::viewer
