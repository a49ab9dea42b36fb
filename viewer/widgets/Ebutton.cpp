/*
 * Implements the picture button as a widget that paints everything itself: paintEvent stacks the
 * back colour, the surface picture (normal or hover), the caption, and the disabled and blink
 * pictures as their flags say. Toolkit mouse events go through HandleMouseDown, HandleMouseUp and
 * HandleMouseMove, which switch the surface, recolour the caption through UpdateText and raise the
 * signals. A release may start the flash timer, whose ticks BlinkCycle turns into show, hide and
 * end steps. ResizePass keeps the widget fixed at the normal picture's size plus the caption's
 * height.
 */
#include "viewer/widgets/Ebutton.h"

#include "common/OleColor.h"
#include "common/PropertyBag.h"
#include "picturebox/control/InputCodes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace orv::viewer {

namespace {

// The disabled caption colour, passed to UpdateText as plain RGB rather than a system colour.
constexpr uint32_t kGreyCaption = 0x808080;
// The caption's gap under the picture: 30 twips in all (two pixels), printed one pixel below.
constexpr int kCaptionGap = 2;
constexpr int kCaptionOffset = 1;

QVariant Colour(uint32_t value) {
    return QVariant::fromValue(value);
}

const QVariant kNoPicture = QVariant::fromValue(QImage());

// Timers take no negative interval; a zero or negative delay flashes as fast as they allow.
int TimerInterval(int16_t delay) {
    // A delay of 50 gives 50 ms; a delay of 0 or -5 gives 1 ms.
    return std::max<int>(1, delay);
}

} // namespace

// Mouse tracking delivers moves with no button held, which the hover picture needs; the 1 ms
// interval lets the first blink's first tick come at once.
Ebutton::Ebutton(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &Ebutton::Timer1_Timer);
    m_captionColour = OleColorToRgb(m_foreColor);
    InitProperties();
}

bool Ebutton::Enabled() const {
    return isEnabled();
}

// setEnabled comes first, since ApplyEnabled reads isEnabled to choose the disabled picture flag
// and the grey or the foreground caption.
void Ebutton::SetEnabled(bool value) {
    setEnabled(value);
    MarkChanged("Enabled");
    ApplyEnabled();
}

void Ebutton::ApplyEnabled() {
    if (!isEnabled()) {
        m_disShown = true;
        UpdateText(static_cast<int32_t>(kGreyCaption));
    } else {
        m_disShown = false;
        UpdateText(-1);
    }
}

// Reading the delay also makes it the timer interval, replacing the 1 ms start interval.
int16_t Ebutton::BlinkDelay() {
    m_timer.setInterval(TimerInterval(m_blinkDelay));
    return m_blinkDelay;
}

void Ebutton::SetBlinkDelay(int16_t value) {
    m_blinkDelay = value;
    MarkChanged("BlinkDelay");
    m_timer.setInterval(TimerInterval(m_blinkDelay));
}

// Only stored: each Tick reads it, so a change during a blink moves that blink's end.
void Ebutton::SetBlinkTimes(int16_t value) {
    m_blinkTimes = value;
    MarkChanged("BlinkTimes");
}

void Ebutton::SetBlinkEnabled(bool value) {
    m_blinkEnabled = value;
    MarkChanged("BlinkEnabled");
}

void Ebutton::SetBlinkType(int32_t value) {
    m_blinkType = value;
    MarkChanged("BlinkType");
}

// Unlike a release, this checks neither BlinkEnabled nor the blink picture; without a blink
// picture the ticks run and draw nothing over the surface.
void Ebutton::Blink() {
    if (isEnabled()) {
        StartFlash();
    }
}

// The cycle is not reset either, so a call during a blink continues its count.
void Ebutton::StartFlash() {
    // Like enabling a timer: one that already runs keeps its rhythm.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void Ebutton::SetBlinkPicture(const Picture& picture) {
    m_blkPicture = picture;
    MarkChanged("BlinkPicture");
    update();
}

void Ebutton::SetDisabledPicture(const Picture& picture) {
    m_disPicture = picture;
    MarkChanged("DisabledPicture");
    update();
}

