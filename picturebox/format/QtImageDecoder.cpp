// Qt's image readers as the last decoder: they read variants that FreeImage refuses (bitmaps
// with the newer info headers, for example), and GIF, ICO and CUR.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/SystemReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace orv::format {

void PrepareQtReaders() {
    // A reader for each format creates its handler, which loads the plug-in holding it; later
    // reads find the plug-ins in memory and need no file access.
    for (const QByteArray& name : QImageReader::supportedImageFormats()) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QImageReader reader(&empty, name);
        reader.canRead();
    }
}

bool DecodeWithQt(const CodecInput& in, CodecOutput& out) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(in.data),
                                               static_cast<qsizetype>(in.size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() &&
        !WithinPixelLimit(static_cast<uint64_t>(size.width()), static_cast<uint64_t>(size.height()),
                          in.maxPixels, out)) {
        return false;
    }
    // The pixel limit above is the one that applies, not Qt's own allocation limit.
    QImageReader::setAllocationLimit(0);
    QImage image = reader.read();
    if (image.isNull()) {
        out.reason = reader.errorString().toStdString();
        return false;
    }
    ClearAroundFirstGifImage(image, in.data, in.size);
    if (!WithinPixelLimit(static_cast<uint64_t>(image.width()),
                          static_cast<uint64_t>(image.height()), in.maxPixels, out)) {
        return false;
    }
    out.sourceBitsPerPixel = image.depth();
    // Format_ARGB32 holds blue, green, red, alpha in memory order on little-endian machines.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    image.convertTo(QImage::Format_ARGB32);
    out.pixels = PixelBuffer::Allocate(image.width(), image.height());
    bool translucent = false;
    for (int32_t y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.constScanLine(y);
        for (int32_t x = 0; x < image.width() && !translucent; ++x) {
            translucent = row[4 * x + 3] != 255;
        }
        CompositeRow(row, out.pixels.Row(y), image.width(), ChannelOrder::Bgra, in.backColor);
    }
    // Qt gives many opaque files a format with an alpha channel (a 24-bit bitmap whose header
    // has an alpha mask among them): only pixels that are not opaque make the file transparent,
    // and an opaque one counts as the 24-bit picture it is.
    out.transparent = translucent;
    if (!translucent) {
        out.sourceBitsPerPixel = std::min(out.sourceBitsPerPixel, 24);
    }
    return true;
}

} // namespace orv::format
