// The saver's own JPEG, PNG, TIFF and WebP writers: each writes the file FreeImage's writer
// writes for the same picture, flags and metadata (for PNG, all but the compressed picture data),
// so files decode to the pixels they did, and an independent reader (ImageMagick) reads the
// picture's pixels back from them.

#include "ControlFixtures.h"
#include "picturebox/document/PictureSaver.h"
#include "tests/support/ExternalTools.h"

#include <FreeImage.h>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace orv {
namespace {

using testing::PutTag;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage Pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 11) & 255, (x * y) & 255));
        }
    }
    return picture;
}

// What FreeImage's writer makes of the picture with the metadata, as the saver handed pictures
// to it before it had writers of its own.
QByteArray FreeImageFile(const QImage& picture, FREE_IMAGE_FORMAT format, int flags,
                         const PictureMetadata& metadata, const QString& scratch) {
    FIBITMAP* dib = FreeImage_Allocate(picture.width(), picture.height(), 24, FI_RGBA_RED_MASK,
                                       FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (int y = 0; y < picture.height(); ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, picture.height() - 1 - y);
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            line[3 * x] = static_cast<BYTE>(qBlue(pixel));
            line[3 * x + 1] = static_cast<BYTE>(qGreen(pixel));
            line[3 * x + 2] = static_cast<BYTE>(qRed(pixel));
        }
    }
    if (!metadata.exif.isEmpty()) {
        PutTag(dib, FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, metadata.exif);
    }
    if (!metadata.icc.isEmpty()) {
        FreeImage_CreateICCProfile(dib, const_cast<char*>(metadata.icc.constData()),
                                   static_cast<long>(metadata.icc.size()));
    }
    if (!metadata.xmp.isEmpty()) {
        PutTag(dib, FIMD_XMP, "XMLPacket", FIDT_ASCII, metadata.xmp + '\0');
    }
    if (!metadata.comment.isEmpty()) {
        PutTag(dib, FIMD_COMMENTS, "Comment", FIDT_ASCII, metadata.comment + '\0');
    }
    // A file, not FreeImage's memory stream, whose gaps (a TIFF's padding byte) are not zero.
    const QString path = scratch + QStringLiteral(".freeimage");
    const bool saved = FreeImage_Save(format, dib, QFile::encodeName(path).constData(), flags) != 0;
    FreeImage_Unload(dib);
    return saved ? ReadAll(path) : QByteArray();
}

// A PNG file without its picture data: the signature and every chunk but IDAT.
QByteArray PngWithoutPictureData(const QByteArray& png) {
    QByteArray kept = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* length = reinterpret_cast<const uchar*>(png.constData() + at);
        const qsizetype size =
            qsizetype{length[0]} << 24 | length[1] << 16 | length[2] << 8 | length[3];
        if (png.mid(at + 4, 4) != "IDAT") {
            kept += png.mid(at, size + 12);
        }
        at += size + 12;
    }
    return kept;
}

// The ICC profile and XMP packet FreeImage reads from a TIFF file.
QByteArray TiffMetadata(const QString& path) {
    FIBITMAP* dib = FreeImage_Load(FIF_TIFF, QFile::encodeName(path).constData(), 0);
    if (dib == nullptr) {
        return {};
    }
    QByteArray blocks;
    if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(dib); icc != nullptr && icc->size > 0) {
        blocks +=
            QByteArray(static_cast<const char*>(icc->data), static_cast<qsizetype>(icc->size));
    }
    FITAG* xmp = nullptr;
    if (FreeImage_GetMetadata(FIMD_XMP, dib, "XMLPacket", &xmp) && xmp != nullptr) {
        blocks += '|' + QByteArray(static_cast<const char*>(FreeImage_GetTagValue(xmp)),
                                   static_cast<qsizetype>(FreeImage_GetTagLength(xmp)));
    }
    FreeImage_Unload(dib);
    return blocks;
}

// The picture ImageMagick reads from path, its samples as raw 8-bit RGB (a PNG of them could
// carry colour chunks the comparison would see).
QImage MagickRead(const QString& path, const QString& scratch, QSize size) {
    if (!fixtures::RunTool(
            {"convert", path.toStdString(), "-depth", "8", "RGB:" + scratch.toStdString()})) {
        return {};
    }
    const QByteArray rgb = ReadAll(scratch);
    if (rgb.size() != qsizetype{3} * size.width() * size.height()) {
        return {};
    }
    QImage picture(size, QImage::Format_RGB32);
    const auto* samples = reinterpret_cast<const uchar*>(rgb.constData());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x, samples += 3) {
            picture.setPixel(x, y, qRgb(samples[0], samples[1], samples[2]));
        }
    }
    return picture;
}

