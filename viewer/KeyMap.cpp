#include "viewer/KeyMap.h"

#include "picturebox/control/InputCodes.h"

namespace orv::viewer {
namespace {

constexpr bool kPress = false;
constexpr bool kRelease = true;

constexpr KeyBinding kBindings[] = {
    {0, kVkSpace, kPress, KeyAction::Run, "mnuStartSlideShow"},
    {0, 'I', kPress, KeyAction::Trigger, "mnuShowInfoBar"},
    {0, kVkHome, kPress, KeyAction::ShowFirst},
    {0, kVkEnd, kPress, KeyAction::ShowLast},
    {0, kVkPageDown, kPress, KeyAction::ShowNext},
    {0, kVkPageUp, kPress, KeyAction::ShowPrevious},
    {0, kVkEscape, kPress, KeyAction::Exit},
    {0, kVkReturn, kPress, KeyAction::ActualSize},
    {0, kVkDelete, kPress, KeyAction::DeleteToTrash},
    {0, kVkLeft, kPress, KeyAction::ScrollLeft},
    {0, kVkRight, kPress, KeyAction::ScrollRight},
    {0, kVkUp, kPress, KeyAction::ScrollUp},
    {0, kVkDown, kPress, KeyAction::ScrollDown},
    {0, kVkLeft, kRelease, KeyAction::StopScrolling},
    {0, kVkRight, kRelease, KeyAction::StopScrolling},
    {0, kVkUp, kRelease, KeyAction::StopScrolling},
    {0, kVkDown, kRelease, KeyAction::StopScrolling},
    {0, 'M', kRelease, KeyAction::ContextMenu},
    {kShiftMask, kVkDelete, kPress, KeyAction::DeleteForGood},
    {kCtrlMask, 'Y', kPress, KeyAction::Trigger, "mnuZoomWindow"},
    {kCtrlMask, 'R', kPress, KeyAction::RereadFolder},
    {kCtrlMask, 'F', kPress, KeyAction::RunIfUsable, "mnuRepeatLastFilter"},
    {kCtrlMask, 'I', kPress, KeyAction::Run, "mnuInvert"},
    {kCtrlMask, 'G', kPress, KeyAction::Run, "mnuGrayscale"},
    {kCtrlMask, 'W', kPress, KeyAction::Run, "mnuWebSafe"},
    {kCtrlMask, 'O', kPress, KeyAction::Run, "mnuOpen"},
    {kCtrlMask, 'S', kPress, KeyAction::RunIfUsable, "mnuSave"},
    {kCtrlMask, kVkLeft, kPress, KeyAction::Run, "mnuRotateLeft"},
    {kCtrlMask, kVkRight, kPress, KeyAction::Run, "mnuRotateRight"},
    {kCtrlMask, 'P', kPress, KeyAction::Run, "mnuPrint"},
    {kCtrlMask, 'C', kPress, KeyAction::CopyToClipboard},
    {kCtrlMask, kVkSpace, kPress, KeyAction::CopyToSameTarget, "mnuCopyToSameTargetAsLast"},
    {kCtrlMask | kShiftMask, 'S', kPress, KeyAction::RunIfUsable, "mnuSaveAs"},
    {kAltMask, kVkReturn, kPress, KeyAction::FullScreen},
    {kAltMask, 'I', kPress, KeyAction::Run, "mnuResize"},
    {kAltMask, 'Z', kPress, KeyAction::Run, "mnuResampleToZoom"},
};

} // namespace

std::span<const KeyBinding> KeyBindings() {
    return kBindings;
}

const KeyBinding* FindKeyBinding(int16_t shift, int16_t key, bool release) {
    for (const KeyBinding& binding : kBindings) {
        if (binding.shift == shift && binding.key == key && binding.release == release) {
            return &binding;
        }
    }
    return nullptr;
}

} // namespace orv::viewer
