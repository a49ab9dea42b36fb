/*
 * Keeps one settings entry per plug-in library in the section Section(), keyed by FileNameOfPath
 * of the library and holding its Identity. Callers write it with Begin before loading, remove it
 * with End afterwards, and ask Unfinished first: an entry left by a crash still matches the
 * unchanged file, so that file is skipped.
 */
#include "viewer/plugins/PluginLoadRecord.h"

#include "common/Paths.h"
#include "common/Settings.h"

#include <QDateTime>
#include <QFileInfo>
#include <utility>

namespace orv::viewer {
namespace {

// The file as it is now: its size and modification time.
QString Identity(const QString& libraryPath) {
    // A library of 2048 bytes last modified 1700 ms after the epoch gives "2048:1700"; a rebuild
    // that changes either part changes the value.
    const QFileInfo info(libraryPath);
    return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

PluginLoadRecord::PluginLoadRecord(QString application) : m_application(std::move(application)) {}

QString PluginLoadRecord::Section() {
    return QStringLiteral("Plugins Loading");
}

bool PluginLoadRecord::Unfinished(const QString& libraryPath) const {
    // Only a match with the file as it is now counts, so a replaced library of another size or
    // time is tried again.
    return GetSetting(m_application, Section(), FileNameOfPath(libraryPath), QString()) ==
           Identity(libraryPath);
}

bool PluginLoadRecord::Begin(const QString& libraryPath) {
    return SaveSetting(m_application, Section(), FileNameOfPath(libraryPath),
                       Identity(libraryPath));
}

void PluginLoadRecord::End(const QString& libraryPath) {
    DeleteSetting(m_application, Section(), FileNameOfPath(libraryPath));
}

QString PluginLoadRecord::SkippedMessage(const QString& libraryPath) const {
    const QString name = FileNameOfPath(libraryPath);
    return QStringLiteral("The plug-in %1 did not finish loading the last time and is left out.")
               .arg(name) +
           QStringLiteral("\r\nTo try it again, delete the line \"%1=...\" in the section [%2] of "
                          "%3, or install a new version of the plug-in.")
               .arg(name, Section(), SettingsFilePath(m_application));
}

} // namespace orv::viewer
