#pragma once
// The viewer's keys as data: which key, pressed or released with exactly which of Shift, Ctrl and
// Alt, does what. The window looks a key up here and carries the action out.

#include <cstdint>
#include <span>

namespace orv::viewer {

enum class KeyAction {
    Run,         // the menu command named, whether or not its entry is usable
    RunIfUsable, // the menu command named, only while its entry is enabled and shown
    Trigger,     // the entry named, as a click on it (a checked entry toggles)
    ShowFirst,
    ShowLast,
    ShowNext,
    ShowPrevious,
    Exit,
    ActualSize,    // zoom to 100 %
    DeleteToTrash, // while Delete is usable
    DeleteForGood, // while Delete is usable
    ScrollLeft,    // scrolls while the key is held
    ScrollRight,
    ScrollUp,
    ScrollDown,
    StopScrolling,
    RereadFolder,     // the shown file's folder read again, its entry selected
    CopyToClipboard,  // the original picture
    CopyToSameTarget, // Copy To the folder used last, once the File menu is brought up to date
    FullScreen,
    ContextMenu,
};

struct KeyBinding {
    int16_t shift = 0;
    int16_t key = 0;
    bool release = false;
    KeyAction action = KeyAction::Run;
    // The menu entry of Run, RunIfUsable and Trigger.
    const char* command = nullptr;
};

std::span<const KeyBinding> KeyBindings();

// The binding of a key pressed (or released) with exactly these shift bits; nullptr when the key
// does nothing.
const KeyBinding* FindKeyBinding(int16_t shift, int16_t key, bool release);

} // namespace orv::viewer
