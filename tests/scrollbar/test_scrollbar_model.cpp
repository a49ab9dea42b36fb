// The scroll bar's value model and geometry, without a window.

#include "common/core/OrvError.h"
#include "scrollbar/ScrollBarGeometry.h"
#include "scrollbar/ScrollBarModel.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace orv {
namespace {

// A model that records every Change it raises.
struct RecordingModel : ScrollBarModel {
    // Every value the model passes to its change handler is appended in order, so tests can
    // compare the exact sequence of Change events.
    RecordingModel() {
        SetChangeHandler([this](int32_t v) { changes.push_back(v); });
    }
    std::vector<int32_t> changes;
};

// Returns the Number of an OrvError thrown by the action, or 0 when the action returns normally.
// Other exception types pass through.
int32_t ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const OrvError& e) {
        return e.Number();
    }
    return 0;
}

// Value must lie in 0 .. Max inclusive and Max must be at least 1. Each rejected call throws 800,
// leaves Value and Max as they were, and raises no Change.
TEST(ScrollBarModel, OutOfRangeValueAndMaxFailWithError800AndKeepTheOldValue) {
    RecordingModel m;
    m.SetMax(10);
    m.SetValue(4);
    // Cleared so that only events from the rejected calls below could show up.
    m.changes.clear();
    for (int32_t bad : {-1, 11, INT32_MIN}) {
        try {
            m.SetValue(bad);
            ADD_FAILURE() << "Value " << bad << " accepted";
        } catch (const OrvError& e) {
            EXPECT_EQ(e.Number(), 800);
            EXPECT_EQ(e.Description(), "Invalid value!");
        }
    }
    for (int32_t bad : {0, -5}) {
        EXPECT_EQ(ErrorNumberOf([&] { m.SetMax(bad); }), 800) << bad;
    }
    EXPECT_EQ(m.Value(), 4);
    EXPECT_EQ(m.Max(), 10);
    EXPECT_TRUE(m.changes.empty());
}

// SetValue(30000) succeeds on a fresh model. Lowering Max to 100 first moves Value down to 100,
// raising Change only when SetValueCauseEvent is on.
TEST(ScrollBarModel, LoweringMaxBelowValueMovesValueFirstWithChangeWhenEnabled) {
    for (bool causeEvent : {true, false}) {
        RecordingModel m;
        m.SetValue(30000);
        m.SetSetValueCauseEvent(causeEvent);
        m.changes.clear();
        m.SetMax(100);
        EXPECT_EQ(m.Value(), 100);
        EXPECT_EQ(m.Max(), 100);
        EXPECT_EQ(m.changes, causeEvent ? std::vector<int32_t>{100} : std::vector<int32_t>{});
        m.SetMax(200); // raising Max leaves Value alone
        EXPECT_EQ(m.Value(), 100);
    }
}

// From 5, a small step of 2 upward gives 7, then a large step of 7 downward gives 0. Both pushes
// raise Change even with the setter silenced.
TEST(ScrollBarModel, SetValueCauseEventOffSilencesTheSetterButNotThePushes) {
    RecordingModel m;
    m.SetSetValueCauseEvent(false);
    m.SetValue(5);
    EXPECT_TRUE(m.changes.empty());
    m.SetSmallChange(2);
    m.SetLargeChange(7);
    EXPECT_TRUE(m.PushSmallChange(true));
    EXPECT_TRUE(m.PushLargeChange(false));
    EXPECT_EQ(m.changes, (std::vector<int32_t>{7, 0}));
}

// inC true adds the step and false subtracts it, and the result is clamped to 0 .. Max. For
// example, 9 + 3 clamps to 10, and a step of -3 with inC true moves 5 down to 2. A push returns
// true and raises one Change only when Value actually moves, so a step of 0 or a push already at
// the limit raises none.
TEST(ScrollBarModel, PushesClampToTheRangeAndRaiseOnlyOnAChange) {
    struct Case {
        int32_t value, max, step;
        bool inC;
        int32_t expected;
        bool changed;
    };
    const Case cases[] = {
        {5, 10, 3, true, 8, true},  {9, 10, 3, true, 10, true}, {10, 10, 3, true, 10, false},
        {5, 10, 3, false, 2, true}, {2, 10, 3, false, 0, true}, {0, 10, 3, false, 0, false},
        {5, 10, -3, true, 2, true}, {5, 10, 0, true, 5, false},
    };
    for (const Case& c : cases) {
        RecordingModel m;
        m.SetMax(c.max);
        m.SetValue(c.value);
        m.SetLargeChange(c.step);
        // Cleared so that the events from SetValue above are not counted.
        m.changes.clear();
        EXPECT_EQ(m.PushLargeChange(c.inC), c.changed) << c.value << " " << c.step;
        EXPECT_EQ(m.Value(), c.expected) << c.value << " " << c.step;
        EXPECT_EQ(m.changes.size(), c.changed ? 1u : 0u);
    }
}

