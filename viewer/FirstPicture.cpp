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

#include <QGuiApplication>
#include <QScreen>

namespace orv::viewer {

std::optional<modFreeImage::DecodeOptions>
FirstFrameOptions(const modFreeImage::DecodeOptions& full, int32_t format, QSize box) {
    if (format != format::kFifJpeg || box.isEmpty()) {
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
                FirstFrameOptions(options,
                                  formats.GetFIFFormatFromExtension(ExtensionOfPath(path, false)),
                                  screen ? screen->size() : QSize()));
}

} // namespace orv::viewer
