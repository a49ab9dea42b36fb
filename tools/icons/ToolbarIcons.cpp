#include "tools/icons/ToolbarIcons.h"

#include "tools/icons/Canvas.h"
#include "tools/icons/Landscape.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

// All drawing below is in canvas pixels of a 16 x 16 icon: (0, 0) is the top-left corner of the
// top-left pixel, so a one-pixel line on x.5 covers exactly one pixel column.

namespace orv::icons {
namespace {

// The fill and outline colours of a family of glossy shapes (arrows, play, pause).
struct Palette {
    QColor light;
    QColor dark;
    QColor outline;
};

const Palette kBlue{QColor(0x9c, 0xd2, 0xff), QColor(0x1c, 0x5c, 0xb8), QColor(0x10, 0x3a, 0x78)};
const Palette kGreen{QColor(0xa8, 0xe2, 0x7c), QColor(0x2c, 0x86, 0x1c), QColor(0x1a, 0x52, 0x10)};
// The hover state: the same green, lit up.
const Palette kGreenOver{QColor(0xe2, 0xff, 0xc4), QColor(0x4c, 0xc4, 0x2c),
                         QColor(0x26, 0x7c, 0x16)};

// Fills a shape with the palette's vertical gradient, outlines it and lays a soft white gloss
// over its upper half.
void PaintGlossy(QPainter& painter, const QPainterPath& shape, const Palette& palette,
                 qreal glossAlpha) {
    const QRectF bounds = shape.boundingRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(VerticalGradient(bounds.top(), bounds.bottom(), palette.light, palette.dark));
    painter.drawPath(shape);

    painter.save();
    painter.setClipPath(shape);
    QColor glossTop(255, 255, 255, static_cast<int>(glossAlpha * 255));
    QColor glossBottom(255, 255, 255, 0);
    painter.setBrush(VerticalGradient(bounds.top(), bounds.center().y(), glossTop, glossBottom));
    painter.drawRect(QRectF(bounds.left(), bounds.top(), bounds.width(), bounds.height() / 2));
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(OutlinePen(palette.outline));
    painter.drawPath(shape);
}

// A fat arrow pointing right; the left arrows are its mirror image.
QPainterPath RightArrow() {
    QPainterPath path;
    path.moveTo(1.5, 5.5);
    path.lineTo(7.5, 5.5);
    path.lineTo(7.5, 1.5);
    path.lineTo(14.5, 8.0);
    path.lineTo(7.5, 14.5);
    path.lineTo(7.5, 10.5);
    path.lineTo(1.5, 10.5);
    path.closeSubpath();
    return path;
}

void MirrorHorizontally(QPainter& painter) {
    painter.translate(kToolbarIconSize, 0);
    painter.scale(-1, 1);
}

void DrawArrow(QPainter& painter, bool pointsLeft, const Palette& palette, qreal glossAlpha) {
    if (pointsLeft) {
        MirrorHorizontally(painter);
    }
    PaintGlossy(painter, RightArrow(), palette, glossAlpha);
}

void DrawPlay(QPainter& painter, const Palette& palette, qreal glossAlpha) {
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(14.0, 8.0);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    PaintGlossy(painter, path, palette, glossAlpha);
}

void DrawPause(QPainter& painter, const Palette& palette, qreal glossAlpha) {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 1.5, 4, 13), 1, 1);
    path.addRoundedRect(QRectF(9.5, 1.5, 4, 13), 1, 1);
    PaintGlossy(painter, path, palette, glossAlpha);
}

// An open folder: the back with its tab, a sheet of paper, and the front flap tilted open.
void DrawOpen(QPainter& painter) {
    const QColor outline(0x86, 0x58, 0x0c);
    QPainterPath back;
    back.moveTo(0.5, 2.5);
    back.lineTo(5.0, 2.5);
    back.lineTo(6.5, 4.0);
    back.lineTo(13.5, 4.0);
    back.lineTo(13.5, 13.5);
    back.lineTo(0.5, 13.5);
    back.closeSubpath();
    painter.setPen(OutlinePen(outline));
    painter.setBrush(VerticalGradient(2, 14, QColor(0xf0, 0xc4, 0x5c), QColor(0xc0, 0x86, 0x1a)));
    painter.drawPath(back);

    painter.setPen(OutlinePen(QColor(0x9a, 0x9a, 0x9a)));
    painter.setBrush(QColor(0xfc, 0xfc, 0xf8));
    painter.drawRect(QRectF(2.5, 5.5, 9, 5));

    QPolygonF front;
    front << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.0, 13.5) << QPointF(0.5, 13.5);
    painter.setPen(OutlinePen(outline));
    painter.setBrush(VerticalGradient(7, 14, QColor(0xff, 0xe8, 0x96), QColor(0xf2, 0xb4, 0x3a)));
    painter.drawPolygon(front);
}