// The surface switches to the new picture even during a hover, and ResizePass fits the widget to
// it.
void Ebutton::SetOutPicture(const Picture& picture) {
    m_outPicture = picture;
    MarkChanged("OutPicture");
    m_surface = m_outPicture;
    ResizePass();
}

void Ebutton::SetOverPicture(const Picture& picture) {
    m_overPicture = picture;
    MarkChanged("OverPicture");
}

void Ebutton::ReleaseButton() {
    if (!m_outPicture.isNull()) {
        m_surface = m_outPicture;
        update();
    }
}

void Ebutton::SetText(const QString& value) {
    m_text = value;
    MarkChanged("Text");
    ResizePass();
}

// UpdateText(0x808080) paints the caption grey; UpdateText(-1) converts the foreground, which may
// be a system colour such as the default 0x80000012, to RGB.
void Ebutton::UpdateText(int32_t colour) {
    // The foreground colour itself stays as it is; only this painting of the caption uses colour.
    m_captionColour = colour > -1 ? static_cast<uint32_t>(colour) : OleColorToRgb(m_foreColor);
    update();
}

void Ebutton::SetControlFont(const QFont& value) {
    setFont(value);
    MarkChanged("Font");
    UpdateText(-1);
}

void Ebutton::SetBackColor(uint32_t value) {
    m_backColor = value;
    MarkChanged("BackColor");
    UpdateText(-1);
}

void Ebutton::SetForeColor(uint32_t value) {
    m_foreColor = value;
    MarkChanged("ForeColor");
    UpdateText(-1);
}

void Ebutton::SetTextOverColor(uint32_t value) {
    m_textOverColor = value;
    MarkChanged("TextOverColor");
    UpdateText(static_cast<int32_t>(m_textOverColor));
}

// Takes the whole release path, so with kBlinkWaitForEnd this call itself waits until the blink
// ends.
void Ebutton::FakeMouseUp() {
    HandleMouseUp(1, 0, 0.0F, 0.0F);
}

// Resets the blink settings, the caption and the font, taking the top-level window's font or the
// application font; pictures, colours and Enabled stay, and no resize is done.
void Ebutton::InitProperties() {
    m_blinkDelay = 50;
    m_blinkTimes = 3;
    m_blinkEnabled = false;
    m_blinkType = kBlinkBeforeEvent;
    m_text.clear();
    setFont(window() != this ? window()->font() : QApplication::font());
    m_textOverColor = 0xFFFF;
}

// Each default here matches the fallback that WriteProperties passes for the same key.
void Ebutton::ReadProperties(const PropertyBag& bag) {
    const auto read = [&bag](const char* key, const QVariant& fallback) {
        return bag.ReadProperty(QString::fromLatin1(key), fallback);
    };
    setEnabled(read("Enabled", true).toBool());
    m_blinkDelay = static_cast<int16_t>(read("BlinkDelay", 50).toInt());
    m_blinkTimes = static_cast<int16_t>(read("BlinkTimes", 3).toInt());
    m_blinkEnabled = read("BlinkEnabled", false).toBool();
    m_blinkType = read("BlinkType", kBlinkBeforeEvent).toInt();
    m_outPicture = read("OutPicture", kNoPicture).value<QImage>();
    m_blkPicture = read("BlinkPicture", kNoPicture).value<QImage>();
    m_disPicture = read("DisabledPicture", kNoPicture).value<QImage>();
    m_overPicture = read("OverPicture", kNoPicture).value<QImage>();
    m_surface = m_outPicture;
    // The first "on" phase of the first blink comes almost at once; from then on the timer
    // ticks every BlinkDelay.
    m_timer.setInterval(1);
    // Only the flag follows Enabled here; the caption colour is set by ResizePass below through
    // UpdateText(-1).
    m_disShown = !isEnabled();
    m_text = read("Text", QString()).toString();
    const QFont hostFont = window() != this ? window()->font() : QApplication::font();
    setFont(read("Font", hostFont).value<QFont>());
    m_backColor = read("BackColor", Colour(kColorButtonFace)).toUInt();
    m_foreColor = read("ForeColor", Colour(kColorButtonText)).toUInt();
    m_textOverColor = read("TextOverColor", Colour(0xFFFF)).toUInt();
    ResizePass();
}

