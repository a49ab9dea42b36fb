#include "picturebox/format/Orientation.h"

#include "picturebox/format/ByteOrder.h"

#include <cstddef>
#include <cstring>

namespace orv::format {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;

// The orientation tag of the first directory of TIFF-structured data (a TIFF file, or the
// EXIF block of the other containers).
int32_t OrientationInTiff(const uint8_t* p, size_t size) {
    const uint32_t value = FirstDirectoryTag(p, size, kOrientationTag, 1);
    return value >= 1 && value <= 8 ? static_cast<int32_t>(value) : 1;
}

} // namespace

uint32_t FirstDirectoryTag(const uint8_t* p, size_t size, uint16_t tag, uint32_t absent) {
    if (size < 8) {
        return absent;
    }
    ByteOrder order;
    if (!ByteOrder::FromTiffHeader(p, order)) {
        return absent;
    }
    const uint32_t directory = order.U32(p + 4);
    if (directory < 8 || directory > size - 2) {
        return absent;
    }
    const uint16_t count = order.U16(p + directory);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + i * 12;
        if (entry + 12 > size) {
            break;
        }
        if (order.U16(p + entry) != tag) {
            continue;
        }
        // A SHORT or a LONG, the first of its values: in the entry when they fit in its four
        // bytes, at the offset it gives otherwise.
        const uint16_t type = order.U16(p + entry + 2);
        const uint32_t valueCount = order.U32(p + entry + 4);
        const size_t valueSize = type == 4 ? 4 : 2;
        size_t at = entry + 8;
        if (valueCount > 4 / valueSize) {
            at = order.U32(p + entry + 8);
            if (at > size - valueSize) {
                return absent;
            }
        }
        return type == 4 ? order.U32(p + at) : order.U16(p + at);
    }
    return absent;
}

namespace {

int32_t OrientationInJpeg(const uint8_t* p, size_t size) {
    size_t pos = 2;
    while (pos + 4 <= size && p[pos] == 0xFF) {
        const uint8_t marker = p[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            break; // the picture data starts: no EXIF block after it counts
        }
        const size_t length = kBigEndian.U16(p + pos + 2);
        if (length < 2 || pos + 2 + length > size) {
            break;
        }
        static constexpr uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        if (marker == 0xE1 && length >= 2 + sizeof kExif &&
            std::memcmp(p + pos + 4, kExif, sizeof kExif) == 0) {
            return OrientationInTiff(p + pos + 4 + sizeof kExif, length - 2 - sizeof kExif);
        }
        pos += 2 + length;
    }
    return 1;
}

int32_t OrientationInPng(const uint8_t* p, size_t size) {
    size_t pos = 8;
    while (pos + 12 <= size) {
        const size_t length = kBigEndian.U32(p + pos);
        if (length > size - pos - 12) {
            break;
        }
        if (std::memcmp(p + pos + 4, "eXIf", 4) == 0) {
            return OrientationInTiff(p + pos + 8, length);
        }
        if (std::memcmp(p + pos + 4, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + length;
    }
    return 1;
}

int32_t OrientationInWebp(const uint8_t* p, size_t size) {
    size_t pos = 12;
    while (pos + 8 <= size) {
        const size_t length = kLittleEndian.U32(p + pos + 4);
        if (length > size - pos - 8) {
            break;
        }
        if (std::memcmp(p + pos, "EXIF", 4) == 0) {
            const uint8_t* exif = p + pos + 8;
            // Some writers keep the JPEG block's "Exif\0\0" in front of the TIFF data.
            if (length >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) {
                return OrientationInTiff(exif + 6, length - 6);
            }
            return OrientationInTiff(exif, length);
        }
        pos += 8 + length + (length & 1);
    }
    return 1;
}

} // namespace

int32_t ExifOrientation(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 12) {
        return 1;
    }
    if (data[0] == 0xFF && data[1] == 0xD8) {
        return OrientationInJpeg(data, size);
    }
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(data, kPng, sizeof kPng) == 0) {
        return OrientationInPng(data, size);
    }
    if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return OrientationInWebp(data, size);
    }
    return OrientationInTiff(data, size);
}

PixelBuffer ApplyOrientation(PixelBuffer pixels, int32_t orientation) {
    if (orientation < 2 || orientation > 8 || pixels.Empty()) {
        return pixels;
    }
    const std::ptrdiff_t width = pixels.Width();
    const std::ptrdiff_t height = pixels.Height();
    const bool transposed = orientation >= 5;
    PixelBuffer out = PixelBuffer::Allocate(transposed ? pixels.Height() : pixels.Width(),
                                            transposed ? pixels.Width() : pixels.Height());
    // The stored pixel that shows at (x, y) once the picture is upright is
    // in[origin + x * stepX + y * stepY]: the orientation only decides the three numbers.
    const std::ptrdiff_t last = (height - 1) * width;
    std::ptrdiff_t origin = 0;
    std::ptrdiff_t stepX = 1;
    std::ptrdiff_t stepY = width;
    switch (orientation) {
    case 2: // mirrored left to right
        origin = width - 1;
        stepX = -1;
        break;
    case 3: // turned half round
        origin = last + width - 1;
        stepX = -1;
        stepY = -width;
        break;
    case 4: // mirrored top to bottom
        origin = last;
        stepY = -width;
        break;
    case 5: // transposed
        stepX = width;
        stepY = 1;
        break;
    case 6: // stored turned a quarter to the left
        origin = last;
        stepX = -width;
        stepY = 1;
        break;
    case 7: // transposed the other way
        origin = last + width - 1;
        stepX = -width;
        stepY = -1;
        break;
    default: // 8: stored turned a quarter to the right
        origin = width - 1;
        stepX = width;
        stepY = -1;
        break;
    }
    const auto* in = reinterpret_cast<const uint32_t*>(pixels.Data());
    const int32_t outWidth = out.Width();
    for (int32_t y = 0; y < out.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.Row(y));
        std::ptrdiff_t index = origin + y * stepY;
        for (int32_t x = 0; x < outWidth; ++x, index += stepX) {
            row[x] = in[index];
        }
    }
    return out;
}

} // namespace orv::format
