#pragma once

#include <QImage>
#include <array>

namespace orv::icons {

// The association icons icons/filetypes/<index>.ico: 0 a picture of any type, 1 a spare
// generic picture, 2 JPEG, 3 BMP, 4 GIF.
inline constexpr int kFileTypeIconCount = 5;

// Each icon file holds these sizes, largest first.
inline constexpr std::array<int, 2> kFileTypeIconSizes = {32, 16};

// Draws the document icon of one file type at one size (pixels, square) with alpha; a null
// image for an index or size outside the lists above.
QImage DrawFileTypeIcon(int index, int size);

} // namespace orv::icons
