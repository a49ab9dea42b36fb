#include "tools/icons/AppIcon.h"

#include "tools/icons/Canvas.h"
#include "tools/icons/Landscape.h"

#include <QPainterPath>

// Drawing is in icon units (0..256); the frame and the lens are thick enough to stay visible
// when the icon is shrunk to 16 pixels.

namespace orv::icons {

void DrawAppIcon(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(18, 34, 212, 180);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 56));
    painter.drawRoundedRect(frame.translated(5, 7), 20, 20);

    painter.setPen(OutlinePen(QColor(0x46, 0x50, 0x60), 6));
    painter.setBrush(VerticalGradient(frame.top(), frame.bottom(), QColor(0xff, 0xff, 0xff),
                                      QColor(0xdc, 0xe2, 0xea)));
    painter.drawRoundedRect(frame, 20, 20);
    DrawMiniLandscape(painter, frame.adjusted(20, 20, -20, -20));

    // The magnifying glass over the lower right corner: handle, ring, tinted glass.
    const QPointF centre(178, 170);
    constexpr qreal kRadius = 46;
    painter.setPen(QPen(QColor(0x2a, 0x34, 0x40), 26, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(34, 34), QPointF(236, 228));
    painter.setPen(OutlinePen(QColor(0x2a, 0x34, 0x40), 14));
    painter.setBrush(QColor(0xe8, 0xf4, 0xff, 110));
    painter.drawEllipse(centre, kRadius, kRadius);
    painter.setPen(OutlinePen(QColor(0xff, 0xff, 0xff, 200), 7));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(centre.x() - 30, centre.y() - 30, 60, 60), 100 * 16, 70 * 16);
}

QImage DrawAppIconImage(int size) {
    QImage image = NewCanvas(size);
    QPainter painter(&image);
    painter.scale(static_cast<qreal>(size) / kAppIconUnits,
                  static_cast<qreal>(size) / kAppIconUnits);
    DrawAppIcon(painter);
    painter.end();
    return image;
}

} // namespace orv::icons
