#include "scrollbar/ScrollBarPainter.h"

#include "common/OleColor.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace orv {

namespace {

bool IsVertical(const ScrollBarLook& look) {
    return look.orientation == gsbOrientation::Vertical;
}

// The hatch patterns of FillStyle 2 to 7; 0 is solid, 1 transparent.
Qt::BrushStyle FillBrushStyle(int16_t fillStyle) {
    switch (fillStyle) {
    case 0:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::FDiagPattern;
    case 5:
        return Qt::BDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush;
    }
}

// The surface's box primitive: an outline through the corner pixels (x1, y1) and (x2, y2),
// both included, its interior filled by FillColor and FillStyle.
void Box(QPainter& p, const ScrollBarLook& look, int x1, int y1, int x2, int y2, uint32_t color) {
    const QRect inclusive(QPoint(x1, y1), QPoint(x2, y2));
    const Qt::BrushStyle fill = FillBrushStyle(look.fillStyle);
    if (fill != Qt::NoBrush) {
        p.fillRect(inclusive, QBrush(OleColorToQColor(look.fillColor), fill));
    }
    p.setPen(QPen(OleColorToQColor(color), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
}

// The surface's filled-box primitive, corners included.
void FilledBox(QPainter& p, int x1, int y1, int x2, int y2, uint32_t color) {
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), OleColorToQColor(color));
}

// The track picture's holder has the client size: the back colour with the picture at its
// top-left corner.
QImage TrackHolder(const ScrollBarLook& look) {
    QImage holder(look.width, look.height, QImage::Format_RGB32);
    holder.fill(OleColorToQColor(look.backColor));
    QPainter hp(&holder);
    hp.drawImage(0, 0, look.picture);
    return holder;
}

// Copies the top-left part of source into target, unscaled and cut to target's size.
void CopyPicture(QPainter& p, const QRect& target, const QImage& source) {
    p.drawImage(target.topLeft(), source, QRect(QPoint(0, 0), target.size()));
}

void PaintTrackPicture(QPainter& p, const ScrollBarLook& look) {
    const int b = look.buttonLength;
    const int w = look.width;
    const int h = look.height;
    QRect target;
    if (IsVertical(look)) {
        target = look.border ? QRect(1, b, w - 2, h) : QRect(0, b, w, h);
    } else {
        target = look.border ? QRect(b, 1, w, h - 2) : QRect(b, 0, w, h);
    }
    CopyPicture(p, target, TrackHolder(look));
}

QRect ThumbRect(const ScrollBarLook& look) {
    return IsVertical(look) ? QRect(0, look.barStart, look.width, look.barLength)
                            : QRect(look.barStart, 0, look.barLength, look.height);
}

void PaintThumb(QPainter& p, const ScrollBarLook& look, const QPalette& palette) {
    const QRect thumb = ThumbRect(look);
    // The fill and the flat outline stop one pixel short along the bar; across it they reach
    // the rectangle's far side.
    const int x2 = IsVertical(look) ? thumb.left() + thumb.width() : thumb.right();
    const int y2 = IsVertical(look) ? thumb.bottom() : thumb.top() + thumb.height();
    FilledBox(p, thumb.left(), thumb.top(), x2, y2,
              look.barDown ? look.barDownColor : look.barColor);
    if (look.style == Styles::Flat) {
        Box(p, look, thumb.left(), thumb.top(), x2, y2, look.borderColor);
    } else if (look.barEffect && look.barDown) {
        qDrawShadePanel(&p, thumb, palette, true, 1, nullptr);
    } else {
        qDrawWinPanel(&p, thumb, palette, false, nullptr);
    }
    if (look.drawPictureOnBar && !look.barPicture.isNull()) {
        CopyPicture(p, thumb, look.barPicture);
    }
}

// The system focus rectangle: every other pixel of the outline inverted, so that it shows on
// any colour and a second drawing would take it away again.
void PaintFocus(QPainter& p, const ScrollBarLook& look) {
    const QRect r = ThumbRect(look).adjusted(2, 2, -2, -2);
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 0));
    auto dot = [&p](int x, int y) {
        if ((x + y) % 2 == 0) {
            p.drawPoint(x, y);
        }
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        if (r.bottom() != r.top()) {
            dot(x, r.bottom());
        }
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left()) {
            dot(r.right(), y);
        }
    }
    p.restore();
}

