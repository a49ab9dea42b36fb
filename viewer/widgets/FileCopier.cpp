/*
 * Shows copy progress as a bar drawn into an off-screen image and hands copies and moves to
 * m_engine. The engine's callbacks, set in the constructor, come back here: Display redraws the
 * bar and repaints at once, Yield lets queued events run, and Info turns a CopyProgress into the
 * Info signal. Draw paints the percentage text and then inverts the filled part over it;
 * ResizeSurface rebuilds the image on every size or property change, and paintEvent copies it
 * inside an optional one-pixel border.
 */
#include "viewer/widgets/FileCopier.h"

#include "common/OleColor.h"
#include "common/PropertyBag.h"
#include "common/core/Rounding.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

namespace orv::viewer {

namespace {

constexpr uint32_t kDefaultBackColor = 0xFFFFFF;
constexpr uint32_t kDefaultForeColor = 0x8000000D; // the system highlight colour
constexpr uint32_t kDefaultFillColor = 0;

QVariant Colour(uint32_t value) {
    return QVariant::fromValue(value);
}

} // namespace

// Display and Yield process events, so the window stays responsive while a copy runs inside these
// calls.
FileCopier::FileCopier(QWidget* parent) : QWidget(parent) {
    m_engine.Display = [this](int16_t percent) { UpdateDisplay(percent); };
    m_engine.Yield = [] { QCoreApplication::processEvents(); };
    m_engine.Info = [this](CopyProgress& p) {
        emit Info(p.TimeLeft, p.ElapsedTime, p.KBPerSecond, p.cSizeTotal, p.SizeTotal, p.cSizeLeft,
                  p.SizeLeft, p.cSizeDone, p.SizeDone);
    };
    ResizeSurface();
}

// Returns the engine's result unchanged.
int32_t FileCopier::xCopyFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                              bool OvrWrite) {
    return m_engine.CopyFile(Src, Dst, BufferSizeInBytes, OvrWrite);
}

int32_t FileCopier::xMoveFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                              bool OvrWrite) {
    return m_engine.MoveFile(Src, Dst, BufferSizeInBytes, OvrWrite);
}

// repaint paints at once instead of queueing, and processEvents then lets the rest of the window
// update during a copy that holds the event loop.
void FileCopier::UpdateDisplay(int16_t sValue, const QString& AddText) {
    Draw(sValue, AddText);
    repaint();
    QCoreApplication::processEvents();
}

// The value is kept even without an image, so the next ResizeSurface draws it.
void FileCopier::Draw(int16_t value, const QString& addText) {
    m_value = value;
    if (m_picture1.isNull()) {
        return;
    }
    m_picture1.fill(OleColorToQColor(m_backColor));
    QPainter painter(&m_picture1);
    // For example "42%", or "42%" followed by a space and the extra text.
    QString text = QString::number(value) + QLatin1Char('%');
    if (!addText.isEmpty()) {
        text += QLatin1Char(' ') + addText;
    }
    if (m_showText) {
        painter.setFont(font());
        painter.setPen(OleColorToQColor(m_foreColor));
        const QFontMetrics metrics(font());
        const int x = m_picture1.width() / 2 - metrics.horizontalAdvance(text) / 2;
        const int y = m_picture1.height() / 2 - metrics.height() / 2;
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    // A 200-pixel wide image at 42 gives 200 / 100 × 42 = 84 filled pixels from the left.
    const int filled = RoundToInt(m_picture1.width() / 100.0 * value);
    // Each covered pixel becomes fill OR NOT pixel.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
    painter.fillRect(QRect(0, 0, filled, m_picture1.height()), OleColorToQColor(m_fillColor));
}

// A BorderStyle of 1 takes one pixel from each side: a 100 by 20 widget gets a 98 by 18 image. A
// size with no area gives a null image, which Draw leaves alone.
void FileCopier::ResizeSurface() {
    const int border = m_borderStyle == 1 ? 1 : 0;
    const QSize inner(std::max(0, width() - 2 * border), std::max(0, height() - 2 * border));
    m_picture1 = inner.isEmpty() ? QImage() : QImage(inner, QImage::Format_RGB32);
    // The new image is redrawn with the last value; any extra text from UpdateDisplay is not kept.
    Draw(m_value, QString());
    update();
}

void FileCopier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int border = m_borderStyle == 1 ? 1 : 0;
    if (border != 0) {
        painter.setPen(palette().color(QPalette::WindowText));
        // Shrunk by one pixel so the outline's right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!m_picture1.isNull()) {
        painter.drawImage(border, border, m_picture1);
    }
}

