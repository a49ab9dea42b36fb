/*
 * Holds the separator's colours and enabled flag, persists them in a property bag, and keeps its
 * size and lines in step through a layout pass run on creation, on reading properties, on ReDraw
 * and on every resize. The pass converts pixels to twips, lets LayoutLine3d choose orientation and
 * thickness, and resizes the widget back in pixels; paintEvent turns the twip segments into
 * one-pixel rectangles. Mouse events go out as signals with numeric button and shift codes and
 * float client positions.
 */
#include "viewer/widgets/line3d.h"

#include "common/OleColor.h"
#include "common/PropertyBag.h"
#include "picturebox/control/InputCodes.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

namespace orv::viewer {

namespace {

// Wraps a colour as an unsigned 32-bit variant, the type that both the defaults and the toUInt
// reads use.
QVariant Colour(uint32_t value) {
    return QVariant::fromValue(value);
}

} // namespace

line3d::line3d(QWidget* parent) : QWidget(parent) {
    InitProperties();
}

void line3d::SetEnabled(bool value) {
    m_enabled = value;
    MarkChanged("Enabled");
}

void line3d::SetColor1(uint32_t value) {
    m_color1 = value;
    MarkChanged("Color1");
    update();
}

void line3d::SetColor2(uint32_t value) {
    m_color2 = value;
    MarkChanged("Color2");
    update();
}

void line3d::ReDraw() {
    LayoutPass();
}

void line3d::InitProperties() {
    // Resets the three design-time properties; BackColor is left as it is.
    m_enabled = false;
    m_color1 = 0x808080;
    m_color2 = 0xFFFFFF;
    update();
    LayoutPass();
}

void line3d::ReadProperties(const PropertyBag& bag) {
    const auto read = [&bag](const char* key, const QVariant& fallback) {
        return bag.ReadProperty(QString::fromLatin1(key), fallback);
    };
    m_enabled = read("Enabled", false).toBool();
    m_color1 = read("Color1", Colour(0x808080)).toUInt();
    m_color2 = read("Color2", Colour(0xFFFFFF)).toUInt();
    // BackColor has no setter, so the bag is its only source besides the member default.
    m_backColor = read("BackColor", Colour(kColorButtonFace)).toUInt();
    update();
    LayoutPass();
}

void line3d::WriteProperties(PropertyBag& bag) const {
    const auto write = [&bag](const char* key, const QVariant& value, const QVariant& fallback) {
        bag.WriteProperty(QString::fromLatin1(key), value, fallback);
    };
    write("Enabled", m_enabled, false);
    write("Color1", Colour(m_color1), Colour(0x808080));
    write("Color2", Colour(m_color2), Colour(0xFFFFFF));
    write("BackColor", Colour(m_backColor), Colour(kColorButtonFace));
}

void line3d::LayoutPass() {
    // Forcing the thickness resizes the control, which runs the pass again from resizeEvent;
    // that second pass gives the same layout, so it is skipped.
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    m_linesVisible = false;
    m_layout = LayoutLine3d(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    // A 300 by 100 pixel control becomes 4500 by 1500 twips, a horizontal layout of 4500 by 30, so
    // it is resized to 300 by 2 pixels.
    resize(m_layout.Width / kTwipsPerPixel, m_layout.Height / kTwipsPerPixel);
    m_linesVisible = true;
    m_inLayout = false;
    update();
}

void line3d::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), OleColorToQColor(m_backColor));
    if (!m_linesVisible) {
        return;
    }
    const std::array<uint32_t, 2> colours{m_color1, m_color2};
    for (size_t i = 0; i < m_layout.Lines.size(); ++i) {
        const LineSegment& line = m_layout.Lines[i];
        // One-pixel lines from (X1, Y1) up to, not including, (X2, Y2).
        const QRect pixels(QPoint(line.X1 / kTwipsPerPixel, line.Y1 / kTwipsPerPixel),
                           QPoint(std::max(line.X1, line.X2 - kTwipsPerPixel) / kTwipsPerPixel,
                                  std::max(line.Y1, line.Y2 - kTwipsPerPixel) / kTwipsPerPixel));
        painter.fillRect(pixels, OleColorToQColor(colours[i]));
    }
}

void line3d::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPass();
}

void line3d::mousePressEvent(QMouseEvent* event) {
    // Qt's button and modifiers become the numeric codes listed with the signals; the position
    // stays in client pixels.
    int16_t button = MouseButtonCode(event->button());
    int16_t shift = ShiftState(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    emit MouseDown(button, shift, x, y);
}

void line3d::mouseMoveEvent(QMouseEvent* event) {
    // A move reports every held button through MouseButtonsCode, while press and release report
    // only the button that changed.
    int16_t button = MouseButtonsCode(event->buttons());
    int16_t shift = ShiftState(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    emit MouseMove(button, shift, x, y);
}

void line3d::mouseReleaseEvent(QMouseEvent* event) {
    int16_t button = MouseButtonCode(event->button());
    int16_t shift = ShiftState(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    emit MouseUp(button, shift, x, y);
}

} // namespace orv::viewer
