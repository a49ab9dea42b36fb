#pragma once
// Dialog sizes given in twips, in pixels (15 twips per pixel at 96 dpi). Only the minimum sizes
// of lists, sliders and wrapped texts come from twips; layouts place everything from the
// widgets' own sizes.

#include <QSize>

namespace orv::viewer {

inline QSize TwipsSize(int width, int height) {
    return {width / 15, height / 15};
}

} // namespace orv::viewer
