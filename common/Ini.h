#pragma once
// Private-profile (INI) files: "[Section]" lines followed by "Key=Value" lines. Section and key
// names match regardless of letter case, the first matching section and the first matching key
// in it win, values are read with blanks at both ends removed, and ";" starts a comment line.
// A write changes or inserts exactly one line and keeps every other line, byte for byte, where
// it was; the file is created by the first write and replaced atomically.

#include <QString>
#include <cstdint>
#include <optional>

class QTextStream;

namespace orv {

// The longest value a read returns; longer values are cut.
inline constexpr qsizetype kIniValueMaxChars = 2048;

// The value of Key in Section of File, or "" when the file, the section or the key is missing.
QString IniReadValue(const QString& File, const QString& Section, const QString& Key);

// As IniReadValue, but tells a missing key (nullopt) from an empty value.
std::optional<QString> IniLookup(const QString& File, const QString& Section, const QString& Key);

// Without FileNumber: writes Key=Value into Section of File (replacing the first matching key,
// else adding it at the end of the section, else adding the section at the end of the file) and
// returns 1, or 0 when the file cannot be written or a name or the value would break the file's
// lines (a line break anywhere, "]" in Section, "=" in Key, a Key starting with "[" or ";").
// With FileNumber (an already open text stream): writes the line Key + "=" + Value to it and
// returns 0; File and Section are not used.
int32_t IniWriteValue(const QString& File, const QString& Section, const QString& Key,
                      const QString& Value, QTextStream* FileNumber = nullptr);

// Removes the first matching key line of the first matching section. True when the file no
// longer holds that key (also when it never did).
bool IniRemoveKey(const QString& File, const QString& Section, const QString& Key);

// Removes the first matching section with all of its lines. True when the file no longer holds
// that section's lines (also when it never did).
bool IniRemoveSection(const QString& File, const QString& Section);

} // namespace orv