void Ebutton::WriteProperties(PropertyBag& bag) const {
    const auto write = [&bag](const char* key, const QVariant& value, const QVariant& fallback) {
        bag.WriteProperty(QString::fromLatin1(key), value, fallback);
    };
    write("Enabled", isEnabled(), true);
    write("BlinkDelay", static_cast<int>(m_blinkDelay), 50);
    write("BlinkTimes", static_cast<int>(m_blinkTimes), 3);
    write("BlinkEnabled", m_blinkEnabled, false);
    write("BlinkType", m_blinkType, kBlinkBeforeEvent);
    write("OutPicture", QVariant::fromValue(m_outPicture), kNoPicture);
    write("BlinkPicture", QVariant::fromValue(m_blkPicture), kNoPicture);
    write("DisabledPicture", QVariant::fromValue(m_disPicture), kNoPicture);
    write("OverPicture", QVariant::fromValue(m_overPicture), kNoPicture);
    write("Text", m_text, QString());
    const QFont hostFont = window() != this ? window()->font() : QApplication::font();
    write("Font", font(), hostFont);
    write("BackColor", Colour(m_backColor), Colour(kColorButtonFace));
    write("ForeColor", Colour(m_foreColor), Colour(kColorButtonText));
    write("TextOverColor", Colour(m_textOverColor), Colour(0xFFFF));
}

// setFixedSize can deliver resizeEvent, which calls back here; m_inResize stops that re-entry. A
// 32 by 32 normal picture with a caption in a font 13 pixels high gives 32 by 47 (32 + 2 + 13).
void Ebutton::ResizePass() {
    if (m_inResize) {
        return;
    }
    m_inResize = true;
    const int width = m_outPicture.width();
    const int height = m_text.isEmpty()
                           ? m_outPicture.height()
                           : m_outPicture.height() + kCaptionGap + fontMetrics().height();
    setFixedSize(width, height);
    m_inResize = false;
    UpdateText(-1);
}

bool Ebutton::BlinkOnRelease() const {
    return m_blinkEnabled && !m_blkPicture.isNull();
}

// The surface, caption and pressed flag are set before MouseDown is raised, so a handler already
// sees the pressed state.
void Ebutton::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
    if (!m_outPicture.isNull()) {
        m_surface = m_outPicture;
    }
    UpdateText(-1);
    m_pressed = true;
    emit MouseDown(button, shift, x, y);
}

// The three blink types differ only in where StartFlash falls relative to MouseUp: before it,
// before it with a wait for the timer to stop, or after it.
void Ebutton::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
    m_pressed = false;
    if (BlinkOnRelease()) {
        if (m_blinkType == kBlinkBeforeEvent) {
            StartFlash();
        } else if (m_blinkType == kBlinkWaitForEnd) {
            StartFlash();
            // Other handlers, this button's own timer ticks included, run while the release
            // waits; the button may be gone when the wait ends.
            const QPointer<Ebutton> self(this);
            // WaitForMoreEvents lets the loop sleep until the next event, such as a timer tick,
            // instead of spinning; the End step stopping the timer or the button's destruction
            // ends it.
            while (self && m_timer.isActive()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                QEventLoop::WaitForMoreEvents);
            }
            if (!self) {
                return;
            }
        }
    }
    emit MouseUp(button, shift, x, y);
    if (!m_outPicture.isNull()) {
        m_surface = m_outPicture;
        update();
    }
    if (BlinkOnRelease() && m_blinkType == kBlinkAfterEvent) {
        StartFlash();
    }
    // A disabled button keeps the caption colour it has, such as the grey from ApplyEnabled.
    if (isEnabled()) {
        UpdateText(-1);
    }
}

