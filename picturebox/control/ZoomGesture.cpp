/*
 * Pure helpers that turn pointer positions and key codes into a drag offset or a zoom percentage,
 * each clamped into its allowed range so the widget can apply the result directly.
 */
#include "picturebox/control/ZoomGesture.h"

#include "common/core/Rounding.h"

#include <cmath>

namespace orv {

int32_t DragOffset(double displayedSize, double clientSize, double d, bool centered) {
    if (displayedSize <= clientSize) {
        return 0;
    }
    // For example, with a displayed size of 1000 and a client size of 800, the excess is 200. A
    // centred picture then allows d in [-100, 100] and an uncentred one [-200, 0]. So d = -150
    // gives -100 when centred and -150 when not.
    const double excess = displayedSize - clientSize;
    const double low = centered ? -excess / 2 : -excess;
    const double high = centered ? excess / 2 : 0.0;
    if (d < low) {
        return RoundToInt(low);
    }
    if (d > high) {
        return RoundToInt(high);
    }
    return RoundToInt(d);
}

bool ZoomGestureQualifies(int32_t startY, double y, bool gestureActive) {
    return gestureActive || std::abs(startY - y) >= kZoomGestureThreshold;
}

int16_t GestureZoom(int16_t startZoom, int32_t startY, double y, int16_t zoomMin, int16_t zoomMax) {
    // Moving the pointer upwards makes startY - y positive, so the zoom grows. For example,
    // startZoom 100, startY 300 and y 280 give 120. The sum is kept in 32 bits until both clamps
    // have run.
    int32_t zoom = RoundToInt(startY - y) + startZoom;
    if (zoom > zoomMax) {
        zoom = zoomMax;
    }
    if (zoom < zoomMin) {
        zoom = zoomMin;
    }
    return static_cast<int16_t>(zoom);
}

int16_t KeypadZoom(int16_t zoom, int16_t keyCode, int16_t factor, int16_t zoomMin,
                   int16_t zoomMax) {
    // The sums are taken in 32 bits so that a step beyond the 16-bit range clamps instead of
    // wrapping around.
    const int32_t up = int32_t{zoom} + factor;
    const int32_t down = int32_t{zoom} - factor;
    if (keyCode == kKeyAdd) {
        return up > zoomMax ? zoomMax : static_cast<int16_t>(up);
    }
    if (keyCode == kKeySubtract) {
        // The two branches clamp differently. Plus tests against max with >, and minus keeps a
        // step that lands exactly on min. For example, zoom 20, factor 25 and min 10 give down =
        // -5, so the result is 10.
        return down >= zoomMin ? static_cast<int16_t>(down) : zoomMin;
    }
    // Any key other than the two keypad keys returns the zoom unchanged.
    return zoom;
}

} // namespace orv
