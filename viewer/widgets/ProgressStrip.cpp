/*
 * Holds the maximum, value and description of a pass, shows the widget on ProcessInit and hides it
 * on ProcessComplete, and renders everything into an image that paintEvent copies to the screen.
 * While m_cleared is set, from ProcessInit until the first SetValue, neither text nor bar is
 * drawn.
 */
#include "viewer/widgets/ProgressStrip.h"

#include "viewer/widgets/ProgressText.h"

#include <QPainter>
#include <QPalette>

namespace orv::viewer {

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    hide();
}

void ProgressStrip::SetMax(int32_t max) {
    m_max = max;
    update();
}

void ProgressStrip::SetValue(int32_t value) {
    m_value = value;
    m_cleared = false;
    update();
}

void ProgressStrip::SetText(const QString& description) {
    m_description = description;
    update();
}

QString ProgressStrip::Text() const {
    return m_cleared ? QString() : ProgressText(m_description, m_value, m_max);
}

void ProgressStrip::ProcessInit(int32_t Max, const QString& Description) {
    m_max = Max;
    m_description = Description;
    m_cleared = true;
    show();
    update();
}

void ProgressStrip::Process(int32_t Value, const QString& Description) {
    m_description = Description;
    SetValue(Value);
}

void ProgressStrip::ProcessComplete(const QString& Description) {
    m_description = Description;
    m_cleared = true;
    hide();
}

QImage ProgressStrip::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    // A cleared strip, or one with no area yet, keeps only the window colour.
    if (m_cleared || image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    painter.setFont(font());
    const QString text = Text();
    const QFontMetrics metrics(font());
    // Integer centring; a text wider than the strip gets a negative x and is clipped on both
    // sides.
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(x, y + metrics.ascent(), text);
    // Value 45 of max 100 on a 200-pixel strip gives 90 pixels; the bar comes after the text so
    // the raster operation recolours the text it covers.
    const int barWidth = ProgressBarWidth(width(), m_value, m_max);
    // Merge-pen-not: the highlight colour OR the inverted background, which stays visible on
    // a light window colour (the inverted background is dark there).
    painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
    painter.fillRect(QRect(0, 0, barWidth, height()), palette().color(QPalette::Highlight));
    return image;
}

void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

} // namespace orv::viewer
