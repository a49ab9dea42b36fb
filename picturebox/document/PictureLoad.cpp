/*
 * Picks a loader by extension and hands the file to the document, so usedFormat stays -1 unless
 * FreeImage decodes it.
 */
#include "picturebox/document/PictureLoad.h"

namespace orv {

QString LowerExtensionWithDot(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/a.b/c" has its dot at 2 and its slash at
    // 4, so it has no extension.
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/'))) {
        return {};
    }
    return path.mid(dot).toLower();
}

bool UsesSystemLoader(const QString& path) {
    const QString ext = LowerExtensionWithDot(path);
    return ext == QLatin1String(".gif") || ext == QLatin1String(".wmf") ||
           ext == QLatin1String(".ico") || ext == QLatin1String(".cur");
}

bool LoadLikeControl(PictureDocument& document, const QString& path, int32_t& usedFormat) {
    usedFormat = -1;
    if (UsesSystemLoader(path)) {
        return document.LoadWithSystemLoader(path);
    }
    return document.LoadWithFreeImage(path, -1, usedFormat);
}

} // namespace orv
