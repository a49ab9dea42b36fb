#pragma once
// The arithmetic of zooming and scrolling the main window: the tie between a scroll bar's
// value and the picture offset, the arrow-key step and the wheel's zoom step. Offsets and
// widths are client pixels; zoom is in percent.

#include <cstdint>

namespace orv::viewer {

// Scroll directions of the arrow keys; -1 while no arrow key is held.
enum ScrollDirection : int16_t {
    kScrollNone = -1,
    kScrollLeft = 0,
    kScrollRight = 1,
    kScrollUp = 2,
    kScrollDown = 3
};

// Pixels one arrow-key tick moves a bar.
inline constexpr int32_t kArrowScrollStep = 10;
// Zoom limits of the wheel.
inline constexpr int32_t kWheelZoomMin = 1;
inline constexpr int32_t kWheelZoomMax = 1000;

// The middle of a bar is offset 0: offset = Max \ 2 - value (integer division).
inline int32_t BarValueForOffset(int32_t max, int32_t offset) {
    return max / 2 - offset;
}
inline int32_t OffsetForBarValue(int32_t max, int32_t value) {
    return max / 2 - value;
}

// The bar value after one arrow-key tick: kArrowScrollStep back or forward, held in 0..max.
int32_t ArrowScrollValue(int32_t value, int32_t max, bool forward);

// The wheel's zoom step for a picture shown pictureWidth pixels wide: width / 100 x 2, rounded
// (halves to even), at least 1.
int32_t WheelZoomStep(int32_t pictureWidth);

// The zoom after one wheel message: a positive distance (wheel turned away from the user)
// zooms out by the step, not below 1; a negative one zooms in, not above 1000; 0 keeps it.
int16_t WheelZoom(int16_t zoom, int32_t distance, int32_t pictureWidth);

} // namespace orv::viewer
