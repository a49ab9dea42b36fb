#include "common/AppLayout.h"

#include "common/BuildInfo.h"

#include <QDir>
#include <QFileInfo>

namespace orv {
namespace {

QString WithSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A built tree is recognised by its data beside the programs; the toolbar icons are the one
// folder every program's tree has and an installed bin/ never holds.
bool IsBuiltTree(const QString& programFolder) {
    return QFileInfo(programFolder + QStringLiteral("icons")).isDir();
}

QString Installed(const QString& programFolder, const char* relative) {
    return WithSeparator(QDir::cleanPath(programFolder + QString::fromUtf8(relative)));
}

} // namespace

QString ProgramVersion() {
    return QString::fromLatin1(buildinfo::kVersion);
}

QString DataFolderOf(const QString& programFolder) {
    const QString folder = WithSeparator(programFolder);
    return IsBuiltTree(folder) ? folder : Installed(folder, buildinfo::kDataFromPrograms);
}

QString PrivateFolderOf(const QString& programFolder) {
    const QString folder = WithSeparator(programFolder);
    return IsBuiltTree(folder) ? folder : Installed(folder, buildinfo::kPrivateFromPrograms);
}

QString PluginFolderOf(const QString& programFolder) {
    return PrivateFolderOf(programFolder) + QStringLiteral("plugins/");
}

} // namespace orv
