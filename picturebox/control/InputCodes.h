#pragma once
// The numbers the control's input events carry: virtual-key codes for KeyDown and KeyUp, the
// shift state (1 Shift, 2 Ctrl, 4 Alt) and the mouse button codes (1 left, 2 right, 4 middle),
// made from Qt's keys, modifiers and buttons.

#include <Qt>
#include <cstdint>

namespace orv {

// Virtual-key codes by name, for the keys the programs bind. Letters and digits have the ASCII
// code of the capital or digit ('S' is the S key).
inline constexpr int16_t kVkReturn = 13;
inline constexpr int16_t kVkEscape = 27;
inline constexpr int16_t kVkSpace = 32;
inline constexpr int16_t kVkPageUp = 33;
inline constexpr int16_t kVkPageDown = 34;
inline constexpr int16_t kVkEnd = 35;
inline constexpr int16_t kVkHome = 36;
inline constexpr int16_t kVkLeft = 37;
inline constexpr int16_t kVkUp = 38;
inline constexpr int16_t kVkRight = 39;
inline constexpr int16_t kVkDown = 40;
inline constexpr int16_t kVkDelete = 46;

// The mouse button codes; MouseMove adds up those held.
inline constexpr int16_t kButtonLeft = 1;
inline constexpr int16_t kButtonRight = 2;
inline constexpr int16_t kButtonMiddle = 4;

// The bits of the shift state.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

// The virtual-key code of a Qt key. Keys of the numeric keypad (Qt::KeypadModifier) give the
// keypad codes (96-105 for the digits, 106 *, 107 +, 109 -, 110 ., 111 /); the same keys
// elsewhere give their main-keyboard codes. 0 for a key without a code.
int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

int16_t ShiftState(Qt::KeyboardModifiers modifiers);

// The code of one button (the button that changed in a press or release).
int16_t MouseButtonCode(Qt::MouseButton button);
// The codes of all buttons held, added up (the button argument of MouseMove).
int16_t MouseButtonsCode(Qt::MouseButtons buttons);

} // namespace orv
