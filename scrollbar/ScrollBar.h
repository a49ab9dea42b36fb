#pragma once
// The scroll bar control: a bar drawn by itself, vertical or horizontal, with two arrow
// buttons, a track and a thumb ("bar" in member names), optional pictures for every element,
// auto-repeat while a button or the track is held, and mouse-wheel scrolling. Positions and
// lengths are client pixels. The picture is drawn into a persistent back image by Paint, which
// the control calls after every change; the widget's own paint event only shows that image.
// Setters raise OrvError (800 "Invalid value!", 6 overflow) to the caller; no error leaves a
// toolkit event handler.

#include "scrollbar/ScrollBarGeometry.h"
#include "scrollbar/ScrollBarModel.h"
#include "scrollbar/ScrollBarPainter.h"
#include "scrollbar/ScrollBarTypes.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

namespace orv {

class MessageHook;
class PropertyBag;

class ScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent = nullptr);
    ~ScrollBar() override;

    // Value model.
    int32_t Value() const { return m_model.Value(); }
    void SetValue(int32_t v);
    int32_t Max() const { return m_model.Max(); }
    void SetMax(int32_t m);
    int32_t LargeChange() const { return m_model.LargeChange(); }
    void SetLargeChange(int32_t step);
    int32_t SmallChange() const { return m_model.SmallChange(); }
    void SetSmallChange(int32_t step);
    bool SetValueCauseEvent() const { return m_model.SetValueCauseEvent(); }
    void SetSetValueCauseEvent(bool on);
    // One step up (inC true) or down, raising Change when the value moves; no repaint.
    void PushSmallChange(bool inC) { m_model.PushSmallChange(inC); }
    void PushLargeChange(bool inC) { m_model.PushLargeChange(inC); }

    // Geometry in client pixels of the current size and value.
    ScrollBarGeometry Geometry() const;
    int32_t GetButtonHeight() const { return Geometry().GetButtonHeight(); }
    int32_t GetButtonWidth() const { return Geometry().GetButtonWidth(); }
    int32_t GetBarHeight() const { return Geometry().GetBarHeight(); }
    int32_t GetBarWidth() const { return Geometry().GetBarWidth(); }
    int32_t GetBarTop() const { return Geometry().GetBarTop(); }
    int32_t GetBarLeft() const { return Geometry().GetBarLeft(); }
    int32_t GetValueHeight() const { return Geometry().GetValueHeight(); }
    int32_t GetValueWidth() const { return Geometry().GetValueWidth(); }
    int32_t GetRawValueHeight() const { return Geometry().GetRawValueHeight(); }
    int32_t GetRawValueWidth() const { return Geometry().GetRawValueWidth(); }

    // Settings (milliseconds for the two delays; the timers take a new delay at the next
    // mouse release or property load).
    int16_t RepeatDelay() const { return m_repeatDelay; }
    void SetRepeatDelay(int16_t ms);
    int16_t RepeatSpeedDelay() const { return m_repeatSpeedDelay; }
    void SetRepeatSpeedDelay(int16_t ms);
    Styles Style() const { return m_look.style; }
    void SetStyle(Styles style);
    gsbOrientation Orientation() const { return m_look.orientation; }
    void SetOrientation(gsbOrientation orientation);
    bool WheelScroll() const { return m_wheelScroll; }
    void SetWheelScroll(bool on);
    bool WheelSmallChange() const { return m_wheelSmallChange; }
    void SetWheelSmallChange(bool on);
    bool BarEffect() const { return m_look.barEffect; }
    void SetBarEffect(bool on);
    bool ShowFocus() const { return m_look.showFocus; }
    void SetShowFocus(bool on);
    bool DrawPictureOnBar() const { return m_look.drawPictureOnBar; }
    void SetDrawPictureOnBar(bool on);
    bool Border() const { return m_look.border; }
    void SetBorder(bool on);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on);

    // Colour values: 0x00BBGGRR or a system colour 0x800000nn.
    uint32_t BackColor() const { return m_look.backColor; }
    void SetBackColor(uint32_t color);
    uint32_t BorderColor() const { return m_look.borderColor; }
    void SetBorderColor(uint32_t color);
    uint32_t BarColor() const { return m_look.barColor; }
    void SetBarColor(uint32_t color);
    uint32_t BarDownColor() const { return m_look.barDownColor; }
    void SetBarDownColor(uint32_t color);
    uint32_t FillColor() const { return m_look.fillColor; }
    void SetFillColor(uint32_t color);
    // 0 solid, 1 transparent, 2 to 7 hatch patterns.
    int16_t FillStyle() const { return m_look.fillStyle; }
    void SetFillStyle(int16_t fillStyle);

    // Element pictures; a null image is "no picture".
    QImage Picture() const { return m_picBar; }
    void SetPicture(const QImage& picture);
    QImage BarPicture() const { return m_picDragBar; }
    void SetBarPicture(const QImage& picture);
    QImage BarPictureDown() const { return m_picDragBarDown; }
    void SetBarPictureDown(const QImage& picture);
    QImage Button1Picture() const { return m_picButton[0]; }
    void SetButton1Picture(const QImage& picture);
    QImage Button2Picture() const { return m_picButton[1]; }
    void SetButton2Picture(const QImage& picture);
    QImage Button1PictureDown() const { return m_picButton[2]; }
    void SetButton1PictureDown(const QImage& picture);
    QImage Button2PictureDown() const { return m_picButton[3]; }
    void SetButton2PictureDown(const QImage& picture);

    // Draws the whole bar into the back image and schedules it for the screen.
    void Paint();
    // The back image as last painted (client size, RGB32).
    const QImage& Surface() const { return m_surface; }

    // Moves the wheel hook from the bar (or the container it was moved to) to the bar's
    // container widget, so that wheel events of the container move this bar. Without a
    // container nothing changes.
    void SetMouseWheelHWNDtoParent();

    // Persistence: the stored properties under their keys; a missing key reads as its default
    // and a value equal to its default is not written.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Mouse input in client pixels. button: 1 left, 2 right, 4 middle (for a move, the buttons
    // held); shift: 1 Shift, 2 Ctrl, 4 Alt. A press (and DblClick) raises the overflow of a push.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // The second click of a double click: one more press at the last recorded point.
    void DblClick();

    // The auto-repeat timers: the delay after a press, then the repeat.
    const QTimer& RepeatControl() const { return m_repeatControl; }
    const QTimer& ButtonRepeater() const { return m_buttonRepeater; }

    bool Button1Down() const { return m_button1Down; }
    bool Button2Down() const { return m_button2Down; }
    bool BarDown() const { return m_barDown; }

