#pragma once
// Keys as the viewer's key map names them: virtual-key codes (65 for A, 33 for Page Up, ...)
// and the modifier mask Shift 1, Ctrl 2, Alt 4, compared for equality.

#include <Qt>
#include <cstdint>

namespace orv::viewer {

inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

// The virtual-key code of a key; 0 for a key the map never names.
int16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The modifier mask of a set of modifiers (the keypad flag is no modifier).
int16_t ShiftMaskOf(Qt::KeyboardModifiers modifiers);

} // namespace orv::viewer