// A scroll-bar arrow button drawn by the style: a raised panel, or a flat one with a single
// shadow outline when pressed or in the Flat style; the arrow greyed when disabled.
void PaintSystemButton(QPainter& p, const QRect& rect, QStyle::PrimitiveElement arrow, bool flat,
                       bool enabled, const QStyle& style, const QPalette& palette) {
    QStyleOption option;
    option.rect = rect;
    option.palette = palette;
    option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    if (flat) {
        p.fillRect(rect, palette.button());
        qDrawPlainRect(&p, rect, palette.color(QPalette::Dark), 1, nullptr);
    } else {
        option.state |= QStyle::State_Raised;
        style.drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &p);
    }
    option.rect = rect.adjusted(2, 2, -2, -2);
    style.drawPrimitive(arrow, &option, &p);
}

void PaintButton(QPainter& p, const ScrollBarLook& look, bool second, const QStyle& style,
                 const QPalette& palette) {
    const bool vertical = IsVertical(look);
    const bool down = second ? look.button2Down : look.button1Down;
    const QImage& picture = second ? look.button2Picture : look.button1Picture;
    const QImage& pictureDown = second ? look.button2PictureDown : look.button1PictureDown;
    // Whether the bar has button pictures is judged by one picture for both buttons.
    const bool hasPicture =
        vertical ? !look.button1Picture.isNull() : !look.button2Picture.isNull();
    const bool flat = down || look.style == Styles::Flat;
    // A raised system button starts one pixel outside the control across the bar.
    const int e = (!hasPicture && !flat) ? -1 : 0;
    const int b = look.buttonLength;
    const int w = look.width;
    const int h = look.height;
    QRect rect;
    if (vertical) {
        rect = second ? QRect(QPoint(e, h - b), QPoint(w - 1, h - 1))
                      : QRect(QPoint(e, 0), QPoint(w - 1, b - 1));
    } else {
        rect = second ? QRect(QPoint(w - b, e), QPoint(w - 1, h - 1))
                      : QRect(QPoint(0, e), QPoint(b - 1, h - 1));
    }
    if (!picture.isNull()) {
        CopyPicture(p, rect, (down && !pictureDown.isNull()) ? pictureDown : picture);
        return;
    }
    QStyle::PrimitiveElement arrow;
    if (vertical) {
        arrow = second ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp;
    } else {
        arrow = second ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft;
    }
    PaintSystemButton(p, rect, arrow, flat, look.enabled, style, palette);
}

} // namespace

void PaintScrollBar(QPainter& painter, const ScrollBarLook& look, const QStyle& style,
                    const QPalette& palette) {
    const int w = look.width;
    const int h = look.height;
    painter.fillRect(QRect(0, 0, w, h), OleColorToQColor(look.backColor));
    if (look.border) {
        Box(painter, look, 0, 0, w - 1, h - 1, look.borderColor);
    }
    if (!look.picture.isNull()) {
        PaintTrackPicture(painter, look);
    }
    const int along = IsVertical(look) ? h : w;
    const bool thumbFits = along - 2 * look.buttonLength >= look.barLength;
    if (thumbFits && look.enabled) {
        PaintThumb(painter, look, palette);
        if (look.showFocus && look.hasFocus) {
            PaintFocus(painter, look);
        }
    }
    PaintButton(painter, look, false, style, palette);
    PaintButton(painter, look, true, style, palette);
}

QImage RenderScrollBar(const ScrollBarLook& look, const QStyle& style, const QPalette& palette) {
    QImage image(qMax(look.width, 0), qMax(look.height, 0), QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    PaintScrollBar(painter, look, style, palette);
    return image;
}

} // namespace orv
