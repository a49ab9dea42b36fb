/*
 * The percentage, its text and the bar length for the progress strip, each rounding halves to
 * even.
 */
#include "viewer/widgets/ProgressText.h"

#include "common/core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace orv::viewer {

double ProgressPercent(int32_t value, int32_t max) {
    if (max < 1) {
        return 100.0;
    }
    // Division first: value 1 of max 3 gives 33.333..., shown as 33.33.
    return 100.0 / max * value;
}

QString ProgressText(const QString& description, int32_t value, int32_t max) {
    // Rounded to hundredths first so that the one rounding rule decides the last digit.
    const double hundredths = RoundHalfEven(ProgressPercent(value, max) * 100.0);
    const double percent = hundredths / 100.0;
    QString number = QString::number(std::fabs(percent), 'f', 2);
    // The dot is searched without the sign, so an index below 2 means one integer digit: 5.00
    // becomes 05.00.
    if (number.indexOf(QLatin1Char('.')) < 2) {
        number.prepend(QLatin1Char('0'));
    }
    if (percent < 0) {
        number.prepend(QLatin1Char('-'));
    }
    return description + QLatin1Char(' ') + number + QLatin1Char('%');
}

int32_t ProgressBarWidth(int32_t scaleWidth, int32_t value, int32_t max) {
    // Max below 1 fills the strip; a value outside 0..max is clamped, and a negative scaleWidth
    // gives 0.
    const double fraction = max < 1 ? 1.0 : static_cast<double>(value) / max;
    const double width = RoundHalfEven(scaleWidth * fraction);
    return static_cast<int32_t>(
        std::clamp(width, 0.0, static_cast<double>(std::max(0, scaleWidth))));
}

} // namespace orv::viewer
