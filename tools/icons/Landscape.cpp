/*
 * Paints a small landscape scaled to any rectangle: a sky gradient, a sun, then two hills drawn
 * back to front, so the darker near hill covers the lower right of the far one.
 */
#include "tools/icons/Landscape.h"

#include "tools/icons/Canvas.h"

#include <QPainterPath>

namespace orv::icons {

void DrawMiniLandscape(QPainter& painter, const QRectF& area) {
    // Positions are fractions of the area, so the motif keeps its shape at every size.
    const auto at = [&](qreal fx, qreal fy) {
        return QPointF(area.left() + fx * area.width(), area.top() + fy * area.height());
    };
    // Saving and restoring around the clip, pen and brush changes hands the caller's painter back
    // as it was.
    painter.save();
    painter.setClipRect(area);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VerticalGradient(area.top(), area.bottom(), QColor(0x5c, 0x9c, 0xe8),
                                      QColor(0xc8, 0xe6, 0xff)));
    painter.drawRect(area);

    painter.setBrush(QColor(0xff, 0xd8, 0x30));
    // The radius comes from the height alone, so the sun stays round in a wide area; for a 12 x 8
    // area it is 0.19 * 8 = 1.52, centred 9 across and 2.32 down.
    const qreal sunRadius = 0.19 * area.height();
    painter.drawEllipse(at(0.75, 0.29), sunRadius, sunRadius);

    QPainterPath farHill;
    farHill.moveTo(at(0, 0.75));
    farHill.quadTo(at(0.33, 0.19), at(0.67, 0.75));
    farHill.lineTo(at(0.67, 1));
    farHill.lineTo(at(0, 1));
    farHill.closeSubpath();
    painter.setBrush(QColor(0x5a, 0x9c, 0x3a));
    painter.drawPath(farHill);

    QPainterPath nearHill;
    nearHill.moveTo(at(0.17, 1));
    nearHill.quadTo(at(0.67, 0.44), at(1, 0.81));
    nearHill.lineTo(at(1, 1));
    nearHill.closeSubpath();
    painter.setBrush(QColor(0x2e, 0x78, 0x22));
    painter.drawPath(nearHill);
    painter.restore();
}

} // namespace orv::icons
