#pragma once

#include <QImage>
#include <QString>
#include <array>

namespace orv::icons {

// The toolbar's icon keys in the order the viewer adds them to its image list; each is saved
// as <key>.ico in the icons folder.
inline constexpr std::array<const char*, 19> kToolbarIconKeys = {
    "open",        "save",  "saveas",      "left_blue",    "right_blue",      "left_green",
    "right_green", "play",  "rotate_left", "rotate_right", "magnify",         "options",
    "image",       "pause", "pause_over",  "play_over",    "left_green_over", "right_green_over",
    "print"};

inline constexpr int kToolbarIconSize = 16;

// Draws the 16 x 16 icon of one key with alpha; a null image for a key outside the list.
QImage DrawToolbarIcon(const QString& key);

} // namespace orv::icons
