/*
 * Decodes a file held in memory with Qt's image readers into the control's plain RGB32 pixels.
 * DecodeWithSystemReader picks the reader from the extension or the content, reports the declared
 * size through options.onSize, reads the picture, clears what lies outside a GIF's first image,
 * flattens the result over the background colour with PlainImage, and copies its rows into the
 * result. The clearing comes before the flattening, so the cleared area shows the background
 * colour.
 */
#include "picturebox/format/SystemReader.h"

#include "picturebox/format/FrameCount.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace orv::format {

QImage PlainImage(const QImage& image, uint32_t backColor) {
    if (image.isNull() || image.format() == QImage::Format_RGB32) {
        return image;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage plain(image.size(), QImage::Format_RGB32);
    // backColor is 0x00BBGGRR: 0x00FF0000, for example, fills with blue 255 and with green and red
    // 0.
    plain.fill(QColor(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    QPainter painter(&plain);
    painter.drawImage(0, 0, image);
    return plain;
}

void ClearAroundFirstGifImage(QImage& image, const uint8_t* data, size_t size) {
    GifRectangle first;
    if (image.isNull() || !FirstGifImage(data, size, first)) {
        return;
    }
    // This is the first image's rectangle clipped to the picture; when it covers the whole picture
    // there is nothing to clear.
    const QRect kept = QRect(first.left, first.top, first.width, first.height) & image.rect();
    if (kept == image.rect()) {
        return;
    }
    // The alpha channel makes the zero written below transparent black.
    image.convertTo(QImage::Format_ARGB32);
    for (int32_t y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < image.width(); ++x) {
            if (!kept.contains(x, y)) {
                row[x] = 0;
            }
        }
    }
}

modFreeImage::DecodeResult DecodeWithSystemReader(const uint8_t* data, size_t size,
                                                  const std::string& name,
                                                  const modFreeImage::DecodeOptions& options) {
    modFreeImage::DecodeResult result;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    QByteArray extension;
    // Only a dot after the last slash starts an extension: "a/b.GIF" gives "gif", and "a.d/b"
    // gives none.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = QByteArray::fromStdString(name.substr(dot + 1)).toLower();
    }
    QImageReader reader(&buffer, extension);
    reader.setDecideFormatFromContent(true);
    // Qt's own allocation limit, as the readers have it in any process of the program.
    QImageReader::setAllocationLimit(256);
    // An unknown size has negative sides; the clamps below make its product zero.
    const QSize declared = reader.size();
    const uint64_t declaredPixels = static_cast<uint64_t>(std::max(declared.width(), 0)) *
                                    static_cast<uint64_t>(std::max(declared.height(), 0));
    // The notice is for a size within the pixel limit; a larger picture gets no more time.
    if (declared.isValid() && options.onSize &&
        (options.maxPixels <= 0 || declaredPixels <= static_cast<uint64_t>(options.maxPixels))) {
        options.onSize(static_cast<uint64_t>(declared.width()),
                       static_cast<uint64_t>(declared.height()));
    }
    QImage image = reader.read();
    ClearAroundFirstGifImage(image, data, size);
    const QImage plain = PlainImage(image, options.backColor);
    if (plain.isNull()) {
        result.error.code = modFreeImage::kErrConvertBitmap;
        result.error.description = reader.errorString().toStdString();
        result.errorFlag = modFreeImage::kFlagWarning;
        return result;
    }
    result.pixels = PixelBuffer::Allocate(plain.width(), plain.height());
    const auto rowBytes = static_cast<size_t>(plain.width()) * 4;
    for (int32_t y = 0; y < plain.height(); ++y) {
        std::memcpy(result.pixels.Row(y), plain.constScanLine(y), rowBytes);
    }
    // These are taken from the picture before flattening; a GIF cleared above is ARGB32 by then,
    // so it reports 32 bits and transparency.
    result.sourceBitsPerPixel = image.depth();
    result.hasTransparency = image.hasAlphaChannel();
    result.frameCount = FrameCount(data, size);
    return result;
}

} // namespace orv::format
