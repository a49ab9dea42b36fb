#pragma once
// The numbers the control's input events carry: virtual-key codes for KeyDown and KeyUp, the
// shift state (1 Shift, 2 Ctrl, 4 Alt) and the mouse button codes (1 left, 2 right, 4 middle),
// made from Qt's keys, modifiers and buttons.

#include <Qt>
#include <cstdint>

namespace orv {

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