void FileCopier::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeSurface();
}

// Every property change rebuilds and redraws the surface.
void FileCopier::Changed(const char* name) {
    emit PropertyChanged(QString::fromLatin1(name));
    ResizeSurface();
}

void FileCopier::SetBorderStyle(int16_t value) {
    m_borderStyle = value;
    Changed("BorderStyle");
}

void FileCopier::SetBackColor(uint32_t value) {
    m_backColor = value;
    Changed("BackColor");
}

void FileCopier::SetForeColor(uint32_t value) {
    m_foreColor = value;
    Changed("ForeColor");
}

void FileCopier::SetShowText(bool value) {
    m_showText = value;
    Changed("ShowText");
}

void FileCopier::SetFillColor(uint32_t value) {
    m_fillColor = value;
    Changed("FillColor");
}

void FileCopier::SetTextFont(const QFont& value) {
    setFont(value);
    Changed("Font");
}

void FileCopier::InitProperties() {
    m_borderStyle = 0;
    m_backColor = kDefaultBackColor;
    m_foreColor = kDefaultForeColor;
    m_showText = true;
    m_fillColor = kDefaultFillColor;
    // The font comes from the parent widget, or a default QFont when there is none.
    setFont(parentWidget() != nullptr ? parentWidget()->font() : QFont());
    ResizeSurface();
}

void FileCopier::ReadProperties(const PropertyBag& bag) {
    const auto read = [&bag](const char* key, const QVariant& fallback) {
        return bag.ReadProperty(QString::fromLatin1(key), fallback);
    };
    const QFont containerFont = parentWidget() != nullptr ? parentWidget()->font() : QFont();
    QFont stored;
    // The font is stored in QFont's string form; a string that fails to parse leaves the current
    // font.
    if (stored.fromString(read("Font", containerFont.toString()).toString())) {
        setFont(stored);
    }
    m_borderStyle = static_cast<int16_t>(read("BorderStyle", 0).toInt());
    m_backColor = read("BackColor", Colour(kDefaultBackColor)).toUInt();
    m_foreColor = read("ForeColor", Colour(kDefaultForeColor)).toUInt();
    m_showText = read("ShowText", true).toBool();
    m_fillColor = read("FillColor", Colour(kDefaultFillColor)).toUInt();
    ResizeSurface();
}

void FileCopier::WriteProperties(PropertyBag& bag) const {
    const auto write = [&bag](const char* key, const QVariant& value, const QVariant& fallback) {
        bag.WriteProperty(QString::fromLatin1(key), value, fallback);
    };
    const QFont containerFont = parentWidget() != nullptr ? parentWidget()->font() : QFont();
    // Written as a string and compared with the container font's string, as ReadProperties reads
    // it.
    write("Font", font().toString(), containerFont.toString());
    write("BorderStyle", m_borderStyle, 0);
    write("BackColor", Colour(m_backColor), Colour(kDefaultBackColor));
    write("ForeColor", Colour(m_foreColor), Colour(kDefaultForeColor));
    write("ShowText", m_showText, true);
    write("FillColor", Colour(m_fillColor), Colour(kDefaultFillColor));
}

} // namespace orv::viewer