signals:
    // Every mouse move while the thumb is dragged with the left button.
    void Scroll(int value);
    // The value changed through the setter (when SetValueCauseEvent), a push, or a release.
    void Change(int value);
    void nGotFocus();
    // A persisted property was set, by its key.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Repeat actions of a held button or track.
    enum RepeatAction {
        kSmallDecrease = 0,
        kLargeIncrease = 1,
        kLargeDecrease = 2,
        kSmallIncrease = 3
    };

    bool IsVertical() const { return m_look.orientation == gsbOrientation::Vertical; }
    void Mark(const char* name);
    void ResizeControl();
    void RecordMouse(int button, int shift, float x, float y);
    void StartRepeat(RepeatAction action);
    void ResetTimers();
    void RepeatControlTick();
    void ButtonRepeaterTick();
    void OnHookMessage(QObject* target, QEvent* event, bool& cancel);

    ScrollBarModel m_model;
    QImage m_surface;

    int16_t m_repeatDelay = 250;
    int16_t m_repeatSpeedDelay = 50;
    // The appearance properties (style, orientation, border, colours, fill); each drawing copies
    // it and adds the state of the moment.
    ScrollBarLook m_look;
    bool m_wheelScroll = false;
    bool m_wheelSmallChange = false;

    // Picture holders: track, thumb, pressed thumb, and the buttons (0 button 1, 1 button 2,
    // 2 pressed button 1, 3 pressed button 2).
    QImage m_picBar;
    QImage m_picDragBar;
    QImage m_picDragBarDown;
    std::array<QImage, 4> m_picButton;

    // Last mouse state: exact and whole-pixel client coordinates, button and shift.
    float m_lastX = 0;
    float m_lastY = 0;
    int m_lastButton = 0;
    int m_lastShift = 0;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    bool m_button1Down = false;
    bool m_button2Down = false;
    bool m_barDown = false;
    RepeatAction m_repeatAction = kSmallDecrease;
    // Whole-pixel coordinate along the bar and Value at the last thumb press.
    int32_t m_thumbAnchor = 0;
    int32_t m_valueAtPress = 0;

    QTimer m_repeatControl;
    QTimer m_buttonRepeater;
    MessageHook* m_eMessages = nullptr;
    bool m_hookedToParent = false;
    QPointer<QWidget> m_hookedParent;
};

} // namespace orv