TEST(PictureWriters, EachWriterWritesFreeImagesFileAndImageMagickReadsThePixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PictureMetadata full;
    full.exif = QByteArray(
        "Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 32);
    full.icc = QColorSpace(QColorSpace::SRgb).iccProfile();
    full.xmp = QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    full.comment = QByteArray("holiday");
    ASSERT_FALSE(full.icc.isEmpty());

    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        int flags;
        bool lossless;
    };
    const Case cases[] = {
        {"q85.jpg", FIF_JPEG, 85, false},     {"default.jpg", FIF_JPEG, 0, false},
        {"q100.jpg", FIF_JPEG, 100, false},   {"default.png", FIF_PNG, 0, true},
        {"level5.png", FIF_PNG, 85, true},    {"level9.png", FIF_PNG, 9, true},
        {"default.tif", FIF_TIFF, 0, true},   {"lzw.tif", FIF_TIFF, TIFF_LZW, true},
        {"q85.tif", FIF_TIFF, 85, true},      {"q85.webp", FIF_WEBP, 85, false},
        {"default.webp", FIF_WEBP, 0, false},
    };
    // An odd size, so that rows and blocks end part-way; the wide one has one row a strip.
    for (const QSize size : {QSize(37, 21), QSize(3000, 30)}) {
        const QImage picture = Pattern(size.width(), size.height());
        for (const bool withMetadata : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (withMetadata ? " with metadata" : "") + " " +
                             std::to_string(size.width()));
                PictureMetadata metadata = withMetadata ? full : PictureMetadata();
                // FreeImage's PNG and TIFF writers leave the EXIF block to the saver.
                if (c.format == FIF_PNG || c.format == FIF_TIFF) {
                    metadata.exif.clear();
                }
                const QString path = dir.filePath(QString::fromLatin1(c.name));
                const SaveResult saved = PictureSaver().Save(picture, path, c.flags, -1, &metadata);
                ASSERT_TRUE(saved.ok) << saved.error.description;
                const QByteArray freeImage =
                    FreeImageFile(picture, c.format, c.flags, metadata, path);
                if (c.format == FIF_TIFF && withMetadata) {
                    // FreeImage puts the profile's bytes before the packet's; the tags are the
                    // same.
                    EXPECT_EQ(ReadAll(path).size() + 1, freeImage.size());
                    EXPECT_EQ(TiffMetadata(path),
                              TiffMetadata(path + QStringLiteral(".freeimage")));
                    EXPECT_TRUE(TiffMetadata(path).startsWith(metadata.icc));
                } else if (c.format == FIF_PNG) {
                    // The same chunks; the picture data is compressed with other filters.
                    ASSERT_FALSE(freeImage.isEmpty());
                    EXPECT_EQ(PngWithoutPictureData(ReadAll(path)),
                              PngWithoutPictureData(freeImage));
                } else {
                    EXPECT_EQ(ReadAll(path), freeImage);
                }

                const QImage read =
                    MagickRead(path, dir.filePath(QStringLiteral("read.rgb")), picture.size());
                ASSERT_EQ(read.size(), picture.size());
                if (c.lossless) {
                    EXPECT_EQ(read, picture);
                }
            }
        }
    }
}

// TIFF strips, PNG bands and JPEG stripes compressed on several threads make the file of one
// thread, which reads back as the picture (as FreeImage's file of it, for JPEG).
TEST(PictureWriters, PartsCompressedOnSeveralThreadsMakeTheSameFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One row a TIFF strip, several PNG bands and JPEG stripes (the last one short), and many
    // groups of TIFF strips for three threads.
    const QImage picture = Pattern(3000, 700);
    struct Case {
        const char* suffix;
        FREE_IMAGE_FORMAT format;
        int flags;
    };
    for (const Case& c :
         {Case{"tif", FIF_TIFF, 0}, Case{"png", FIF_PNG, 0}, Case{"jpg", FIF_JPEG, 85}}) {
        SCOPED_TRACE(c.suffix);
        QByteArray first;
        for (const int threads : {1, 2, 3}) {
            PictureSaver saver;
            saver.SetThreads(threads);
            const QString path =
                dir.filePath(QStringLiteral("t%1.").arg(threads) + QString::fromLatin1(c.suffix));
            ASSERT_TRUE(saver.Save(picture, path, c.flags, -1).ok);
            const QByteArray bytes = ReadAll(path);
            if (threads > 1) {
                EXPECT_EQ(bytes, first) << threads;
                continue;
            }
            first = bytes;
            const QByteArray freeImage =
                FreeImageFile(picture, c.format, c.flags, PictureMetadata(), path);
            const QImage read =
                MagickRead(path, dir.filePath(QStringLiteral("read.rgb")), picture.size());
            if (c.format == FIF_TIFF) {
                EXPECT_EQ(bytes, freeImage);
            }
            if (c.format == FIF_JPEG) {
                EXPECT_EQ(read,
                          MagickRead(path + QStringLiteral(".freeimage"),
                                     dir.filePath(QStringLiteral("read.rgb")), picture.size()));
            } else {
                EXPECT_EQ(read, picture);
            }
        }
    }
}

TEST(PictureWriters, APngWithABrokenColourProfileIsSavedWithoutIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = Pattern(9, 7);
    PictureMetadata metadata;
    metadata.icc = QByteArray("not a colour profile");
    const QString path = dir.filePath(QStringLiteral("profile.png"));
    ASSERT_TRUE(PictureSaver().Save(picture, path, 0, -1, &metadata).ok);
    EXPECT_FALSE(ReadAll(path).contains("iCCP"));
    EXPECT_EQ(MagickRead(path, dir.filePath(QStringLiteral("read.rgb")), picture.size()), picture);
}

} // namespace
} // namespace orv
