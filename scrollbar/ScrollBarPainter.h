#pragma once
// Draws a whole scroll bar from scratch, in client pixels of the bar: background, border, track
// picture, thumb with its edge and picture, focus rectangle, and the two arrow buttons, each
// drawn by the toolkit's style or copied unscaled from a picture the host supplied. Colours are
// colour values (0x00BBGGRR or system colours 0x800000nn).

#include "scrollbar/ScrollBarTypes.h"

#include <QImage>
#include <cstdint>

class QPainter;
class QPalette;
class QStyle;

namespace orv {

// Transparent FillStyle: outlines leave their interior unfilled.
inline constexpr int16_t kFillTransparent = 1;

// Everything one drawing of the bar depends on.
struct ScrollBarLook {
    int width = 0;  // client pixels
    int height = 0; // client pixels
    gsbOrientation orientation = gsbOrientation::Vertical;
    Styles style = Styles::Normal;
    bool border = true;
    bool barEffect = false;
    bool drawPictureOnBar = true;
    bool showFocus = true;
    bool enabled = true;
    bool hasFocus = false;
    bool button1Down = false;
    bool button2Down = false;
    bool barDown = false;
    uint32_t backColor = 0x8000000F;
    uint32_t borderColor = 0x80000010;
    uint32_t barColor = 0x80000010;
    uint32_t barDownColor = 0xC0C0C0;
    uint32_t fillColor = 0xFFFFFF;
    int16_t fillStyle = 0;
    QImage picture;
    QImage barPicture;
    QImage button1Picture;
    QImage button2Picture;
    QImage button1PictureDown;
    QImage button2PictureDown;
    // Geometry along the bar, in client pixels.
    int32_t buttonLength = 0;
    int32_t barStart = 0;
    int32_t barLength = 0;
};

// Paints the bar onto a surface of look.width x look.height pixels.
void PaintScrollBar(QPainter& painter, const ScrollBarLook& look, const QStyle& style,
                    const QPalette& palette);

// The bar painted into a new RGB32 image of its client size.
QImage RenderScrollBar(const ScrollBarLook& look, const QStyle& style, const QPalette& palette);

} // namespace orv
