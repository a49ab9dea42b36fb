#include "common/Format.h"

#include "common/core/Rounding.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace orv {

namespace {

QString TwoDecimals(double value) {
    return QLocale().toString(value, 'f', 2);
}

QString AtLeastTwoDigits(int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

} // namespace

QString FormatByteSize(double Value) {
    if (!(Value > 1024)) {
        return TwoDecimals(Value) + QStringLiteral(" Bytes");
    }
    double v = Value / 1024;
    if (!(v > 1024)) {
        return TwoDecimals(v) + QStringLiteral(" KB");
    }
    v /= 1024;
    if (!(v > 1024)) {
        return TwoDecimals(v) + QStringLiteral(" MB");
    }
    return TwoDecimals(v / 1024) + QStringLiteral(" GB");
}

QString FormatSeconds(double Seconds, bool ShowFraction, int16_t Decimals) {
    const int decimals = std::clamp<int>(Decimals, 1, 6);
    if (!std::isfinite(Seconds) || Seconds < 0.01) {
        QString zero = QStringLiteral("00:00:00");
        if (ShowFraction) {
            zero += QLocale().decimalPoint() + QString(decimals, u'0');
        }
        return zero;
    }
    const double seconds = std::min(Seconds, kFormatSecondsMax);
    // The duration in units of the last shown digit: whole seconds are cut (a clock never shows
    // a second that has not passed), fractions are rounded before they are split into hours,
    // minutes and seconds so that 59.999 s never shows as "00:00:60.00".
    int64_t scale = 1;
    for (int i = 0; ShowFraction && i < decimals; ++i) {
        scale *= 10;
    }
    const int64_t units =
        ShowFraction ? static_cast<int64_t>(RoundHalfEven(seconds * static_cast<double>(scale)))
                     : static_cast<int64_t>(std::floor(seconds));
    const int64_t wholeSeconds = units / scale;
    const int64_t h = wholeSeconds / 3600;
    const int64_t m = wholeSeconds / 60 - 60 * h;
    const int64_t s = wholeSeconds - 60 * m - 3600 * h;
    QString text = AtLeastTwoDigits(h) + u':' + AtLeastTwoDigits(m) + u':' + AtLeastTwoDigits(s);
    if (ShowFraction) {
        text += QLocale().decimalPoint() +
                QStringLiteral("%1").arg(units % scale, decimals, 10, QChar(u'0'));
    }
    return text;
}

} // namespace orv
