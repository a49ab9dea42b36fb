#include "viewer/FirstPicture.h"

#include "common/Files.h"
#include "common/OleColor.h"
#include "common/Paths.h"
#include "picturebox/control/PictureDocument.h"
#include "picturebox/control/PictureLoad.h"
#include "picturebox/format/FormatRegistry.h"
#include "viewer/CommandLine.h"
#include "viewer/ViewerSettings.h"

namespace orv::viewer {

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
    loader.Load(path, StartDecodeOptions(path));
}

} // namespace orv::viewer
