// Mouse, auto-repeat and wheel input of the scroll bar. Coordinates are client pixels;
// "along" is Y on a vertical bar and X on a horizontal one.

#include "common/MessageHook.h"
#include "common/TimerUtil.h"
#include "common/core/OrvError.h"
#include "common/core/Rounding.h"
#include "scrollbar/ScrollBar.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace orv {

namespace {

int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) {
        code |= 1;
    }
    if (buttons & Qt::RightButton) {
        code |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

// A client coordinate to whole pixels (halves to even); positions beyond the 32-bit range,
// which no widget has, are held at its ends.
int32_t WholePixel(float v) {
    return RoundToInt(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

// Timers cannot run with a negative interval; a negative delay means "at once".
int TimerInterval(int16_t ms) {
    return std::max<int>(ms, 0);
}

} // namespace

void ScrollBar::RecordMouse(int button, int shift, float x, float y) {
    m_lastButton = button;
    m_lastShift = shift;
    m_lastX = x;
    m_lastY = y;
}

void ScrollBar::StartRepeat(RepeatAction action) {
    m_repeatAction = action;
    // The timer keeps the interval it was given at the last release or property load.
    RearmTimer(m_repeatControl);
}

void ScrollBar::MouseDown(int button, int shift, float x, float y) {
    RecordMouse(button, shift, x, y);
    m_mouseX = WholePixel(x);
    m_mouseY = WholePixel(y);
    const ScrollBarGeometry g = Geometry();
    const double pos = IsVertical() ? y : x;
    const double length = g.LengthAlong(m_look.orientation);
    const int32_t buttonLength = g.ButtonAlong(m_look.orientation);
    if (pos > length - buttonLength) {
        m_button2Down = true;
        m_model.PushSmallChange(true);
        StartRepeat(kSmallIncrease);
        Paint();
        return;
    }
    if (pos < buttonLength) {
        m_button1Down = true;
        m_model.PushSmallChange(false);
        Paint();
        StartRepeat(kSmallDecrease);
        return;
    }
    const int32_t top = g.BarStartAlong(m_look.orientation);
    const int32_t barLength = g.BarLengthAlong(m_look.orientation);
    if (pos > top && pos < top + barLength) {
        m_thumbAnchor = IsVertical() ? m_mouseY : m_mouseX;
        m_valueAtPress = m_model.Value();
        m_barDown = true;
        Paint();
    } else if (pos < top) {
        m_model.PushLargeChange(false);
        Paint();
        StartRepeat(kLargeDecrease);
    } else if (pos > top + barLength) {
        m_model.PushLargeChange(true);
        Paint();
        StartRepeat(kLargeIncrease);
    }
}

void ScrollBar::MouseMove(int button, int shift, float x, float y) {
    RecordMouse(button, shift, x, y);
    if (button != 1) {
        return;
    }
    const bool vertical = IsVertical();
    (vertical ? m_mouseY : m_mouseX) = WholePixel(vertical ? y : x);
    if (!m_barDown) {
        return;
    }
    // A drag step that cannot be worked out (the thumb fills the whole track, so it has no
    // room to travel) leaves the value alone instead of snapping it to 0.
    int32_t n = 0;
    try {
        const double pos = vertical ? y : x;
        n = CLng(static_cast<double>(m_model.Max()) /
                     Geometry().ValueLengthAlong(m_look.orientation) * (pos - m_thumbAnchor) +
                 m_valueAtPress);
    } catch (const OrvError&) {
        return;
    }
    n = std::clamp(n, 0, std::max(m_model.Max(), 0));
    m_model.StoreValue(n);
    Paint();
    emit Scroll(n);
}

void ScrollBar::ResetTimers() {
    m_buttonRepeater.stop();
    m_buttonRepeater.setInterval(TimerInterval(m_repeatSpeedDelay));
    m_repeatControl.stop();
    m_repeatControl.setInterval(TimerInterval(m_repeatDelay));
}

void ScrollBar::MouseUp(int button, int shift, float x, float y) {
    m_mouseY = WholePixel(y);
    m_mouseX = WholePixel(x);
    RecordMouse(button, shift, x, y);
    ResetTimers();
    m_button1Down = false;
    m_button2Down = false;
    m_barDown = false;
    Paint();
    if (m_model.Value() != m_valueAtPress) {
        emit Change(m_model.Value());
    }
}

void ScrollBar::DblClick() {
    MouseDown(m_lastButton, m_lastShift, m_lastX, m_lastY);
}

void ScrollBar::RepeatControlTick() {
    m_repeatControl.stop();
    RearmTimer(m_buttonRepeater);
}

void ScrollBar::ButtonRepeaterTick() {
    const bool vertical = IsVertical();
    const ScrollBarGeometry g = Geometry();
    const int32_t start = g.BarStartAlong(m_look.orientation);
    const int32_t length = g.BarLengthAlong(m_look.orientation);
    const int32_t mouse = vertical ? m_mouseY : m_mouseX;
    try {
        switch (m_repeatAction) {
        case kSmallDecrease:
            if (!vertical && start <= mouse) {
                return;
            }
            m_model.PushSmallChange(false);
            break;
        case kLargeIncrease:
            if (start + length >= mouse) {
                return;
            }
            m_model.PushLargeChange(true);
            break;
        case kLargeDecrease:
            if (start - length / 2.0 <= mouse) {
                return;
            }
            m_model.PushLargeChange(false);
            break;
        case kSmallIncrease:
            if (!vertical && start + length >= mouse) {
                return;
            }
            m_model.PushSmallChange(true);
            break;
        }
    } catch (const OrvError&) {
        // A step past the 32-bit range leaves the value as it was; the timer keeps running
        // until the release.
        return;
    }
    Paint();
}

void ScrollBar::OnHookMessage(QObject*, QEvent* event, bool&) {
    if (!m_wheelScroll || event->type() != QEvent::Wheel) {
        return;
    }
    // Only the vertical wheel counts; an event without a vertical turn (a horizontal wheel,
    // the start or end of a touchpad gesture) moves nothing.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta == 0) {
        return;
    }
    // Turned away from the user (a positive delta) decreases, one step per event.
    const bool inC = delta < 0;
    try {
        if (m_wheelSmallChange) {
            m_model.PushSmallChange(inC);
        } else {
            m_model.PushLargeChange(inC);
        }
    } catch (const OrvError&) {
        return;
    }
    Paint();
}

void ScrollBar::SetMouseWheelHWNDtoParent() {
    QWidget* container = parentWidget();
    if (container == nullptr) {
        return;
    }
    QObject* current = m_hookedToParent ? static_cast<QObject*>(m_hookedParent.data())
                                        : static_cast<QObject*>(this);
    m_eMessages->Attach(current, false);
    m_eMessages->Attach(container, true);
    m_hookedParent = container;
    m_hookedToParent = true;
}

void ScrollBar::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    try {
        MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                  static_cast<float>(p.x()), static_cast<float>(p.y()));
    } catch (const OrvError&) {
        // A push past the 32-bit range leaves the value unchanged and starts no repeat; the
        // pressed button is still shown until the release.
        Paint();
    }
}

void ScrollBar::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()),
              static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
            static_cast<float>(p.y()));
}

void ScrollBar::mouseDoubleClickEvent(QMouseEvent*) {
    try {
        DblClick();
    } catch (const OrvError&) {
        // As for a single press.
        Paint();
    }
}

} // namespace orv
