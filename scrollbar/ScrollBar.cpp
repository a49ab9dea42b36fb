/*
 * Implements the scroll bar widget's setters, drawing and size rules around two pieces of state: a
 * ScrollBarModel that holds the value, and m_look, which holds the appearance. Each setter stores
 * its value and emits PropertyChanged with its key through Mark. It then redraws through Paint, or
 * through ResizeControl, which ends in Paint. Paint copies m_look, adds the size, focus, pressed
 * flags and pictures, renders the whole bar into m_surface and calls update(), so paintEvent only
 * copies that image. The model's change handler, bound in the constructor, is the one source of
 * the Change signal.
 */
#include "scrollbar/ScrollBar.h"

#include "common/MessageHook.h"
#include "common/core/OrvError.h"
#include "scrollbar/ScrollBarPainter.h"

#include <QPainter>
#include <algorithm>

namespace orv {

namespace {

// These are the floor sizes that ResizeControl enforces; the orientation decides which one limits
// the width and which the height.
constexpr int kMinThickness = 16; // pixels across the bar
constexpr int kMinLength = 34;    // pixels along the bar: two 17-pixel buttons

} // namespace

ScrollBar::ScrollBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The model calls this handler when it reports a change, so Change follows the model's rules
    // and none of the setters here emit it.
    m_model.SetChangeHandler([this](int32_t v) { emit Change(v); });
    m_repeatControl.setObjectName(QStringLiteral("RepeatControl"));
    m_buttonRepeater.setObjectName(QStringLiteral("ButtonRepeater"));
    // The timers take the default delays here; the delay setters only store their new values.
    m_repeatControl.setInterval(m_repeatDelay);
    m_buttonRepeater.setInterval(m_repeatSpeedDelay);
    connect(&m_repeatControl, &QTimer::timeout, this, &ScrollBar::RepeatControlTick);
    connect(&m_buttonRepeater, &QTimer::timeout, this, &ScrollBar::ButtonRepeaterTick);
    // The hook has this widget as its parent and is attached to the widget itself; its messages
    // arrive in OnHookMessage.
    m_eMessages = new MessageHook(this);
    connect(m_eMessages, &MessageHook::NewMessage, this, &ScrollBar::OnHookMessage);
    m_eMessages->Attach(this, true);
    // Drawing once here gives m_surface an image before the first paint event.
    Paint();
}

ScrollBar::~ScrollBar() {
    // Deleting the hook first also removes it from this widget's children, so the QObject base
    // does not delete it a second time.
    delete m_eMessages;
}

void ScrollBar::Mark(const char* name) {
    emit PropertyChanged(QString::fromLatin1(name));
}

void ScrollBar::SetValue(int32_t v) {
    m_model.SetValue(v);
    Mark("Value");
    Paint();
}

void ScrollBar::SetMax(int32_t m) {
    const int32_t before = m_model.Value();
    m_model.SetMax(m);
    // Value is marked as well when the model's SetMax moved the value, so both keys report the
    // change.
    if (m_model.Value() != before) {
        Mark("Value");
    }
    Mark("Max");
    Paint();
}

void ScrollBar::SetLargeChange(int32_t step) {
    m_model.SetLargeChange(step);
    Mark("LargeChange");
    // ResizeControl ends in Paint, which redraws the thumb at its new length.
    ResizeControl();
}

void ScrollBar::SetSmallChange(int32_t step) {
    // There is no repaint: the geometry depends only on the size, Max, LargeChange and Value.
    m_model.SetSmallChange(step);
    Mark("SmallChange");
}

void ScrollBar::SetSetValueCauseEvent(bool on) {
    m_model.SetSetValueCauseEvent(on);
    Mark("SetValueCauseEvent");
}

void ScrollBar::SetRepeatDelay(int16_t ms) {
    m_repeatDelay = ms;
    Mark("RepeatDelay");
    Paint();
}

void ScrollBar::SetRepeatSpeedDelay(int16_t ms) {
    m_repeatSpeedDelay = ms;
    Mark("RepeatSpeedDelay");
    Paint();
}

void ScrollBar::SetStyle(Styles style) {
    m_look.style = style;
    Mark("Style");
    Paint();
}

void ScrollBar::SetOrientation(gsbOrientation orientation) {
    m_look.orientation = orientation;
    Mark("Orientation");
    ResizeControl();
}

void ScrollBar::SetWheelScroll(bool on) {
    m_wheelScroll = on;
    Mark("WheelScroll");
    Paint();
}

void ScrollBar::SetWheelSmallChange(bool on) {
    m_wheelSmallChange = on;
    Mark("WheelSmallChange");
    Paint();
}

void ScrollBar::SetBarEffect(bool on) {
    m_look.barEffect = on;
    Mark("BarEffect");
    Paint();
}

void ScrollBar::SetShowFocus(bool on) {
    m_look.showFocus = on;
    Mark("ShowFocus");
    Paint();
}

