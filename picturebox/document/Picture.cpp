/*
 * Creates and copies Format_RGB32 pictures whose memory belongs to the QImage. Both the decoded
 * buffers and large-block allocations come with a cleanup function, which Qt calls with the owned
 * block once the last copy of the image is gone.
 */
#include "picturebox/document/Picture.h"

#include "picturebox/format/SystemReader.h"
#include "picturebox/imaging/LargeBuffer.h"

#include <cstring>

namespace orv {

Picture PictureFromPixels(format::PixelBuffer&& pixels) {
    if (pixels.Empty()) {
        return {};
    }
    const int width = pixels.Width();
    const int height = pixels.Height();
    const qsizetype stride = pixels.Stride();
    // Width, height and stride are read before Release, which hands the memory over. From then on
    // FreeReleased is responsible for freeing it.
    format::PixelBuffer::Released* memory = pixels.Release();
    return QImage(memory->bytes, width, height, stride, QImage::Format_RGB32,
                  &format::PixelBuffer::FreeReleased, memory);
}

Picture NewPlainPicture(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The stride is computed in qsizetype and the total size in size_t, so a large width times
    // height does not overflow int.
    const qsizetype stride = qsizetype{width} * 4;
    auto* block = new imaging::LargeBuffer(
        imaging::AllocateLargeBuffer(static_cast<std::size_t>(stride) * height));
    // A failed allocation has no QImage to free it, so the block is deleted here.
    if (!*block) {
        delete block;
        return {};
    }
    return QImage(
        block->get(), width, height, stride, QImage::Format_RGB32,
        [](void* info) { delete static_cast<imaging::LargeBuffer*>(info); }, block);
}

Picture WritableCopy(const Picture& picture) {
    Picture copy = NewPlainPicture(picture.width(), picture.height());
    if (copy.isNull()) {
        return copy;
    }
    // Rows are copied one at a time because the source's stride may differ from the new picture's
    // width * 4.
    const auto rowBytes = static_cast<size_t>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(copy.scanLine(y), picture.constScanLine(y), rowBytes);
    }
    return copy;
}

Picture ToPlainPicture(const QImage& image, uint32_t backColor) {
    return format::PlainImage(image, backColor);
}

} // namespace orv
