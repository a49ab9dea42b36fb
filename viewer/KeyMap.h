#pragma once
// The viewer's keys as data: which key, pressed or released with exactly which of Shift, Ctrl and
// Alt, does what. The window looks a key up here and carries the action out.

#include "viewer/WindowAction.h"

#include <cstdint>
#include <span>

namespace orv::viewer {

struct KeyBinding {
    int16_t shift = 0;
    int16_t key = 0;
    bool release = false;
    WindowAction action = WindowAction::Run;
    // The menu entry of Run, RunIfUsable and Trigger.
    const char* command = nullptr;
};

std::span<const KeyBinding> KeyBindings();

// The binding of a key pressed (or released) with exactly these shift bits; nullptr when the key
// does nothing.
const KeyBinding* FindKeyBinding(int16_t shift, int16_t key, bool release);

} // namespace orv::viewer
