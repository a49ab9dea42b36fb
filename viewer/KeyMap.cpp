/*
 * Holds a fixed table of key bindings. Each names a modifier mask, a key code, press or release,
 * an action and, for some actions, a menu name. FindKeyBinding picks the entry for a key event by
 * exact match on mask, key and direction, with the event first turned into codes by VirtualKeyOf
 * and ShiftMaskOf.
 */
#include "viewer/KeyMap.h"

#include "picturebox/control/InputCodes.h"

namespace orv::viewer {
namespace {

// The flag is named for release, so false marks a binding that acts on the key press.
constexpr bool kPress = false;
constexpr bool kRelease = true;

// Letters given as characters equal VirtualKeyOf's codes ('I' is 65 + 8 = 73). The arrow keys have
// both press and release entries bound to different actions, and 'M' acts only on release. Because
// masks compare for equality, Shift+Delete finds only DeleteForGood, and Ctrl+Shift+S finds only
// the Save As entry, never Ctrl+S.
constexpr KeyBinding kBindings[] = {
    {0, kVkSpace, kPress, WindowAction::Run, "mnuStartSlideShow"},
    {0, 'I', kPress, WindowAction::Trigger, "mnuShowInfoBar"},
    {0, kVkHome, kPress, WindowAction::ShowFirst},
    {0, kVkEnd, kPress, WindowAction::ShowLast},
    {0, kVkPageDown, kPress, WindowAction::ShowNext},
    {0, kVkPageUp, kPress, WindowAction::ShowPrevious},
    {0, kVkEscape, kPress, WindowAction::Exit},
    {0, kVkReturn, kPress, WindowAction::ActualSize},
    {0, kVkDelete, kPress, WindowAction::DeleteToTrash},
    {0, kVkLeft, kPress, WindowAction::ScrollLeft},
    {0, kVkRight, kPress, WindowAction::ScrollRight},
    {0, kVkUp, kPress, WindowAction::ScrollUp},
    {0, kVkDown, kPress, WindowAction::ScrollDown},
    {0, kVkLeft, kRelease, WindowAction::StopScrolling},
    {0, kVkRight, kRelease, WindowAction::StopScrolling},
    {0, kVkUp, kRelease, WindowAction::StopScrolling},
    {0, kVkDown, kRelease, WindowAction::StopScrolling},
    {0, 'M', kRelease, WindowAction::ContextMenu},
    {kShiftMask, kVkDelete, kPress, WindowAction::DeleteForGood},
    {kCtrlMask, 'Y', kPress, WindowAction::Trigger, "mnuZoomWindow"},
    {kCtrlMask, 'R', kPress, WindowAction::RereadFolder},
    {kCtrlMask, 'F', kPress, WindowAction::RunIfUsable, "mnuRepeatLastFilter"},
    {kCtrlMask, 'I', kPress, WindowAction::Run, "mnuInvert"},
    {kCtrlMask, 'G', kPress, WindowAction::Run, "mnuGrayscale"},
    {kCtrlMask, 'W', kPress, WindowAction::Run, "mnuWebSafe"},
    {kCtrlMask, 'O', kPress, WindowAction::Run, "mnuOpen"},
    {kCtrlMask, 'S', kPress, WindowAction::RunIfUsable, "mnuSave"},
    {kCtrlMask, kVkLeft, kPress, WindowAction::Run, "mnuRotateLeft"},
    {kCtrlMask, kVkRight, kPress, WindowAction::Run, "mnuRotateRight"},
    {kCtrlMask, 'P', kPress, WindowAction::Run, "mnuPrint"},
    {kCtrlMask, 'C', kPress, WindowAction::CopyToClipboard},
    {kCtrlMask, kVkSpace, kPress, WindowAction::CopyToSameTarget, "mnuCopyToSameTargetAsLast"},
    {kCtrlMask | kShiftMask, 'S', kPress, WindowAction::RunIfUsable, "mnuSaveAs"},
    {kAltMask, kVkReturn, kPress, WindowAction::FullScreen},
    {kAltMask, 'I', kPress, WindowAction::Run, "mnuResize"},
    {kAltMask, 'Z', kPress, WindowAction::Run, "mnuResampleToZoom"},
};

} // namespace

std::span<const KeyBinding> KeyBindings() {
    // The span views the static table, so it stays valid for the whole program.
    return kBindings;
}

// The first matching entry is returned, so table order decides between entries that share mask,
// key and direction. A combination with no entry, such as Ctrl+Alt (mask 6) with 'S', gives
// nullptr.
const KeyBinding* FindKeyBinding(int16_t shift, int16_t key, bool release) {
    for (const KeyBinding& binding : kBindings) {
        if (binding.shift == shift && binding.key == key && binding.release == release) {
            return &binding;
        }
    }
    return nullptr;
}

} // namespace orv::viewer
