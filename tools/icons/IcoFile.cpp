#include "tools/icons/IcoFile.h"

#include <QtEndian>
#include <cstdint>
#include <stdexcept>

// An .ico file is a 6-byte header (reserved 0, type 1 = icon, count), one 16-byte directory
// entry per picture, then each picture as a headerless DIB: a 40-byte BITMAPINFOHEADER whose
// height counts the colour rows and the mask rows together, the colour rows bottom-up, then
// the 1-bit AND mask (1 = transparent), also bottom-up, rows padded to 4 bytes. All numbers
// are little-endian.

namespace orv::icons {
namespace {

constexpr int kHeaderBytes = 6;
constexpr int kEntryBytes = 16;
constexpr int kInfoHeaderBytes = 40;
constexpr int kMaxSide = 256;

void AppendU8(QByteArray& bytes, int value) {
    bytes.append(static_cast<char>(value));
}

void AppendU16(QByteArray& bytes, std::uint16_t value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void AppendU32(QByteArray& bytes, std::uint32_t value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// One picture's DIB: info header, BGRA rows bottom-up, AND mask bottom-up.
QByteArray EncodeDib(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = ((width + 31) / 32) * 4;

    QByteArray dib;
    AppendU32(dib, kInfoHeaderBytes);
    AppendU32(dib, width);
    AppendU32(dib, 2 * height);
    AppendU16(dib, 1);  // planes
    AppendU16(dib, 32); // bits per pixel
    AppendU32(dib, 0);  // BI_RGB
    AppendU32(dib, width * height * 4 + maskStride * height);
    for (int i = 0; i < 4; ++i) {
        AppendU32(dib, 0); // resolution and palette fields, unused
    }

    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            AppendU8(dib, qBlue(row[x]));
            AppendU8(dib, qGreen(row[x]));
            AppendU8(dib, qRed(row[x]));
            AppendU8(dib, qAlpha(row[x]));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) == 0) {
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
            }
        }
        dib.append(mask);
    }
    return dib;
}

} // namespace

QByteArray EncodeIco(const std::vector<QImage>& images) {
    if (images.empty()) {
        throw std::runtime_error("an icon file needs at least one picture");
    }
    QByteArray entries;
    QByteArray data;
    const auto count = static_cast<std::uint16_t>(images.size());
    const std::uint32_t firstDataOffset = kHeaderBytes + kEntryBytes * count;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) {
            throw std::runtime_error("an icon picture must be 1 to 256 pixels on each side");
        }
        const QByteArray dib = EncodeDib(image);
        // The directory stores 256 as 0.
        AppendU8(entries, image.width() % kMaxSide);
        AppendU8(entries, image.height() % kMaxSide);
        AppendU8(entries, 0); // no palette
        AppendU8(entries, 0); // reserved
        AppendU16(entries, 1);
        AppendU16(entries, 32);
        AppendU32(entries, static_cast<std::uint32_t>(dib.size()));
        AppendU32(entries, firstDataOffset + static_cast<std::uint32_t>(data.size()));
        data.append(dib);
    }
    QByteArray file;
    AppendU16(file, 0);
    AppendU16(file, 1);
    AppendU16(file, count);
    file.append(entries);
    file.append(data);
    return file;
}

} // namespace orv::icons
