#pragma once
// The layout pass of the main window worked out without a window: where the picture, the line
// under the toolbar, the two scroll bars, the progress strip, the navigation panel, the info
// bar and the cover panel go for a given client size and chrome. All values are client pixels
// of the window, below the menu bar when it is shown.

#include <QRect>

namespace orv::viewer {

struct LayoutMetrics {
    int clientWidth = 0;  // CW
    int clientHeight = 0; // CH
    bool fullScreen = false;
    bool startupLock = false;
    bool toolbarVisible = true;
    int toolbarTop = 0;
    int toolbarHeight = 0; // TH
    int lineHeight = 0;    // LH, the line under the toolbar
    int vsWidth = 0;       // VW
    int hsHeight = 0;      // HH
    int statusHeight = 0;  // SH
    int buttonsWidth = 0;  // the navigation panel
    int buttonsHeight = 0;
    int procHeight = 0; // the progress strip in full screen
    int infoHeight = 0; // the info bar docked along the bottom edge
};

// Which case of the pass applies.
enum class LayoutCase { FullScreen, Starting, WithToolbar, WithoutToolbar };

// The places of the pass. A rectangle the case does not place is null.
struct WindowLayout {
    LayoutCase layoutCase = LayoutCase::WithToolbar;
    QRect picture;
    QRect line;
    QRect hs;
    QRect vs;
    QRect proc;
    QRect buttons;
    QRect info;
    QRect cover;
};

// Sizes may come out negative for a tiny window; the caller places them as empty.
WindowLayout ComputeWindowLayout(const LayoutMetrics& m);

} // namespace orv::viewer