// A floppy disk: blue body with a cut corner, a metal shutter at the top and a paper label.
void DrawFloppy(QPainter& painter) {
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    painter.setPen(OutlinePen(QColor(0x12, 0x26, 0x56)));
    painter.setBrush(VerticalGradient(1, 15, QColor(0x5c, 0x8a, 0xd8), QColor(0x22, 0x40, 0x88)));
    painter.drawPath(body);

    painter.setPen(OutlinePen(QColor(0x5a, 0x5a, 0x66)));
    painter.setBrush(VerticalGradient(1, 7, QColor(0xf0, 0xf0, 0xf4), QColor(0xa8, 0xa8, 0xb4)));
    painter.drawRect(QRectF(4.5, 1.5, 7, 5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2a, 0x36, 0x5c));
    painter.drawRect(QRectF(8.5, 2.5, 1.5, 3));

    painter.setPen(OutlinePen(QColor(0x8c, 0x8c, 0x96)));
    painter.setBrush(QColor(0xfc, 0xfc, 0xf6));
    painter.drawRect(QRectF(3.5, 8.5, 9, 6));
    painter.setPen(OutlinePen(QColor(0x88, 0xaa, 0xe0)));
    painter.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    painter.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// A pencil lying diagonally over the lower right, its point towards the lower left.
void DrawPencil(QPainter& painter) {
    painter.save();
    painter.translate(11.0, 10.0);
    painter.rotate(135);
    // Drawn along +x in pencil units: eraser at the back (negative x), point at +x.
    const QColor outline(0x40, 0x2a, 0x08);
    painter.setPen(OutlinePen(outline, 0.9));
    painter.setBrush(QColor(0xf4, 0x9a, 0xb0));
    painter.drawRect(QRectF(-6.5, -1.8, 2.0, 3.6));
    painter.setBrush(
        VerticalGradient(-1.8, 1.8, QColor(0xff, 0xe0, 0x5a), QColor(0xe0, 0x8c, 0x10)));
    painter.drawRect(QRectF(-4.5, -1.8, 7.5, 3.6));
    QPolygonF wood;
    wood << QPointF(3.0, -1.8) << QPointF(6.5, 0) << QPointF(3.0, 1.8);
    painter.setBrush(QColor(0xf0, 0xd0, 0xa0));
    painter.drawPolygon(wood);
    QPolygonF lead;
    lead << QPointF(5.3, -0.6) << QPointF(6.5, 0) << QPointF(5.3, 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.drawPolygon(lead);
    painter.restore();
}

void DrawSaveAs(QPainter& painter) {
    DrawFloppy(painter);
    DrawPencil(painter);
}

// A clockwise three-quarter circle ending in an arrowhead; the left rotation is its mirror.
void DrawRotate(QPainter& painter, bool counterClockwise) {
    if (counterClockwise) {
        MirrorHorizontally(painter);
    }
    const QPointF centre(7.5, 9.0);
    const qreal radius = 4.9;
    // Qt's angles are in degrees, counter-clockwise from three o'clock on screen; a negative
    // sweep runs clockwise. The gap is at the upper right, where the arrowhead sits.
    const qreal startDegrees = 20.0;
    const qreal sweepDegrees = -290.0;
    QPainterPath arc;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, sweepDegrees);

    const QColor light(0x4c, 0x9c, 0xf0);
    const QColor dark(0x14, 0x4c, 0xa8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(dark, 3.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(arc);
    painter.setPen(QPen(light, 1.4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(arc);

    // The arrowhead points along the clockwise tangent at the arc's end.
    const qreal endRadians = (startDegrees + sweepDegrees) * std::numbers::pi / 180.0;
    const QPointF end(centre.x() + radius * std::cos(endRadians),
                      centre.y() - radius * std::sin(endRadians));
    const QPointF tangent(std::sin(endRadians), std::cos(endRadians));
    const QPointF normal(std::cos(endRadians), -std::sin(endRadians));
    QPolygonF head;
    head << end + tangent * 3.6 << end + normal * 3.4 - tangent * 0.6
         << end - normal * 3.4 - tangent * 0.6;
    painter.setPen(OutlinePen(dark, 0.9));
    painter.setBrush(VerticalGradient(end.y() - 3, end.y() + 3, light, dark));
    painter.drawPolygon(head);
}

// A magnifying glass: a tinted lens with a highlight in a steel ring, and a dark handle.
void DrawMagnify(QPainter& painter) {
    painter.setPen(QPen(QColor(0x4a, 0x30, 0x18), 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10.5, 10.5), QPointF(14.0, 14.0));

    const QPointF centre(6.5, 6.5);
    QRadialGradient glass(QPointF(5.0, 5.0), 5.5);
    glass.setColorAt(0, QColor(0xff, 0xff, 0xff, 240));
    glass.setColorAt(0.5, QColor(0xc4, 0xe4, 0xff, 220));
    glass.setColorAt(1, QColor(0x6c, 0xa8, 0xe0, 220));
    painter.setPen(QPen(QColor(0x50, 0x58, 0x66), 1.6));
    painter.setBrush(glass);
    painter.drawEllipse(centre, 4.7, 4.7);
}

// A gear: eight teeth around a hub with a hole, in brushed grey.
void DrawOptions(QPainter& painter) {
    const QPointF centre(8.0, 8.0);
    const int teeth = 8;
    const qreal outer = 7.2;
    const qreal inner = 5.2;
    QPainterPath gear;
    // Each tooth is a trapezoid: 60 % of its pitch wide at the root, 36 % at the tip.
    const qreal pitch = 2 * std::numbers::pi / teeth;
    const auto rim = [&](qreal radius, qreal angle) {
        return QPointF(centre.x() + radius * std::cos(angle),
                       centre.y() + radius * std::sin(angle));
    };
    for (int k = 0; k < teeth; ++k) {
        const qreal mid = k * pitch;
        const QPointF rootStart = rim(inner, mid - 0.30 * pitch);
        if (k == 0) {
            gear.moveTo(rootStart);
        } else {
            gear.lineTo(rootStart);
        }
        gear.lineTo(rim(outer, mid - 0.18 * pitch));
        gear.lineTo(rim(outer, mid + 0.18 * pitch));
        gear.lineTo(rim(inner, mid + 0.30 * pitch));
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 2.2, 2.2);
    gear.setFillRule(Qt::OddEvenFill);

    painter.setPen(OutlinePen(QColor(0x3c, 0x40, 0x48)));
    painter.setBrush(VerticalGradient(1, 15, QColor(0xe8, 0xea, 0xee), QColor(0x7c, 0x82, 0x8e)));
    painter.drawPath(gear);
}

// A framed landscape: sky, sun and green hills.
void DrawImage(QPainter& painter) {
    const QRectF frame(0.5, 2.5, 15, 11);
    painter.setPen(OutlinePen(QColor(0x50, 0x50, 0x58)));
    painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
    painter.drawRect(frame);

    DrawMiniLandscape(painter, QRectF(2, 4, 12, 8));
}

// A printer: paper going in at the top, the grey body with a green light, a printed sheet out.
void DrawPrint(QPainter& painter) {
    const QColor paperOutline(0x80, 0x80, 0x88);
    painter.setPen(OutlinePen(paperOutline));
    painter.setBrush(QColor(0xfc, 0xfc, 0xfc));
    painter.drawRect(QRectF(3.5, 0.5, 9, 6));

    painter.setPen(OutlinePen(QColor(0x34, 0x36, 0x3c)));
    painter.setBrush(VerticalGradient(5, 13, QColor(0xdc, 0xde, 0xe4), QColor(0x80, 0x84, 0x8e)));
    painter.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2a, 0x2c, 0x32));
    painter.drawRect(QRectF(3, 9.5, 10, 1.2));
    painter.setBrush(QColor(0x3c, 0xd0, 0x3c));
    painter.drawEllipse(QPointF(13.0, 7.8), 0.9, 0.9);

    painter.setPen(OutlinePen(paperOutline));
    painter.setBrush(QColor(0xfc, 0xfc, 0xfc));
    painter.drawRect(QRectF(3.5, 10.5, 9, 5));
    painter.setPen(OutlinePen(QColor(0x70, 0x90, 0xc8)));
    painter.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
    painter.drawLine(QPointF(5, 14.0), QPointF(9, 14.0));
}

using Painter = std::function<void(QPainter&)>;

const std::map<QString, Painter>& Painters() {
    // The hover ("_over") icons are lit-up copies of their normal ones, with a stronger gloss.
    static const std::map<QString, Painter> painters = {
        {"open", DrawOpen},
        {"save", DrawFloppy},
        {"saveas", DrawSaveAs},
        {"left_blue", [](QPainter& p) { DrawArrow(p, true, kBlue, 0.55); }},
        {"right_blue", [](QPainter& p) { DrawArrow(p, false, kBlue, 0.55); }},
        {"left_green", [](QPainter& p) { DrawArrow(p, true, kGreen, 0.55); }},
        {"right_green", [](QPainter& p) { DrawArrow(p, false, kGreen, 0.55); }},
        {"left_green_over", [](QPainter& p) { DrawArrow(p, true, kGreenOver, 0.8); }},
        {"right_green_over", [](QPainter& p) { DrawArrow(p, false, kGreenOver, 0.8); }},
        {"play", [](QPainter& p) { DrawPlay(p, kGreen, 0.55); }},
        {"play_over", [](QPainter& p) { DrawPlay(p, kGreenOver, 0.8); }},
        {"pause", [](QPainter& p) { DrawPause(p, kGreen, 0.55); }},
        {"pause_over", [](QPainter& p) { DrawPause(p, kGreenOver, 0.8); }},
        {"rotate_left", [](QPainter& p) { DrawRotate(p, true); }},
        {"rotate_right", [](QPainter& p) { DrawRotate(p, false); }},
        {"magnify", DrawMagnify},
        {"options", DrawOptions},
        {"image", DrawImage},
        {"print", DrawPrint},
    };
    return painters;
}

} // namespace

QImage DrawToolbarIcon(const QString& key) {
    const auto found = Painters().find(key);
    if (found == Painters().end()) {
        return {};
    }
    QImage image = NewCanvas(kToolbarIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    found->second(painter);
    painter.end();
    return image;
}

} // namespace orv::icons