void Ebutton::HandleMouseMove(float x, float y) {
    // The edges count as inside: with a width of 32, x = 32 is inside and x = 32.5 outside.
    const bool inside = x >= 0 && x <= width() && y >= 0 && y <= height();
    if (!inside) {
        MouseOutside();
        return;
    }
    // Comparing cache keys raises StageChanged(true) and recolours the caption only when the hover
    // picture is first put up, not on every move; while pressed the surface stays.
    if (!m_pressed && !m_overPicture.isNull() && m_surface.cacheKey() != m_overPicture.cacheKey()) {
        m_surface = m_overPicture;
        bool stage = true;
        emit StageChanged(stage);
        UpdateText(static_cast<int32_t>(m_textOverColor));
    }
    // The capture makes the move that leaves the button arrive here.
    if (isVisible() && mouseGrabber() != this) {
        grabMouse();
    }
}

// Runs on every move seen outside, so StageChanged(false) is raised each time even without a
// hover; releasing the capture lets later moves reach other widgets.
void Ebutton::MouseOutside() {
    m_pressed = false;
    m_surface = m_outPicture;
    if (mouseGrabber() == this) {
        releaseMouse();
    }
    bool stage = false;
    emit StageChanged(stage);
    UpdateText(-1);
}

void Ebutton::Timer1_Timer() {
    // The first tick after construction or ReadProperties runs on the 1 ms interval and raises it
    // to BlinkDelay here; a delay of 1 or less leaves the interval as it is.
    if (m_timer.interval() < m_blinkDelay) {
        m_timer.setInterval(TimerInterval(m_blinkDelay));
    }
    switch (m_cycle.Tick(m_blinkTimes)) {
    case BlinkCycle::Step::Show:
        m_blkShown = true;
        break;
    case BlinkCycle::Step::Hide:
        m_blkShown = false;
        break;
    case BlinkCycle::Step::End:
        m_blkShown = false;
        m_timer.stop();
        break;
    }
    update();
}

// The disabled picture covers the surface, and the blink picture, drawn last, covers both.
void Ebutton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), OleColorToQColor(m_backColor));
    if (!m_surface.isNull()) {
        painter.drawImage(0, 0, m_surface);
    }
    if (!m_text.isEmpty()) {
        const QFontMetrics metrics = fontMetrics();
        // A width of 100 and a text 40 pixels wide put the caption at x = 30; its top follows the
        // normal picture's height even while the hover picture shows.
        const int x = width() / 2 - metrics.horizontalAdvance(m_text) / 2;
        const int top = m_outPicture.height() + kCaptionOffset;
        painter.setPen(RgbToQColor(m_captionColour));
        painter.drawText(x, top + metrics.ascent(), m_text);
    }
    if (m_disShown && !m_disPicture.isNull()) {
        painter.drawImage(0, 0, m_disPicture);
    }
    if (m_blkShown && !m_blkPicture.isNull()) {
        painter.drawImage(0, 0, m_blkPicture);
    }
}

void Ebutton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizePass();
}

void Ebutton::mousePressEvent(QMouseEvent* event) {
    // The press that the toolkit turns into a double click is handled by the double-click event.
    if (event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
        return;
    }
    HandleMouseDown(MouseButtonCode(event->button()), ShiftState(event->modifiers()),
                    static_cast<float>(event->position().x()),
                    static_cast<float>(event->position().y()));
}

void Ebutton::mouseReleaseEvent(QMouseEvent* event) {
    HandleMouseUp(MouseButtonCode(event->button()), ShiftState(event->modifiers()),
                  static_cast<float>(event->position().x()),
                  static_cast<float>(event->position().y()));
}

void Ebutton::mouseMoveEvent(QMouseEvent* event) {
    HandleMouseMove(static_cast<float>(event->position().x()),
                    static_cast<float>(event->position().y()));
}

// Reported as a left press at (0, 0) with no shift keys, whatever button and position the double
// click had.
void Ebutton::mouseDoubleClickEvent(QMouseEvent*) {
    HandleMouseDown(1, 0, 0.0F, 0.0F);
}

void Ebutton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Where the platform grants no capture the leaving move is never seen; the leave event
    // takes its place while the button is pressed or shows its hover picture.
    const bool hovering =
        !m_overPicture.isNull() && m_surface.cacheKey() == m_overPicture.cacheKey();
    // MouseOutside runs only in these states, so a plain leave raises no StageChanged.
    if (m_pressed || hovering) {
        MouseOutside();
    }
}

} // namespace orv::viewer
