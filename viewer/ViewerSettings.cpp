/*
 * Reads and writes the viewer's settings under kProgramTitle. Each read fetches text through
 * GetSetting and converts it, falling back to the caller's default, and each write turns the value
 * into text for SaveSetting.
 */
#include "viewer/ViewerSettings.h"

#include "common/BoolText.h"
#include "common/Settings.h"
#include "common/core/Rounding.h"

#include <cmath>
#include <limits>

namespace orv::viewer {
namespace {

const QString kMissing = QStringLiteral("\x01missing");

} // namespace

// defaultValue serves twice: as text when the key is absent, and as TextToBool's fallback.
bool ReadBoolSetting(const QString& section, const QString& key, bool defaultValue) {
    return TextToBool(GetSetting(kProgramTitle, section, key, BoolToText(defaultValue)),
                      defaultValue);
}

double ReadNumberSetting(const QString& section, const QString& key, double defaultValue) {
    bool ok = false;
    const double value = GetSetting(kProgramTitle, section, key, kMissing).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

int32_t ReadLongSetting(const QString& section, const QString& key, int32_t defaultValue) {
    const double value = ReadNumberSetting(section, key, defaultValue);
    // The range is checked before rounding, so a stored value outside int32_t, such as 3e9, gives
    // defaultValue instead of overflowing.
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return defaultValue;
    }
    return RoundToInt(value);
}

QString ReadTextSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return GetSetting(kProgramTitle, section, key, defaultValue);
}

void WriteSetting(const QString& section, const QString& key, const QString& value) {
    SaveSetting(kProgramTitle, section, key, value);
}

void WriteBoolSetting(const QString& section, const QString& key, bool value) {
    WriteSetting(section, key, BoolToText(value));
}

void WriteNumberSetting(const QString& section, const QString& key, double value) {
    // Only ten significant digits are written, so a value with more digits is read back rounded.
    WriteSetting(section, key, QString::number(value, 'g', 10));
}

} // namespace orv::viewer
