#pragma once
// Where the parts of a scroll bar lie, in client pixels of the bar: two arrow buttons of 17
// pixels (half the length on a bar shorter than 34), the track between them and the thumb
// ("bar") on the track. The track is always taken as the length minus 34, so the thumb runs
// from just after button 1 (Value 0) to just before button 2 (Value Max), and its length is
// proportional to the visible share LargeChange / (Max + LargeChange), at least 8 pixels.
// Each function has a vertical form (Y, height) and a horizontal form (X, width); the
// "along" forms pick the one of the bar's orientation.

#include "scrollbar/ScrollBarTypes.h"

#include <cstdint>

namespace orv {

class ScrollBarGeometry {
public:
    static constexpr int32_t kButtonSize = 17;
    static constexpr int32_t kMinBarLength = 8;

    // width and height are the client size in pixels.
    ScrollBarGeometry(double width, double height, int32_t max, int32_t largeChange, int32_t value)
        : m_width(width), m_height(height), m_max(max), m_largeChange(largeChange), m_value(value) {
    }

    // These four raise run-time errors (overflow) to the caller.
    int32_t GetButtonHeight() const { return ButtonLength(m_height); }
    int32_t GetButtonWidth() const { return ButtonLength(m_width); }
    int32_t GetRawValueHeight() const;
    int32_t GetRawValueWidth() const;
    // These never raise: a failing step leaves its result at 0 (the thumb length then at 8).
    int32_t GetBarHeight() const { return BarLength(m_height); }
    int32_t GetBarWidth() const { return BarLength(m_width); }
    int32_t GetBarTop() const { return BarStart(m_height); }
    int32_t GetBarLeft() const { return BarStart(m_width); }
    // Pixels the thumb can travel; raises run-time errors to the caller.
    int32_t GetValueHeight() const;
    int32_t GetValueWidth() const;

    // The same along the bar's own direction.
    int32_t ButtonAlong(gsbOrientation o) const {
        return IsVertical(o) ? GetButtonHeight() : GetButtonWidth();
    }
    int32_t BarLengthAlong(gsbOrientation o) const {
        return IsVertical(o) ? GetBarHeight() : GetBarWidth();
    }
    int32_t BarStartAlong(gsbOrientation o) const {
        return IsVertical(o) ? GetBarTop() : GetBarLeft();
    }
    int32_t ValueLengthAlong(gsbOrientation o) const {
        return IsVertical(o) ? GetValueHeight() : GetValueWidth();
    }
    double LengthAlong(gsbOrientation o) const { return IsVertical(o) ? m_height : m_width; }

private:
    static bool IsVertical(gsbOrientation o) { return o == gsbOrientation::Vertical; }
    static int32_t ButtonLength(double length);
    static int32_t RawValueLength(double length);
    int32_t BarLength(double length) const;
    int32_t BarStart(double length) const;

    double m_width;
    double m_height;
    int32_t m_max;
    int32_t m_largeChange;
    int32_t m_value;
};

} // namespace orv
