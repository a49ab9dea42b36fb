#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace orv::icons {

// A transparent square canvas in premultiplied ARGB, the format QPainter draws fastest into.
inline QImage NewCanvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A top-to-bottom two-stop gradient between y0 and y1 (canvas pixels).
inline QLinearGradient VerticalGradient(qreal y0, qreal y1, const QColor& top,
                                        const QColor& bottom) {
    QLinearGradient gradient(0, y0, 0, y1);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A one-pixel outline pen with round joins, the outline of every icon shape.
inline QPen OutlinePen(const QColor& colour, qreal width = 1.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace orv::icons
