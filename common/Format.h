#pragma once
// Byte-size and duration texts in the current default locale (QLocale()), so that digit
// grouping and the decimal sign follow the user's settings.

#include <QString>
#include <cstdint>

namespace orv {

// Value in bytes as "1,024.00 Bytes", "1.50 KB", "1.50 MB" or "2.00 GB" (two decimals, the
// next unit only above 1024 of the current one; GB is the largest unit).
QString FormatByteSize(double Value);

// Seconds as "hh:mm:ss" (hours grow beyond two digits as needed). With ShowFraction the
// seconds carry Decimals (clamped to 1..6) decimals after the locale's decimal sign. Durations
// under 0.01 s, negative and non-finite values show as zero; durations are capped at
// kFormatSecondsMax.
QString FormatSeconds(double Seconds, bool ShowFraction, int16_t Decimals);

// The longest duration FormatSeconds shows (about 285,000 years), which keeps its arithmetic in
// 64-bit integers at six decimals.
inline constexpr double kFormatSecondsMax = 9.0e12;

} // namespace orv
