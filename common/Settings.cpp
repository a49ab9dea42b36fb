/*
 * Maps an application name to its settings file under the user's config folder and passes reads,
 * writes and deletions to the INI routines. Each routine first checks the name through
 * SettingsFilePath. On an empty path each returns Default or false without touching the disk.
 */
#include "common/Settings.h"

#include "common/Ini.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

QString ConfigHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset: "cfg" gives ~/.config.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString SettingsFilePath(const QString& application) {
    // Refusing these names keeps the file one folder below the config home.
    if (application.isEmpty() || application == QStringLiteral(".") ||
        application == QStringLiteral("..") || application.contains(u'/') ||
        application.contains(QChar(u'\0'))) {
        return QString();
    }
    return ConfigHome() + u'/' + application + QStringLiteral("/settings.ini");
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& Default) {
    const QString file = SettingsFilePath(application);
    if (file.isEmpty()) {
        return Default;
    }
    return IniLookup(file, section, key).value_or(Default);
}

bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& setting) {
    const QString file = SettingsFilePath(application);
    // The folder has to exist before IniWriteValue can write the file into it.
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).path())) {
        return false;
    }
    return IniWriteValue(file, section, key, setting) != 0;
}

bool DeleteSetting(const QString& application, const QString& section, const QString& key) {
    const QString file = SettingsFilePath(application);
    if (file.isEmpty()) {
        return false;
    }
    return key.isEmpty() ? IniRemoveSection(file, section) : IniRemoveKey(file, section, key);
}

} // namespace orv
