#include "tools/icons/FileTypeIcons.h"

#include "tools/icons/Canvas.h"
#include "tools/icons/Landscape.h"

#include <QFont>
#include <QPainterPath>
#include <QString>
#include <algorithm>

// Drawing is in canvas pixels; lines sit on x.5 so that one-pixel outlines stay sharp.

namespace orv::icons {
namespace {

// Where the parts of a document icon go at one size.
struct DocumentLayout {
    qreal left; // page outline, canvas pixels
    qreal top;
    qreal right;
    qreal bottom;
    qreal fold;      // size of the dog-ear at the upper right
    QRectF picture;  // the landscape when the icon has a label
    QRectF bandless; // the landscape when it has none (generic pictures)
    QRectF band;     // the coloured label across the lower part
    qreal bandRadius;
    int textPixels; // 0: the label is too small for text
};

const DocumentLayout kLarge{
    6.5, 1.5, 26.5, 30.5, 6.0, QRectF(9, 9, 15, 11), QRectF(9, 9, 15, 18), QRectF(2.5, 21.5, 21, 8),
    1.5, 7};
const DocumentLayout kSmall{
    3.5, 0.5, 13.5, 15.5, 3.0, QRectF(5, 4, 7, 5), QRectF(5, 4, 7, 9), QRectF(1.5, 10.5, 10, 4),
    1.0, 0};

// The label of each file type: its text and colour; an empty text means no label.
struct TypeLabel {
    QString text;
    QColor colour;
};

TypeLabel LabelOf(int index) {
    switch (index) {
    case 1:
        return {"IMG", QColor(0x5a, 0x66, 0x78)};
    case 2:
        return {"JPG", QColor(0xe0, 0x4c, 0x1a)};
    case 3:
        return {"BMP", QColor(0x24, 0x60, 0xc4)};
    case 4:
        return {"GIF", QColor(0x88, 0x34, 0xbc)};
    default:
        return {};
    }
}

void DrawPage(QPainter& painter, const DocumentLayout& layout) {
    const qreal foldX = layout.right - layout.fold;
    const qreal foldY = layout.top + layout.fold;
    QPainterPath page;
    page.moveTo(layout.left, layout.top);
    page.lineTo(foldX, layout.top);
    page.lineTo(layout.right, foldY);
    page.lineTo(layout.right, layout.bottom);
    page.lineTo(layout.left, layout.bottom);
    page.closeSubpath();
    const QColor outline(0x70, 0x74, 0x7c);
    painter.setPen(OutlinePen(outline));
    painter.setBrush(VerticalGradient(layout.top, layout.bottom, QColor(0xff, 0xff, 0xff),
                                      QColor(0xe4, 0xe8, 0xee)));
    painter.drawPath(page);

    QPainterPath dogEar;
    dogEar.moveTo(foldX, layout.top);
    dogEar.lineTo(foldX, foldY);
    dogEar.lineTo(layout.right, foldY);
    dogEar.closeSubpath();
    painter.setBrush(
        VerticalGradient(layout.top, foldY, QColor(0xf4, 0xf6, 0xf8), QColor(0xc4, 0xca, 0xd4)));
    painter.drawPath(dogEar);
}

void DrawBand(QPainter& painter, const DocumentLayout& layout, const TypeLabel& label) {
    painter.setPen(OutlinePen(label.colour.darker(150)));
    painter.setBrush(VerticalGradient(layout.band.top(), layout.band.bottom(),
                                      label.colour.lighter(135), label.colour));
    painter.drawRoundedRect(layout.band, layout.bandRadius, layout.bandRadius);
    if (layout.textPixels == 0) {
        return;
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(layout.textPixels);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(layout.band, Qt::AlignCenter, label.text);
}

} // namespace

QImage DrawFileTypeIcon(int index, int size) {
    const auto knownSize = std::find(kFileTypeIconSizes.begin(), kFileTypeIconSizes.end(), size);
    if (index < 0 || index >= kFileTypeIconCount || knownSize == kFileTypeIconSizes.end()) {
        return {};
    }
    const DocumentLayout& layout = size >= 32 ? kLarge : kSmall;
    const TypeLabel label = LabelOf(index);

    QImage image = NewCanvas(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawPage(painter, layout);
    const QRectF picture = label.text.isEmpty() ? layout.bandless : layout.picture;
    DrawMiniLandscape(painter, picture);
    painter.setPen(OutlinePen(QColor(0x90, 0x96, 0xa0), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(picture);
    if (!label.text.isEmpty()) {
        DrawBand(painter, layout, label);
    }
    painter.end();
    return image;
}

} // namespace orv::icons
