#pragma once
// Reading the viewer's settings: every value arrives as text and is converted to its key's
// type; a text that does not convert gives the key's default, so start-up never fails on a
// damaged settings file.

#include <QString>
#include <cstdint>

namespace orv::viewer {

inline const QString kProgramTitle = QStringLiteral("Orv View");
inline const QString kSectionGeneral = QStringLiteral("General");
inline const QString kSectionWindow = QStringLiteral("Window");

bool ReadBoolSetting(const QString& section, const QString& key, bool defaultValue);
double ReadNumberSetting(const QString& section, const QString& key, double defaultValue);
int32_t ReadLongSetting(const QString& section, const QString& key, int32_t defaultValue);
QString ReadTextSetting(const QString& section, const QString& key, const QString& defaultValue);

void WriteSetting(const QString& section, const QString& key, const QString& value);
void WriteBoolSetting(const QString& section, const QString& key, bool value);
void WriteNumberSetting(const QString& section, const QString& key, double value);

} // namespace orv::viewer
