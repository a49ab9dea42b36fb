/*
 * Converts between the viewer's Format_RGB32 pictures and OrvPixelBuffer descriptions.
 * BorrowPixels points a buffer at a picture's own pixels. CopyToOwnedBuffer puts a converted copy
 * on the heap and ties it to the buffer through owner and DeleteOwnedPicture. PictureFromBuffer
 * checks a buffer that comes back and copies it into a new picture. ReleaseBuffer gives a buffer's
 * memory back through its release function.
 */
#include "picturebox/plugin/PluginPicture.h"

#include "common/core/OrvError.h"
#include "picturebox/document/PictureDocument.h"

#include <QtGlobal>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

// The buffer's byte order blue, green, red, unused is Format_RGB32's memory layout only on
// little-endian machines.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel buffers assume a little-endian machine");

namespace orv::plugin {
namespace {

void DeleteOwnedPicture(OrvPixelBuffer* buffer) {
    // data pointed into this QImage, so it is cleared together with owner.
    delete static_cast<QImage*>(buffer->owner);
    buffer->owner = nullptr;
    buffer->data = nullptr;
}

OrvPixelBuffer EmptyBuffer() {
    // Field order: width, height, stride, format, data, owner, release, length.
    return {0, 0, 0, ORV_PIXEL_FORMAT_BGRX32, nullptr, nullptr, nullptr, 0};
}

// Copies count bytes from memory of this process that may not all be mapped: false instead of
// a fault when some of it is not.
bool CopyIfReadable(void* target, const void* source, size_t count) {
    iovec local{target, count};
    iovec remote{const_cast<void*>(source), count};
    // A read of its own process by process_vm_readv reports unmapped memory as a short or failed
    // read instead of a fault; only a read of all count bytes counts as success.
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(count);
}

} // namespace

OrvPixelBuffer BorrowPixels(Picture& picture) {
    if (picture.isNull()) {
        return EmptyBuffer();
    }
    if (picture.format() != QImage::Format_RGB32) {
        // The caller's picture itself is replaced by the converted one.
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    OrvPixelBuffer buffer = EmptyBuffer();
    buffer.width = picture.width();
    buffer.height = picture.height();
    buffer.stride = static_cast<int32_t>(picture.bytesPerLine());
    buffer.data = picture.bits(); // detaches
    // sizeInBytes covers height rows of bytesPerLine, so every row lies within length.
    buffer.length = static_cast<uint64_t>(picture.sizeInBytes());
    return buffer;
}

OrvPixelBuffer CopyToOwnedBuffer(const Picture& picture) {
    if (picture.isNull()) {
        return EmptyBuffer();
    }
    // Already Format_RGB32, so BorrowPixels converts nothing more and only records the copy's
    // pixels.
    auto* owned = new QImage(picture.convertToFormat(QImage::Format_RGB32));
    OrvPixelBuffer buffer = BorrowPixels(*owned);
    buffer.owner = owned;
    buffer.release = &DeleteOwnedPicture;
    return buffer;
}

Picture PictureFromBuffer(const OrvPixelBuffer& buffer, uint32_t abiVersion) {
    // Only the exact empty buffer gives a null picture; any other zero width, height or data fails
    // the checks below.
    if (buffer.format == ORV_PIXEL_FORMAT_BGRX32 && buffer.width == 0 && buffer.height == 0 &&
        buffer.data == nullptr) {
        return {};
    }
    const int64_t rowBytes = int64_t{buffer.width} * 4;
    const bool hasLength = abiVersion >= 2;
    // Example: width 10, stride 48, height 3 gives rowBytes 40, and the last row ends at 48 * 2 +
    // 40 = 136, so length must be at least 136; the last row needs no padding. In uint64, stride
    // and height under 2^31 give a product below 2^62, which cannot overflow.
    if (buffer.format != ORV_PIXEL_FORMAT_BGRX32 || buffer.width < 1 || buffer.height < 1 ||
        buffer.data == nullptr || buffer.stride < rowBytes ||
        (hasLength && static_cast<uint64_t>(buffer.stride) * (buffer.height - 1) +
                              static_cast<uint64_t>(rowBytes) >
                          buffer.length)) {
        throw OrvError(kErrInvalidPicture, ErrorText(kErrInvalidPicture));
    }
    QImage picture(buffer.width, buffer.height, QImage::Format_RGB32);
    if (picture.isNull()) {
        throw OrvError(kErrOutOfMemory, ErrorText(kErrOutOfMemory));
    }
    for (int32_t y = 0; y < buffer.height; ++y) {
        // The 64-bit offset keeps y * stride from overflowing int32 in tall pictures.
        const uint8_t* source = buffer.data + int64_t{y} * buffer.stride;
        auto* target = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        if (!hasLength) {
            if (!CopyIfReadable(target, source, static_cast<size_t>(rowBytes))) {
                throw OrvError(kErrInvalidPicture, ErrorText(kErrInvalidPicture));
            }
        } else {
            std::memcpy(target, source, static_cast<size_t>(rowBytes));
        }
        for (int32_t x = 0; x < buffer.width; ++x) {
            // On this little-endian layout the top byte of each 32-bit pixel is the unused fourth
            // byte.
            target[x] |= 0xFF000000u;
        }
    }
    return picture;
}

void ReleaseBuffer(OrvPixelBuffer& buffer) {
    if (buffer.release != nullptr) {
        buffer.release(&buffer);
    }
    // release is cleared with the rest, so a second call frees nothing twice.
    buffer = EmptyBuffer();
}

} // namespace orv::plugin
