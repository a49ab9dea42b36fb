#pragma once
// The main window's toolbar as data: each button's key, tool tip, icon, the menu it drops down,
// and what a click on it does.

#include "viewer/WindowAction.h"

#include <span>

namespace orv::viewer {

struct ToolbarEntry {
    const char* key;
    const char* tooltip;
    const char* icon;
    const char* dropDownMenu; // menu popped up by a drop-down button, or nullptr
    WindowAction action;
    const char* command; // the menu entry of Run and Trigger, or nullptr
};

// In the order the toolbar shows them.
std::span<const ToolbarEntry> ToolbarButtons();

// The button of a key (lower case); nullptr for an unknown key.
const ToolbarEntry* FindToolbarButton(const char* key);

} // namespace orv::viewer
