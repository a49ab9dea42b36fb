/*
 * Translates Qt key events into the key map's terms. Letters and digits become their own uppercase
 * character codes, so the map can name keys as 'I' or 'Y'.
 */
#include "viewer/KeyCodes.h"

namespace orv::viewer {

int16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Key_S gives 65 + 18 = 83, the code of 'S'.
        return static_cast<int16_t>(65 + (qtKey - Qt::Key_A));
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Digits of the numeric keypad have codes of their own (96 to 105).
        const int base = modifiers.testFlag(Qt::KeypadModifier) ? 96 : 48;
        return static_cast<int16_t>(base + (qtKey - Qt::Key_0));
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        // F1 to F12 give 112 to 123. F13 and above fall to 0.
        return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and the keypad's Enter both give 13.
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Plus:
        // Plus, Minus and Slash depend on the keypad flag (107 or 187, for instance), while
        // Asterisk is 106 either way.
        return modifiers.testFlag(Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus:
        return modifiers.testFlag(Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Slash:
        return modifiers.testFlag(Qt::KeypadModifier) ? 111 : 191;
    default:
        return 0;
    }
}

int16_t ShiftMaskOf(Qt::KeyboardModifiers modifiers) {
    // Meta and the keypad flag are left out. Ctrl+Shift gives 3 and matches only bindings whose
    // mask is exactly 3.
    int16_t mask = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        mask |= kShiftMask;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        mask |= kCtrlMask;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        mask |= kAltMask;
    }
    return mask;
}

} // namespace orv::viewer
