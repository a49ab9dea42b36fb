/*
 * Turns the client size and the model's Max, LargeChange and Value into pixel lengths and
 * positions through CLng; the thumb functions catch its OrvError and fall back, the others let it
 * through.
 */
#include "scrollbar/ScrollBarGeometry.h"

#include "common/core/OrvError.h"
#include "common/core/Rounding.h"

namespace orv {

namespace {

constexpr double kBothButtons = 2.0 * ScrollBarGeometry::kButtonSize;

} // namespace

// A bar of 20 pixels gets buttons of 10; one of 21 also gets 10, by integer halving.
int32_t ScrollBarGeometry::ButtonLength(double length) {
    return length >= kBothButtons ? kButtonSize : CLng(length) / 2;
}

// Not clamped: a bar of 20 pixels gives a track of -14.
int32_t ScrollBarGeometry::RawValueLength(double length) {
    return CLng(length - kBothButtons);
}

int32_t ScrollBarGeometry::GetRawValueHeight() const {
    return RawValueLength(m_height);
}

int32_t ScrollBarGeometry::GetRawValueWidth() const {
    return RawValueLength(m_width);
}

int32_t ScrollBarGeometry::BarLength(double length) const {
    // Real division throughout: a LargeChange of 0 makes the share infinite and the length 0,
    // which the minimum turns into 8; an undefined share fails the conversion, same result.
    int32_t bar = 0;
    try {
        const double shares = static_cast<double>(m_max) / m_largeChange + 1.0;
        bar = CLng(RawValueLength(length) / shares);
    } catch (const OrvError&) {
        bar = 0;
    }
    return bar < kMinBarLength ? kMinBarLength : bar;
}

int32_t ScrollBarGeometry::BarStart(double length) const {
    try {
        // With Max 100, Value 50, length 144 and a thumb of 10, travel is 100 and the start is 50
        // + 17 = 67. A Max of 0 fails the conversion and gives 0.
        const double travel = length - kBothButtons - BarLength(length);
        return CLng(m_value * (travel / m_max) + ButtonLength(length));
    } catch (const OrvError&) {
        return 0;
    }
}

int32_t ScrollBarGeometry::GetValueHeight() const {
    return CLng(m_height - kBothButtons - GetBarHeight());
}

int32_t ScrollBarGeometry::GetValueWidth() const {
    return CLng(m_width - kBothButtons - GetBarWidth());
}

} // namespace orv
