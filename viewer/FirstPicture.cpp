#include "viewer/FirstPicture.h"

#include "common/Files.h"
#include "common/OleColor.h"
#include "common/Paths.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/format/FormatRegistry.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "viewer/CommandLine.h"
#include "viewer/ViewerSettings.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace orv::viewer {

namespace {

// Segments looked at before the frame header is given up on (the metadata segments come
// before it, an ICC profile in up to a few dozen parts).
constexpr int kMaxJpegSegments = 256;

// The stored size of a JPEG file from its frame header, found by stepping over the segments
// before it without reading them; empty when the file is no JPEG or the header is not found.
QSize JpegFrameSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    uchar bytes[5];
    const auto read = [&file, &bytes](qint64 count) {
        return file.read(reinterpret_cast<char*>(bytes), count) == count;
    };
    if (!read(2) || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return {};
    }
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        if (!read(1) || bytes[0] != 0xFF) {
            return {};
        }
        uchar marker = 0xFF;
        while (marker == 0xFF) { // fill bytes before the marker
            if (!read(1)) {
                return {};
            }
            marker = bytes[0];
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // no length follows
        }
        if (marker == 0xD9 || marker == 0xDA || !read(2)) {
            return {};
        }
        const int length = (bytes[0] << 8) | bytes[1];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || !read(5)) {
                return {};
            }
            return {(bytes[3] << 8) | bytes[4], (bytes[1] << 8) | bytes[2]};
        }
        if (length < 2 || !file.seek(file.pos() + length - 2)) {
            return {};
        }
    }
    return {};
}

// True when half the picture (rounded up, as the decoder scales) still fills box in one
// direction.
bool HalfFills(QSize picture, QSize box) {
    return (picture.width() + 1) / 2 >= box.width() || (picture.height() + 1) / 2 >= box.height();
}

} // namespace

std::optional<modFreeImage::DecodeOptions>
FirstFrameOptions(const modFreeImage::DecodeOptions& full, const QString& path, int32_t format,
                  QSize box) {
    if (format != format::kFifJpeg || box.isEmpty()) {
        return std::nullopt;
    }
    // Either way up, since the picture may be turned by its orientation.
    const QSize stored = JpegFrameSize(path);
    if (stored.isEmpty() || (!HalfFills(stored, box) && !HalfFills(stored.transposed(), box))) {
        return std::nullopt;
    }
    modFreeImage::DecodeOptions reduced = full;
    reduced.neededWidth = box.width();
    reduced.neededHeight = box.height();
    reduced.reducedOnly = true;
    return reduced;
}

modFreeImage::DecodeOptions StartDecodeOptions(const QString& path) {
    // The control's defaults with what the window's start-up sets from the settings.
    PictureDocument document;
    document.BackColorRgb = OleColorToRgb(static_cast<uint32_t>(ReadLongSetting(
        kSectionGeneral, QStringLiteral("BackColor"), static_cast<int32_t>(kColorAppWorkspace))));
    document.ExifRotate = ReadBoolSetting(kSectionGeneral, QStringLiteral("ExifRotate"), true);
    const FormatRegistry formats;
    return document.DecodeOptionsFor(
        formats.GetFIFFormatFromExtension(ExtensionOfPath(path, false)));
}

void RequestFirstPicture(PictureLoader& loader, const QStringList& arguments,
                         const QString& workingFolder) {
    const QString path = ParseArguments(arguments, workingFolder).filePath;
    if (path.isEmpty() || UsesSystemLoader(path) || !FileExistsCheck(path)) {
        return;
    }
    const modFreeImage::DecodeOptions options = StartDecodeOptions(path);
    // The window is not there yet; it takes at most the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const FormatRegistry formats;
    loader.Load(path, options,
                FirstFrameOptions(options, path,
                                  formats.GetFIFFormatFromExtension(ExtensionOfPath(path, false)),
                                  screen ? screen->size() : QSize()));
}

} // namespace orv::viewer
