/*
 * Maps slide-show intervals in milliseconds to the delay list's zero-based entries, one per
 * second, and back, clamping out-of-range intervals to the ends.
 */
#include "viewer/dialogs/SlideDelay.h"

#include "common/core/Rounding.h"

#include <algorithm>

namespace orv::viewer {

int SlideDelayIndex(int32_t slideInterval) {
    const double index = RoundHalfEven(slideInterval / 1000.0 - 1.0);
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(kSlideDelayEntries - 1)));
}

int32_t SlideIntervalForIndex(int index) {
    return (index + 1) * 1000;
}

} // namespace orv::viewer
