#pragma once
// The text and the bar length of the progress strip that the main window shows while the
// picture control runs a pixel pass.

#include <QString>
#include <cstdint>

namespace orv::viewer {

// The percentage 100 / max * value; a pass without steps (max below 1) counts as complete.
double ProgressPercent(int32_t value, int32_t max);

// Description, a blank, the percentage with at least two integer digits and exactly two
// decimals (halves to even), and "%": "Blur 45.30%", "Blur 05.00%".
QString ProgressText(const QString& description, int32_t value, int32_t max);

// The length of the filled bar in pixels of a strip scaleWidth pixels wide (halves to even),
// limited to 0..scaleWidth.
int32_t ProgressBarWidth(int32_t scaleWidth, int32_t value, int32_t max);

} // namespace orv::viewer
