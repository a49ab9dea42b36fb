/*
 * SetLine stores the text and schedules a repaint. paintEvent redraws the whole strip each time.
 */
#include "viewer/InfoBar.h"

#include <QPainter>

namespace orv::viewer {

InfoBar::InfoBar(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every pixel black, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kHeight);
}

void InfoBar::SetLine(const QString& line) {
    m_line = line;
    update();
}

void InfoBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QColor(224, 224, 224));
    const QFontMetrics metrics(font());
    const int x = width() / 2 - metrics.horizontalAdvance(m_line) / 2;
    const int y = height() / 2 - metrics.height() / 2 + metrics.ascent();
    painter.drawText(x, y, m_line);
}

} // namespace orv::viewer
