/*
 * Window-free rules behind the file commands. They cover the extension a Save As name gets, the
 * composed copy target and the same-file test, the selection index after a delete, and the
 * wallpaper program's argument.
 */
#include "viewer/FileCommandRules.h"

#include "common/Files.h"
#include "common/Paths.h"

namespace orv::viewer {

QString WithSaveExtension(const QString& path, const QString& saveExt) {
    if (saveExt.isEmpty()) {
        return path;
    }
    const QString ending = QLatin1Char('.') + saveExt.toLower();
    // A path shorter than the ending is compared whole and so never matches.
    if (path.right(ending.size()).toLower() == ending) {
        return path;
    }
    return path + QLatin1Char('.') + saveExt;
}

QString CopyTargetIn(const QString& folder, const QString& file) {
    const QString withSeparator = folder.endsWith(QLatin1Char('/')) ? folder : folder + u'/';
    return withSeparator + FileNameOfPath(file);
}

bool IsCopyOntoItself(const QString& target, const QString& source) {
    if (target == source) {
        return true;
    }
    // The same file under another spelling: links, "." and ".." parts, or other letter case
    // on a file system that ignores case. Only the file's identity tells these apart.
    return SameFileCheck(target, source);
}

// Examples: index 3 with 5 left stays 3. Index 4 with 4 left becomes 3, the new last. Index 5 with
// 2 left falls to 0. Any index with none left gives kNoPicturesLeft.
int16_t IndexAfterDelete(int16_t indexBefore, int16_t countAfter) {
    if (indexBefore < 0) {
        return kKeepSelection;
    }
    if (indexBefore <= countAfter - 1) {
        return indexBefore;
    }
    if (countAfter >= 1 && countAfter - 1 >= indexBefore - 1) {
        return static_cast<int16_t>(indexBefore - 1);
    }
    if (countAfter > 0) {
        return 0;
    }
    return kNoPicturesLeft;
}

bool IsWallpaperSafeName(const QString& picturePath) {
    return !picturePath.contains(QLatin1Char('|'));
}

QString WallpaperArgument(const QString& picturePath) {
    return QStringLiteral("|file=") + picturePath + QStringLiteral("|mode=dialog|");
}

} // namespace orv::viewer
