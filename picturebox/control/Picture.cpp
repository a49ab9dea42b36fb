/*
 * Turns decoded pixel buffers and other images into RGB32 pictures. PictureFromPixels wraps the
 * buffer's memory without copying it, and ToPlainPicture flattens any alpha onto a background
 * colour.
 */
#include "picturebox/control/Picture.h"

#include <QPainter>

namespace orv {

Picture PictureFromPixels(format::PixelBuffer&& pixels) {
    if (pixels.Empty()) {
        return {};
    }
    const int width = pixels.Width();
    const int height = pixels.Height();
    const qsizetype stride = pixels.Stride();
    // After Release, the image owns the memory, and FreeReleased frees it when the last QImage
    // sharing the memory is destroyed.
    format::PixelBuffer::Released* memory = pixels.Release();
    return QImage(memory->bytes, width, height, stride, QImage::Format_RGB32,
                  &format::PixelBuffer::FreeReleased, memory);
}

Picture ToPlainPicture(const QImage& image, uint32_t backColor) {
    if (image.isNull() || image.format() == QImage::Format_RGB32) {
        return image;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage plain(image.size(), QImage::Format_RGB32);
    // The red value is taken from the low byte of backColor, so 0x0000FF is pure red.
    plain.fill(QColor(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    QPainter painter(&plain);
    painter.drawImage(0, 0, image);
    return plain;
}

} // namespace orv
