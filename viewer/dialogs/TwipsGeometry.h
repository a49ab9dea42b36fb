#pragma once
// Dialog layouts given in twips, placed in pixels (15 twips per pixel at 96 dpi).

#include <QRect>
#include <QSize>

namespace orv::viewer {

inline QRect TwipsRect(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

inline QSize TwipsSize(int width, int height) {
    return {width / 15, height / 15};
}

} // namespace orv::viewer
