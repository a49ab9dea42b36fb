// The on-screen display: the offset or zoom text printed in the middle of the control's
// surface while the user drags or zooms, with its shadow and its optional box.

#include "common/OleColor.h"
#include "common/core/Rounding.h"
#include "picturebox/control/OrvPicture.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace orv {

// Picks Tahoma when the font database has it, and otherwise a generic sans serif family with a
// style hint so Qt can choose a matching font; either way it is 14.25 points and bold.
// ReadProperties and WriteProperties both use it as the default for the OSDFont key.
QFont OrvPicture::DefaultOSDFont() {
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        font.setFamily(QStringLiteral("Tahoma"));
    } else {
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(14.25);
    font.setWeight(QFont::Bold);
    return font;
}

// Example: x = -12 and y = 40 give "X:-12 Y:40".
QString OrvPicture::OffsetText(int32_t x, int32_t y) {
    return QStringLiteral("X:%1 Y:%2").arg(x).arg(y);
}

// The whole-number zoom is shown with one decimal place, so 150 gives "150.0%".
QString OrvPicture::ZoomText(int16_t zoom) {
    return QString::number(zoom, 'f', 1) + QLatin1Char('%');
}

// These setters only store the value and call MarkChanged with the same key that ReadProperties
// and WriteProperties use. The odd spellings such as OSDShaddow are those keys and must stay as
// they are.
void OrvPicture::SetShowOffsetOSD(bool on) {
    m_showOffsetOSD = on;
    MarkChanged("ShowOffsetOSD");
}

void OrvPicture::SetZoomOSD(bool on) {
    m_zoomOSD = on;
    MarkChanged("ZoomOSD");
}

void OrvPicture::SetOSDFont(const QFont& font) {
    m_osdFont = font;
    MarkChanged("OSDFont");
}

void OrvPicture::SetOSDForeColor(uint32_t color) {
    m_osdForeColor = color;
    MarkChanged("OSDForeColor");
}

void OrvPicture::SetOSDBackColor(uint32_t color) {
    m_osdBackColor = color;
    MarkChanged("OSDBackColor");
}

void OrvPicture::SetOSDTransparent(bool on) {
    m_osdTransparent = on;
    MarkChanged("OSDTransparent");
}

void OrvPicture::SetOSDShaddow(bool on) {
    m_osdShaddow = on;
    MarkChanged("OSDShaddow");
}

void OrvPicture::SetOSDShaddowColor(uint32_t color) {
    m_osdShaddowColor = color;
    MarkChanged("OSDShaddowColor");
}

void OrvPicture::SetOSDShaddowSize(int16_t size) {
    m_osdShaddowSize = size;
    MarkChanged("OSDShaddowSize");
}

// Puts back the last drawn frame when it matches the control's size, and otherwise starts a blank
// RGB32 surface in the back colour. Either way, any OSD text on the surface is gone. The QImage
// copy is shared, and painting on m_surface later detaches it, so m_frame stays free of OSD text.
void OrvPicture::ClearSurface() {
    if (!m_frame.isNull() && m_frame.size() == size()) {
        m_surface = m_frame;
    } else {
        m_surface = QImage(size(), QImage::Format_RGB32);
        m_surface.fill(BackQColor());
    }
    update();
}

void OrvPicture::DisplayOsd(QString text, bool isOffset) {
    bool cancel = false;
    // A handler can set cancel to true to stop the drawing. In that case nothing on the surface or
    // in the remembered position changes.
    emit OSDDraw(text, cancel);
    if (cancel) {
        return;
    }
    if (isOffset) {
        m_drawingInProgress = false;
    }
    // A surface left at an old size after a resize is rebuilt first, so the centred coordinates
    // below fit it.
    if (m_surface.size() != size()) {
        ClearSurface();
    }
    const QFontMetrics metrics(m_osdFont);
    const int32_t textW = metrics.horizontalAdvance(text);
    const int32_t textH = metrics.height();
    // The text is centred on the control. For example, a 400x300 control and 100x20 text give x =
    // 150 and y = 140.
    const int32_t x = RoundToInt(width() / 2.0 - textW / 2.0);
    const int32_t y = RoundToInt(height() / 2.0 - textH / 2.0);
    // The shadow size is also used as the margin added to the erased area, because the shadow sits
    // that many pixels right of and below the text.
    const int32_t margin = m_osdShaddowSize;

    if (!m_osdTransparent) {
        const QColor back = OleColorToQColor(m_osdBackColor);
        QPainter painter(&m_surface);
        // The old box is erased only when both coordinates of the last position are positive.
        if (m_osdLastPos.x() > 0 && m_osdLastPos.y() > 0) {
            painter.fillRect(QRect(m_osdLastPos, m_osdLastSize + QSize(margin, margin)), back);
        }
        // Only the text size is stored; the margin is added again when this box is erased next
        // time.
        m_osdLastSize = QSize(textW, textH);
        painter.fillRect(QRect(x, y, textW, textH), back);
    } else if (!isOffset && !m_visualZoom) {
        // No frame was drawn since the last zoom text, so the old text is taken away here.
        if (m_autoRedraw) {
            ClearSurface();
        } else {
            // The old text's area is worked out from m_osdLastText with the current font, plus the
            // shadow margin. That area of the frame is copied back to the same place, or filled
            // with the back colour if there is no frame.
            const QFontMetrics lastMetrics(m_osdFont);
            const QRect last(m_osdLastPos,
                             QSize(lastMetrics.horizontalAdvance(m_osdLastText) + margin,
                                   lastMetrics.height() + margin));
            QPainter painter(&m_surface);
            if (!m_frame.isNull()) {
                painter.drawImage(last.topLeft(), m_frame, last);
            } else {
                painter.fillRect(last, BackQColor());
            }
        }
    }
    // The position is recorded before drawing, so the next call knows where to erase.
    m_osdLastPos = QPoint(x, y);

    QPainter painter(&m_surface);
    painter.setFont(m_osdFont);
    // drawText with a point takes it as the baseline, so the ascent is added to the top edge.
    const int32_t baseline = y + metrics.ascent();
    // The shadow is drawn first so the foreground text covers it. With size 2 it shows 2 pixels
    // right of and below the text.
    if (m_osdShaddow) {
        painter.setPen(OleColorToQColor(m_osdShaddowColor));
        painter.drawText(QPoint(x + margin, baseline + margin), text);
    }
    painter.setPen(OleColorToQColor(m_osdForeColor));
    painter.drawText(QPoint(x, baseline), text);
    painter.end();
    // The text is kept so that the next transparent zoom display can measure the area it must
    // restore.
    m_osdLastText = text;
    update();
}

} // namespace orv
