#pragma once

#include <QImage>
#include <QPainter>
#include <array>

namespace orv::icons {

// The sizes of the application icon that the desktop's icon theme gets as pictures; the
// scalable version is drawn by the same code.
inline constexpr std::array<int, 8> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The drawing is made on a square of this many units, scaled to the size wanted.
inline constexpr int kAppIconUnits = 256;

// Draws the application icon (a framed landscape under a magnifying glass) on a painter whose
// coordinates span kAppIconUnits in both directions.
void DrawAppIcon(QPainter& painter);

// The application icon at size x size pixels with alpha.
QImage DrawAppIconImage(int size);

} // namespace orv::icons