void ScrollBar::SetDrawPictureOnBar(bool on) {
    m_look.drawPictureOnBar = on;
    Mark("DrawPictureOnBar");
    Paint();
}

void ScrollBar::SetBorder(bool on) {
    m_look.border = on;
    Mark("Border");
    Paint();
}

void ScrollBar::SetEnabled(bool on) {
    setEnabled(on);
    Mark("Enabled");
    Paint();
}

void ScrollBar::SetBackColor(uint32_t color) {
    m_look.backColor = color;
    Mark("BackColor");
    Paint();
}

void ScrollBar::SetBorderColor(uint32_t color) {
    m_look.borderColor = color;
    Mark("BorderColor");
    Paint();
}

void ScrollBar::SetBarColor(uint32_t color) {
    m_look.barColor = color;
    Mark("BarColor");
    Paint();
}

void ScrollBar::SetBarDownColor(uint32_t color) {
    m_look.barDownColor = color;
    // There is no repaint here; the new colour shows at the next Paint.
    Mark("BarDownColor");
}

void ScrollBar::SetFillColor(uint32_t color) {
    m_look.fillColor = color;
    Mark("FillColor");
    Paint();
}

void ScrollBar::SetFillStyle(int16_t fillStyle) {
    m_look.fillStyle = fillStyle;
    Mark("FillStyle");
    Paint();
}

void ScrollBar::SetPicture(const QImage& picture) {
    m_picBar = picture;
    Mark("Picture");
    Paint();
}

void ScrollBar::SetBarPicture(const QImage& picture) {
    m_picDragBar = picture;
    Mark("BarPicture");
    Paint();
}

void ScrollBar::SetBarPictureDown(const QImage& picture) {
    m_picDragBarDown = picture;
    Mark("BarPictureDown");
}

void ScrollBar::SetButton1Picture(const QImage& picture) {
    m_picButton[0] = picture;
    Mark("Button1Picture");
    Paint();
}

void ScrollBar::SetButton2Picture(const QImage& picture) {
    m_picButton[1] = picture;
    Mark("Button2Picture");
    Paint();
}

void ScrollBar::SetButton1PictureDown(const QImage& picture) {
    m_picButton[2] = picture;
    // Pressed pictures are not drawn at once; they reach the look at the next Paint.
    Mark("Button1PictureDown");
}

void ScrollBar::SetButton2PictureDown(const QImage& picture) {
    m_picButton[3] = picture;
    Mark("Button2PictureDown");
}

ScrollBarGeometry ScrollBar::Geometry() const {
    return ScrollBarGeometry(width(), height(), m_model.Max(), m_model.LargeChange(),
                             m_model.Value());
}

void ScrollBar::Paint() {
    const ScrollBarGeometry g = Geometry();
    ScrollBarLook look = m_look;
    look.width = width();
    look.height = height();
    look.enabled = isEnabled();
    look.hasFocus = hasFocus();
    look.button1Down = m_button1Down;
    look.button2Down = m_button2Down;
    look.barDown = m_barDown;
    look.picture = m_picBar;
    look.barPicture = m_picDragBar;
    look.button1Picture = m_picButton[0];
    look.button2Picture = m_picButton[1];
    look.button1PictureDown = m_picButton[2];
    look.button2PictureDown = m_picButton[3];
    // The button length can only overflow for sizes no widget has; drawing goes on with the
    // thumb geometry, which never fails.
    try {
        look.buttonLength = g.ButtonAlong(m_look.orientation);
    } catch (const OrvError&) {
        look.buttonLength = 0;
    }
    look.barStart = g.BarStartAlong(m_look.orientation);
    look.barLength = g.BarLengthAlong(m_look.orientation);
    // The widget's style and palette are passed in, and the back image is replaced as a whole on
    // every call.
    m_surface = RenderScrollBar(look, *style(), palette());
    update();
}

void ScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void ScrollBar::ResizeControl() {
    int w = width();
    int h = height();
    // Example: a vertical bar sized 10 by 20 grows to 16 by 34, and a horizontal one grows to 34
    // by 16.
    if (IsVertical()) {
        w = std::max(w, kMinThickness);
        h = std::max(h, kMinLength);
    } else {
        h = std::max(h, kMinThickness);
        w = std::max(w, kMinLength);
    }
    if (w != width() || h != height()) {
        // resize leads to resizeEvent and so to ResizeControl again; that pass finds the minimums
        // met and only paints.
        resize(w, h);
    }
    Paint();
}

void ScrollBar::resizeEvent(QResizeEvent*) {
    ResizeControl();
}

void ScrollBar::focusInEvent(QFocusEvent*) {
    // Focus changes the look's hasFocus, so the bar is drawn again before nGotFocus is emitted.
    Paint();
    emit nGotFocus();
}

void ScrollBar::focusOutEvent(QFocusEvent*) {
    Paint();
}

} // namespace orv
