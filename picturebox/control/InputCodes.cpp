/*
 * Translates Qt key values, modifier flags and mouse buttons into the small integer codes the
 * control's key and mouse events carry. VirtualKeyCode tries the keypad table in KeypadCode first
 * when the keypad modifier is set, then letters and digits, the F-key range and a fixed table.
 * ShiftState and MouseButtonsCode OR single bits together.
 */
#include "picturebox/control/InputCodes.h"

namespace orv {

namespace {

// Returns -1 rather than 0 so the caller can tell a key with no keypad code from one that has a
// code and fall back to the main-keyboard table. Digits map by offset: Qt::Key_7 gives 96 + 7 =
// 103.
int16_t KeypadCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return static_cast<int16_t>(96 + (qtKey - Qt::Key_0));
    }
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
    // Comma shares 110 with Period on the keypad, while off the keypad they get 188 and 190.
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return -1;
    }
}

} // namespace

int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    // A keypad key with no keypad code, such as Enter or an arrow, skips this branch and is looked
    // up as a main-keyboard key below, so keypad Enter gives 13.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        const int16_t code = KeypadCode(qtKey);
        if (code >= 0) {
            return code;
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<int16_t>(qtKey); // Qt uses the ASCII codes of the capitals and digits
    }
    // Qt's F-key values are consecutive, so the offset gives the code: F1 is 112, F3 is 112 + 2 =
    // 114, F24 is 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Backtab is what Qt reports for Shift+Tab, so it gets the Tab code; the Shift bit comes
    // separately from ShiftState.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kVkReturn;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return kVkEscape;
    case Qt::Key_Space:
        return kVkSpace;
    case Qt::Key_PageUp:
        return kVkPageUp;
    case Qt::Key_PageDown:
        return kVkPageDown;
    case Qt::Key_End:
        return kVkEnd;
    case Qt::Key_Home:
        return kVkHome;
    case Qt::Key_Left:
        return kVkLeft;
    case Qt::Key_Up:
        return kVkUp;
    case Qt::Key_Right:
        return kVkRight;
    case Qt::Key_Down:
        return kVkDown;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return kVkDelete;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
        return 186;
    // Plus and Equal both map to 187.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Slash:
        return 191;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    default:
        return 0;
    }
}

// The Meta modifier and the keypad flag have no bit and are dropped; Shift with Ctrl gives 1 | 2 =
// 3.
int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
    int16_t state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        state |= kShiftMask;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        state |= kCtrlMask;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        state |= kAltMask;
    }
    return state;
}

int16_t MouseButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kButtonLeft;
    case Qt::RightButton:
        return kButtonRight;
    case Qt::MiddleButton:
        return kButtonMiddle;
    default:
        return 0;
    }
}

// Only the three mapped buttons are tested, so other buttons add nothing; left and middle held
// give 1 | 4 = 5.
int16_t MouseButtonsCode(Qt::MouseButtons buttons) {
    int16_t code = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (buttons.testFlag(b)) {
            code |= MouseButtonCode(b);
        }
    }
    return code;
}

} // namespace orv
