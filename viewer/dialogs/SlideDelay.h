#pragma once
// The slide-show delay choices of the delay dialog: whole seconds from 1 to 30, the list entry
// for an interval and the interval for an entry (milliseconds).

#include <cstdint>

namespace orv::viewer {

inline constexpr int kSlideDelayEntries = 30;

// The list entry for an interval: round(interval / 1000 - 1) with halves to even, so 5000
// selects "5" and 1500 selects "1". Intervals outside 1..30 s (edited settings) select the
// nearest end of the list, "1" or "30".
int SlideDelayIndex(int32_t slideInterval);

// The interval of entry index: (index + 1) * 1000.
int32_t SlideIntervalForIndex(int index);

} // namespace orv::viewer
