#pragma once
// The per-user settings store: text values addressed by (application, section, key), one INI
// file per application at $XDG_CONFIG_HOME/<application>/settings.ini (~/.config when the
// variable is unset or not absolute). Values are stored exactly as given ("-1"/"0" for flags).

#include <QString>

namespace orv {

// The settings file of an application, or "" for a name that cannot be a folder name (empty,
// "." or "..", or holding "/").
QString SettingsFilePath(const QString& application);

// The stored value, or Default when the application, section or key has none.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& Default = {});

// Stores the value, creating the folder and file when needed. False when it could not be
// stored (see IniWriteValue for the names and values that are refused).
bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& setting);

// Removes one key, or with an empty key the whole section. True when it is gone.
bool DeleteSetting(const QString& application, const QString& section, const QString& key = {});

} // namespace orv
