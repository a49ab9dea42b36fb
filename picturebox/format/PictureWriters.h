#pragma once
// Encoders of the formats the saver writes itself, straight from the picture's 32-bit rows
// (blue, green, red and an unused byte per pixel, top row first) instead of through a 24-bit
// FreeImage copy: JPEG with libjpeg-turbo, PNG with libpng and zlib and TIFF with libtiff (all
// three compressed on several threads) and WebP with libwebp. Each writes the file FreeImage's
// writer writes for the same save flags (same settings, tags, chunks and markers; the compressed
// picture data of a PNG, and of a JPEG of more than 256 rows, may differ), so the pixels read
// back are the same; flags a writer does not know are left to FreeImage (DirectWriterFor answers
// none).

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace orv::format {

// Where an encoder's bytes go. Write appends at the current position; TIFF also moves about the
// file to link its directory. Every call answers false on failure, and the file is then lost.
class WriteTarget {
public:
    virtual ~WriteTarget() = default;
    virtual bool Write(const void* data, size_t size) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual bool SeekToEnd() = 0;
    virtual uint64_t Position() = 0;
    virtual uint64_t Size() = 0;
    virtual size_t Read(void* data, size_t size) = 0;
};

// The metadata blocks a writer puts into the file where its format holds them, each empty when
// absent. The EXIF block is left to the caller for PNG and TIFF, as for FreeImage's writers.
struct WriterMetadata {
    QByteArray exif; // with the "Exif\0\0" head of a JPEG APP1 segment
    QByteArray icc;
    QByteArray xmp;
    QByteArray comment;
};

enum class DirectWriter { None, Jpeg, Png, Tiff, Webp };

// The writer for FreeImage format fif with FreeImage's save flags, or None.
DirectWriter DirectWriterFor(int32_t fif, int32_t flags);

// picture is Format_RGB32. threads is how many threads a writer may use (TIFF strips, PNG
// bands, JPEG stripes).
bool WriteJpeg(const QImage& picture, int32_t flags, const WriterMetadata& metadata, int threads,
               WriteTarget& target);
bool WritePng(const QImage& picture, int32_t flags, const WriterMetadata& metadata, int threads,
              WriteTarget& target);
bool WriteTiff(const QImage& picture, const WriterMetadata& metadata, int threads,
               WriteTarget& target);
bool WriteWebp(const QImage& picture, int32_t flags, const WriterMetadata& metadata,
               WriteTarget& target);

// The resolution FreeImage gives a new image, 72 dots an inch, which its writers store.
inline constexpr int kDefaultDotsPerInch = 72;
inline constexpr uint32_t kDefaultDotsPerMeter = 2835;

} // namespace orv::format
