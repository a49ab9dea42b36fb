// The control's mouse and keyboard: the left-button drag, the right-button zoom gesture, the
// keypad zoom, the redraw after a release, and the input events passed on to the host.

#include "common/TimerUtil.h"
#include "common/core/Rounding.h"
#include "picturebox/control/InputCodes.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/control/ZoomGesture.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orv {

namespace {

constexpr int kUpdateTimerMs = 10;

} // namespace

void OrvPicture::SetEnabled(bool on) {
    setEnabled(on);
    MarkChanged("Enabled");
}

void OrvPicture::SetMouseZoom(bool on) {
    m_mouseZoom = on;
    MarkChanged("MouseZoom");
}

void OrvPicture::SetVisualZoom(bool on) {
    m_visualZoom = on;
    MarkChanged("VisualZoom");
}

void OrvPicture::SetKeyboardScale(bool on) {
    m_keyboardScale = on;
    MarkChanged("KeyboardScale");
}

void OrvPicture::SetKeyboardZoomFactor(int16_t factor) {
    m_keyboardZoomFactor = factor;
    MarkChanged("KeyboardZoomFactor");
}

void OrvPicture::SetKeyboarZoomMin(int16_t zoom) {
    m_keyboarZoomMin = zoom;
    MarkChanged("KeyboarZoomMin");
}

void OrvPicture::SetKeyboardZoomMax(int16_t zoom) {
    m_keyboardZoomMax = zoom;
    MarkChanged("KeyboardZoomMax");
}

void OrvPicture::ButtonDown(int16_t button, int16_t shift, float x, float y) {
    if (button == kButtonLeft) {
        m_anchorX = RoundToInt(x - static_cast<float>(OffsetX()));
        m_anchorY = RoundToInt(y - static_cast<float>(OffsetY()));
        m_leftDragActive = true;
    } else if (button == kButtonRight) {
        m_rightButtonDown = true;
        m_gestureStartZoom = Zoom();
        m_gestureStartY = RoundToInt(y);
    }
    emit MouseDown(button, shift, x, y);
}

void OrvPicture::MouseMoved(int16_t button, int16_t shift, float x, float y) {
    if (m_mouseMoveBusy) {
        return;
    }
    m_mouseMoveBusy = true;
    if (m_leftDragActive) {
        const ViewGeometry geometry = Geometry();
        const bool centered = geometry.Centered();
        const int32_t newX =
            DragOffset(geometry.PictureW(), width(), double{x} - m_anchorX, centered);
        const int32_t newY =
            DragOffset(geometry.PictureH(), height(), double{y} - m_anchorY, centered);
        if (newX != OffsetX() || newY != OffsetY()) {
            m_geometry.Offset(newX, newY);
            Refresh(false);
            if (m_showOffsetOSD && m_leftDragActive) {
                DisplayOsd(OffsetText(OffsetX(), OffsetY()), true);
            }
            emit OffsetChanged(OffsetX(), OffsetY());
        }
    } else if (m_rightButtonDown && ZoomGestureQualifies(m_gestureStartY, y, m_rightZoomActive)) {
        // The gesture counts even with MouseZoom off, so that its release still raises Zooming.
        m_rightZoomActive = true;
        m_zoomedByMouse = true;
        if (m_mouseZoom) {
            const int16_t zoom = GestureZoom(m_gestureStartZoom, m_gestureStartY, y,
                                             m_keyboarZoomMin, m_keyboardZoomMax);
            if (m_visualZoom) {
                SetZoom(zoom);
            } else {
                // Only the value changes until the button is released; it is not a design-time
                // change, so it is not marked for persistence.
                m_geometry.SetZoom(zoom);
                UpdateView(false, false);
                emit Zooming();
            }
            if (m_rightButtonDown && (m_zoomOSD || !m_visualZoom)) {
                DisplayOsd(ZoomText(Zoom()), false);
            }
        }
    }
    emit MouseMove(button, shift, x, y);
    m_mouseMoveBusy = false;
}

void OrvPicture::ButtonUp(int16_t button, int16_t shift, float x, float y) {
    if (button == kButtonLeft) {
        m_leftDragActive = false;
    } else if (button == kButtonRight) {
        m_rightZoomActive = false;
        m_rightButtonDown = false;
    }
    if (m_showOffsetOSD || !m_visualZoom || m_zoomOSD) {
        RearmTimer(m_updateTimer, kUpdateTimerMs);
    }
    emit MouseUp(button, shift, x, y);
}

void OrvPicture::OnUpdateTimer() {
    m_updateTimer.stop();
    m_drawingInProgress = false;
    ClearSurface();
    Refresh(false);
    if (!m_visualZoom && m_zoomedByMouse) {
        emit Zooming();
    }
    m_zoomedByMouse = false;
}

void OrvPicture::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    ButtonDown(MouseButtonCode(event->button()), ShiftState(event->modifiers()),
               static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void OrvPicture::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseMoved(MouseButtonsCode(event->buttons()), ShiftState(event->modifiers()),
               static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void OrvPicture::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    ButtonUp(MouseButtonCode(event->button()), ShiftState(event->modifiers()),
             static_cast<float>(p.x()), static_cast<float>(p.y()));
    // A click is a left press and release over the control; the release ending a double
    // click has had its DblClick already.
    if (m_suppressClick) {
        m_suppressClick = false;
    } else if (event->button() == Qt::LeftButton && rect().contains(p.toPoint())) {
        emit Click();
    }
}

void OrvPicture::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click is reported as DblClick alone.
    m_suppressClick = true;
    emit DblClick();
}

void OrvPicture::keyPressEvent(QKeyEvent* event) {
    int16_t keyCode = VirtualKeyCode(event->key(), event->modifiers());
    int16_t shift = ShiftState(event->modifiers());
    emit KeyDown(keyCode, shift);
    if (m_keyboardScale && (keyCode == kKeyAdd || keyCode == kKeySubtract)) {
        SetZoom(
            KeypadZoom(Zoom(), keyCode, m_keyboardZoomFactor, m_keyboarZoomMin, m_keyboardZoomMax));
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() < 256) {
        int16_t keyAscii = static_cast<int16_t>(text.at(0).unicode());
        emit KeyPress(keyAscii);
    }
}

void OrvPicture::keyReleaseEvent(QKeyEvent* event) {
    // A held key raises KeyDown again and again but KeyUp only once, when it is let go.
    if (event->isAutoRepeat()) {
        return;
    }
    int16_t keyCode = VirtualKeyCode(event->key(), event->modifiers());
    int16_t shift = ShiftState(event->modifiers());
    emit KeyUp(keyCode, shift);
}

} // namespace orv
