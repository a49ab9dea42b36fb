// The drawing layer: lines, boxes, circles, text and pictures drawn by the host on the control's
// surface, on top of the frame, with the surface's drawing mode, line style and width.

#include "common/OleColor.h"
#include "common/core/Rounding.h"
#include "picturebox/control/OrvPicture.h"

#include <QFontMetrics>
#include <QPainter>

namespace orv {

namespace {

// Raster operations of PaintPicture.
constexpr int32_t kSrcCopy = 0x00CC0020;
// Any Opcode other than these four, or none, is drawn as a plain copy.
constexpr int32_t kSrcInvert = 0x00660046;
constexpr int32_t kSrcAnd = 0x008800C6;
constexpr int32_t kSrcPaint = 0x00EE0086;

// Sets the drawing-in-progress flag for one drawing method; it is cleared however the method
// ends.
class DrawingScope {
public:
    // The flag is set on construction and cleared in the destructor, so early returns, such as
    // DrawBox with an unknown style or PaintPicture with a null picture, still clear it.
    explicit DrawingScope(OrvPicture& control) : m_control(control) {
        m_control.SetDrawingInProgress(true);
    }
    ~DrawingScope() { m_control.SetDrawingInProgress(false); }
    // Copying is deleted so that no second object can clear the flag while the first one's method
    // is still drawing.
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    OrvPicture& m_control;
};

// Any value outside 1 to 5, not only 0 and 6, draws a solid line.
Qt::PenStyle PenStyleOf(int16_t drawStyle) {
    switch (drawStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen; // transparent
    default:
        return Qt::SolidLine; // 0 solid and 6 inside solid
    }
}

} // namespace

// These setters only store the value and mark it changed; it takes effect at the next drawing call
// through BeginDrawing, not on what is already drawn.
void OrvPicture::SetDrawMode(int16_t mode) {
    m_drawMode = mode;
    MarkChanged("DrawMode");
}

void OrvPicture::SetDrawStyle(int16_t style) {
    m_drawStyle = style;
    MarkChanged("DrawStyle");
}

void OrvPicture::SetDrawWidth(int16_t width) {
    m_drawWidth = width;
    MarkChanged("DrawWidth");
}

void OrvPicture::SetBorderStyle(int16_t style) {
    m_borderStyle = style;
    MarkChanged("BorderStyle");
    // The border is part of the painted frame, so unlike the drawing settings it needs a repaint.
    update();
}

void OrvPicture::SetControlFont(const QFont& font) {
    setFont(font);
    MarkChanged("Font");
}

void OrvPicture::SetToolTipText(const QString& text) {
    m_toolTipText = text;
    MarkChanged("ToolTipText");
}

int32_t OrvPicture::hWnd() const {
    // The id of the native window the control is drawn in; asking for an id of the control's
    // own would turn it into a native child window.
    return static_cast<int32_t>(effectiveWinId());
}

void OrvPicture::BeginDrawing(QPainter& painter, const QColor& color) const {
    // Drawing is pixel-exact like the raster operations it carries out: no smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (m_drawMode) {
    case kDrawModeInvert:
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case kDrawModeXorPen:
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case kDrawModeMergePenNot:
        painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
        break;
    default:
        // Copy pen (13); the other raster modes have no counterpart here and draw as copy pen.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    QPen pen(color);
    // A DrawWidth of 0 or less still draws a 1-pixel line.
    pen.setWidth(std::max<int>(1, m_drawWidth));
    pen.setStyle(PenStyleOf(m_drawStyle));
    painter.setPen(pen);
}

void OrvPicture::DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t COLOR) {
    DrawingScope scope(*this);
    // When the control has been resized since the surface was prepared, ClearSurface runs before
    // anything is painted; every drawing method here opens with the same check.
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    QPainter painter(&m_surface);
    BeginDrawing(painter, OleColorToQColor(static_cast<uint32_t>(COLOR)));
    painter.drawLine(X1, Y1, X2, Y2);
    // The line's end becomes the current position that PrintText starts from.
    m_currentX = static_cast<float>(X2);
    m_currentY = static_cast<float>(Y2);
    update();
}

