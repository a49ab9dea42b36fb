#include "viewer/ScrollMath.h"

#include "common/core/Rounding.h"

#include <algorithm>

namespace orv::viewer {

int32_t ArrowScrollValue(int32_t value, int32_t max, bool forward) {
    // 64-bit so that a value near the 32-bit limit cannot wrap before it is clamped.
    const int64_t next =
        static_cast<int64_t>(value) + (forward ? kArrowScrollStep : -kArrowScrollStep);
    return static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::max(max, 0)));
}

int32_t WheelZoomStep(int32_t pictureWidth) {
    return std::max(1, RoundToInt(pictureWidth / 100.0 * 2.0));
}

int16_t WheelZoom(int16_t zoom, int32_t distance, int32_t pictureWidth) {
    const int32_t step = WheelZoomStep(pictureWidth);
    if (distance > 0) {
        return static_cast<int16_t>(std::max(kWheelZoomMin, zoom - step));
    }
    if (distance < 0) {
        return static_cast<int16_t>(std::min(kWheelZoomMax, zoom + step));
    }
    return zoom;
}

} // namespace orv::viewer
