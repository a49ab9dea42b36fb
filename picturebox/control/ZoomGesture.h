#pragma once
// The arithmetic of the control's mouse and keyboard gestures, apart from the widget: where a
// left-button drag puts the picture, what zoom the right-button gesture and the keypad keys
// reach. All positions are client pixels; zoom values are percentages.

#include <cstdint>

namespace orv {

// Moves needed on the y axis before a right-button press turns into a zoom gesture.
inline constexpr int32_t kZoomGestureThreshold = 5;

// Key codes of the numeric-keypad plus and minus keys.
inline constexpr int16_t kKeyAdd = 107;
inline constexpr int16_t kKeySubtract = 109;

// The offset along one axis while dragging: d is the pointer position minus the drag anchor.
// A picture no larger than the client (displayed size <= client size) stays at 0; otherwise d
// is kept within [-E/2, E/2] when centred, [-E, 0] when not, E being the displayed size minus
// the client size. A limit that applies is used rounded, otherwise d rounded.
int32_t DragOffset(double displayedSize, double clientSize, double d, bool centered);

// Whether a move of the right-button gesture counts: the pointer went at least the threshold
// away vertically from the press, or the gesture is already running.
bool ZoomGestureQualifies(int32_t startY, double y, bool gestureActive);

// The zoom of the right-button gesture: one percent per pixel upwards from the press, clamped
// to the maximum first and then to the minimum, so the minimum wins when the two contradict.
int16_t GestureZoom(int16_t startZoom, int32_t startY, double y, int16_t zoomMin, int16_t zoomMax);

// The zoom after a keypad plus (107) or minus (109) with the given step, within [min, max];
// any other key code leaves the zoom as it is.
int16_t KeypadZoom(int16_t zoom, int16_t keyCode, int16_t factor, int16_t zoomMin, int16_t zoomMax);

} // namespace orv
