#pragma once
// The control's picture object: a shared, implicitly copied QImage in Format_RGB32 (bytes
// blue, green, red, 0xFF on little-endian machines). A null image stands for "no picture".
// These helpers lay the pixel library's views over a picture and wrap decoded pixels in a
// picture without copying them.

#include "picturebox/format/PixelBuffer.h"
#include "picturebox/imaging/PixelView.h"

#include <QImage>

namespace orv {

using Picture = QImage;

// Read-only view of a picture's pixels (top-down rows). The picture must be Format_RGB32 or
// Format_ARGB32 and outlive the view.
inline imaging::Bgrx32ConstView ConstViewOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine()};
}

// Read-only view of a picture's pixels bottom-up, as the engine addresses a DIB (row 0 is the
// bottom line); empty for a null picture.
inline imaging::Bgrx32ConstView BottomUpViewOf(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    return {image.constScanLine(image.height() - 1), image.width(), image.height(),
            -static_cast<std::ptrdiff_t>(image.bytesPerLine())};
}

// Writable view; detaches the image from other copies first.
inline imaging::Bgrx32View ViewOf(QImage& image) {
    return {image.bits(), image.width(), image.height(), image.bytesPerLine()};
}

// Writable view bottom-up, as BottomUpViewOf; detaches the image from other copies first.
inline imaging::Bgrx32View WritableBottomUpViewOf(QImage& image) {
    if (image.isNull()) {
        return {};
    }
    return {image.scanLine(image.height() - 1), image.width(), image.height(),
            -static_cast<std::ptrdiff_t>(image.bytesPerLine())};
}

// A picture that owns the buffer's memory (no copy); null for an empty buffer.
Picture PictureFromPixels(format::PixelBuffer&& pixels);

// A Format_RGB32 picture of the given size with undefined pixels, in memory of the pixel
// library's large-block allocator (huge pages for whole frames); null when there is no memory.
Picture NewPlainPicture(int width, int height);

// An unshared copy of a Format_RGB32 picture in such memory, to be changed in place; null when
// there is no memory.
Picture WritableCopy(const Picture& picture);

// The picture as Format_RGB32, converting when it is in another format (alpha is dropped after
// compositing over backColor, an RGB value 0x00BBGGRR).
Picture ToPlainPicture(const QImage& image, uint32_t backColor);

} // namespace orv
