/*
 * Writes a flag as "-1" or "0" and reads stored text back into a flag, trying a number before the
 * words True and False.
 */
#include "common/BoolText.h"

namespace orv {

QString BoolToText(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TextToBool(const QString& text, bool defaultValue) {
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    // Blanks are trimmed and the number check comes first, so " 0.0 " reads false and "2.5" true.
    const double number = trimmed.toDouble(&isNumber);
    if (isNumber) {
        return number != 0;
    }
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return defaultValue;
}

} // namespace orv