// The sum is checked against the 32-bit range before any clamp to Max. INT32_MAX - 1 + 10 fails,
// and so does 5 - INT32_MIN, which is 5 + 2^31. Both throw kErrOverflow instead of clamping.
TEST(ScrollBarModel, PushBeyondThe32BitRangeIsOverflowAndKeepsTheValue) {
    RecordingModel m;
    m.SetMax(INT32_MAX);
    m.SetValue(INT32_MAX - 1);
    m.SetSmallChange(10);
    m.changes.clear();
    EXPECT_EQ(ErrorNumberOf([&] { m.PushSmallChange(true); }), kErrOverflow);
    m.SetValue(5);
    m.SetSmallChange(INT32_MIN);
    m.changes.clear();
    EXPECT_EQ(ErrorNumberOf([&] { m.PushSmallChange(false); }), kErrOverflow);
    EXPECT_EQ(m.Value(), 5);
    EXPECT_TRUE(m.changes.empty());
}

struct GeometryCase {
    double width, height;
    int32_t max, largeChange, value;
    int32_t buttonHeight, rawValueHeight, barHeight, valueHeight, barTop;
};

// Every row satisfies these relations: buttonHeight is the smaller of width and half the length
// (16 for a length of 33), rawValueHeight is length - 2 * width, valueHeight is rawValueHeight -
// barHeight, and barTop is buttonHeight + valueHeight * Value / Max. For example, 17 + 58 * 5 / 10
// = 46.
TEST(ScrollBarGeometry, VerticalTable) {
    const GeometryCase cases[] = {
        // A new 17 x 100 bar: 66-pixel track, the 8-pixel minimum thumb, 17 .. 75.
        {17, 100, 32767, 1, 0, 17, 66, 8, 58, 17},
        {17, 100, 32767, 1, 32767, 17, 66, 8, 58, 75},
        // Max 4, LargeChange 4: thumb 33; Value 1 -> 25.25 -> 25, Value 2 -> 33.5 -> 34.
        {17, 100, 4, 4, 1, 17, 66, 33, 33, 25},
        {17, 100, 4, 4, 2, 17, 66, 33, 33, 34},
        {17, 100, 4, 4, 4, 17, 66, 33, 33, 50},
        // A short bar: buttons of half the length, a negative track, the minimum thumb.
        {17, 33, 10, 1, 0, 16, -1, 8, -9, 16},
        {17, 20, 10, 1, 10, 10, -14, 8, -22, -12},
        // LargeChange 0 makes the share infinite: the minimum thumb.
        {17, 100, 10, 0, 5, 17, 66, 8, 58, 46},
        // A 40-pixel bar with Max 10: track 6, thumb 8.
        {17, 40, 10, 1, 0, 17, 6, 8, -2, 17},
    };
    for (const GeometryCase& c : cases) {
        // Swapping width and height for h must reproduce the vertical numbers on the horizontal
        // getters.
        const ScrollBarGeometry g(c.width, c.height, c.max, c.largeChange, c.value);
        SCOPED_TRACE(testing::Message() << c.height << " max " << c.max << " lc " << c.largeChange
                                        << " v " << c.value);
        EXPECT_EQ(g.GetButtonHeight(), c.buttonHeight);
        EXPECT_EQ(g.GetRawValueHeight(), c.rawValueHeight);
        EXPECT_EQ(g.GetBarHeight(), c.barHeight);
        EXPECT_EQ(g.GetValueHeight(), c.valueHeight);
        EXPECT_EQ(g.GetBarTop(), c.barTop);
        // The horizontal forms are the same rules on the width.
        const ScrollBarGeometry h(c.height, c.width, c.max, c.largeChange, c.value);
        EXPECT_EQ(h.GetButtonWidth(), c.buttonHeight);
        EXPECT_EQ(h.GetRawValueWidth(), c.rawValueHeight);
        EXPECT_EQ(h.GetBarWidth(), c.barHeight);
        EXPECT_EQ(h.GetValueWidth(), c.valueHeight);
        EXPECT_EQ(h.GetBarLeft(), c.barTop);
        EXPECT_EQ(h.BarStartAlong(gsbOrientation::Horisontal), c.barTop);
        EXPECT_EQ(g.BarStartAlong(gsbOrientation::Vertical), c.barTop);
    }
}

// With Max 1, LargeChange -1 and Value 1, the thumb stays at its minimum of 8 and its start is 17
// + 58 * 1 / 1 = 75.
TEST(ScrollBarGeometry, ThumbFunctionsNeverFail) {
    // An unchecked Max of 0 (a loaded property) or a share of zero would divide by zero: the
    // thumb keeps its minimum length and its start falls back to 0.
    const ScrollBarGeometry zeroMax(17, 100, 0, 0, 0);
    EXPECT_EQ(zeroMax.GetBarHeight(), 8);
    EXPECT_EQ(zeroMax.GetBarTop(), 0);
    const ScrollBarGeometry noShare(17, 100, 1, -1, 1);
    EXPECT_EQ(noShare.GetBarHeight(), 8);
    EXPECT_EQ(noShare.GetBarTop(), 75);
}

} // namespace
} // namespace orv