void OrvPicture::DrawBox(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t COLOR,
                         int32_t Style) {
    DrawingScope scope(*this);
    // Any other style draws nothing and leaves the current position unchanged.
    if (Style != Outlined && Style != Filled) {
        return;
    }
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    const QColor color = OleColorToQColor(static_cast<uint32_t>(COLOR));
    // Normalizing lets the corners come in any order: (10,10) and (2,4) give a box with left 2,
    // top 4, width 9 and height 7.
    const QRect box = QRect(QPoint(X1, Y1), QPoint(X2, Y2)).normalized();
    QPainter painter(&m_surface);
    BeginDrawing(painter, color);
    if (Style == Filled) {
        // Without a pen the fill keeps exactly the box's pixels, whatever DrawWidth and DrawStyle
        // are.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRect(box);
    } else {
        // A QRect's width counts both edge pixels, so drawing one less makes the outline end on X2
        // and Y2: the 9 by 7 box above is outlined as (2,4) with size 8 by 6, ending at (10,10).
        painter.drawRect(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
    }
    m_currentX = static_cast<float>(X2);
    m_currentY = static_cast<float>(Y2);
    update();
}

void OrvPicture::DrawCircle(float x, float y, float Radius, int32_t COLOR) {
    DrawingScope scope(*this);
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    QPainter painter(&m_surface);
    BeginDrawing(painter, OleColorToQColor(static_cast<uint32_t>(COLOR)));
    // The one radius serves both axes, and the centre becomes the current position.
    painter.drawEllipse(QPointF(x, y), Radius, Radius);
    m_currentX = x;
    m_currentY = y;
    update();
}

void OrvPicture::PrintText(const QString& strText) {
    DrawingScope scope(*this);
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    const QFontMetrics metrics(font());
    QPainter painter(&m_surface);
    BeginDrawing(painter, OleColorToQColor(m_foreColor));
    painter.setFont(font());
    // The current position is the top of the text line, and the ascent moves it down to the
    // baseline: with ascent 12 and height 15 from Y 0, the baseline is at 12 and the next line
    // starts at 15.
    painter.drawText(QPointF(m_currentX, m_currentY + metrics.ascent()), strText);
    // Printing ends at the start of the next line.
    m_currentX = 0;
    m_currentY += static_cast<float>(metrics.height());
    update();
}

void OrvPicture::PaintPicture(const Picture& picture, float X1, float Y1,
                              std::optional<float> Width1, std::optional<float> Height1,
                              std::optional<float> X2, std::optional<float> Y2,
                              std::optional<float> Width2, std::optional<float> Height2,
                              std::optional<int32_t> Opcode) {
    DrawingScope scope(*this);
    if (picture.isNull()) {
        return;
    }
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    // Omitted sizes take the picture's own, so passing only X1 and Y1 draws the whole picture
    // unscaled there; a target size that differs from the source size scales it.
    const QRectF target(X1, Y1, Width1.value_or(static_cast<float>(picture.width())),
                        Height1.value_or(static_cast<float>(picture.height())));
    const QRectF source(X2.value_or(0), Y2.value_or(0),
                        Width2.value_or(static_cast<float>(picture.width())),
                        Height2.value_or(static_cast<float>(picture.height())));
    QPainter painter(&m_surface);
    switch (Opcode.value_or(kSrcCopy)) {
    case kSrcInvert:
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case kSrcAnd:
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case kSrcPaint:
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    default:
        // Plain copy replaces the destination pixels, alpha included, instead of blending over
        // them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    }
    painter.drawImage(target, picture, source);
    update();
}

void OrvPicture::Cls() {
    DrawingScope scope(*this);
    ClearSurface();
    // The next PrintText starts again at the top left.
    m_currentX = 0;
    m_currentY = 0;
}

} // namespace orv
