/*
 * Holds the toolbar's buttons as one fixed table in display order, and either hands the whole
 * table out or finds one entry by key with a linear scan.
 */
#include "viewer/ToolbarButtons.h"

#include <cstring>

namespace orv::viewer {
namespace {

using enum WindowAction;

// Drop-down buttons name a menu and no command, Run and Trigger buttons name a command, and the
// two navigation buttons need neither.
constexpr ToolbarEntry kToolbarButtons[] = {
    {"open", "Open... (CTRL+O)", "open", nullptr, Run, "mnuOpen"},
    {"save", "Save (CTRL+S)", "save", nullptr, Run, "mnuSave"},
    {"saveas", "Save As... (CTRL+SHIFT+S)", "saveas", nullptr, Run, "mnuSaveAs"},
    {"print", "Print (CTRL+P)", "print", nullptr, Run, "mnuPrint"},
    {"options", "Options", "options", "mnuOptions", DropDownMenu, nullptr},
    {"rotate_left", "Rotate Left (CTRL+LEFT)", "rotate_left", nullptr, Run, "mnuRotateLeft"},
    {"rotate_right", "Rotate Right (CTRL+RIGHT)", "rotate_right", nullptr, Run, "mnuRotateRight"},
    {"image", "Image", "image", "mnuImage", DropDownMenu, nullptr},
    {"magnify", "Zoom (NUM+ & NUM-) or Right mouse", "magnify", "mnuZoom", Trigger,
     "mnuZoomIndex(2)"},
    {"previous", "Previous (PAGE UP)", "left_green", nullptr, ShowPrevious, nullptr},
    {"next", "Next (PAGE DOWN)", "right_green", nullptr, ShowNext, nullptr},
    {"play", "Start Slide Show", "play", nullptr, Run, "mnuStartSlideShow"},
};

} // namespace

std::span<const ToolbarEntry> ToolbarButtons() {
    return kToolbarButtons;
}

const ToolbarEntry* FindToolbarButton(const char* key) {
    for (const ToolbarEntry& button : kToolbarButtons) {
        // The comparison is case-sensitive, so only the table's lower-case keys match. key must
        // not be null, since strcmp reads it.
        if (std::strcmp(button.key, key) == 0) {
            return &button;
        }
    }
    return nullptr;
}

} // namespace orv::viewer
