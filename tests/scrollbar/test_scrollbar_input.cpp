// The scroll bar control's input: arrow and track presses with auto-repeat, thumb drags,
// double clicks, the wheel hook, resize minimums and focus.

#include "tests/scrollbar/ScrollBarFixture.h"

#include <QWheelEvent>

namespace orv::testing {
namespace {

using InputTest = ScrollBarFixture;

QList<int> Values(const QSignalSpy& spy) {
    QList<int> values;
    for (const QList<QVariant>& args : spy) {
        values.append(args.at(0).toInt());
    }
    return values;
}

TEST_F(InputTest, ArrowPressStepsAtOnceThenRepeatsUntilRelease) {
    bar->SetMax(100);
    bar->SetSetValueCauseEvent(false);
    bar->SetValue(50);
    bar->SetSmallChange(3);
    QSignalSpy changes(bar, &ScrollBar::Change);
    Press(8, 95); // button 2 (below 100 - 17)
    EXPECT_TRUE(bar->Button2Down());
    EXPECT_EQ(bar->Value(), 53);
    EXPECT_TRUE(bar->RepeatControl().isActive());
    WaitRepeats(2);
    EXPECT_FALSE(bar->RepeatControl().isActive());
    EXPECT_EQ(bar->Value(), 59);
    Release(8, 95);
    EXPECT_FALSE(bar->ButtonRepeater().isActive());
    EXPECT_FALSE(bar->Button2Down());
    // Every push raised Change although the setter raises nothing; the release reports the
    // value again because no thumb press has happened.
    EXPECT_EQ(Values(changes), (QList<int>{53, 56, 59, 59}));

    changes.clear();
    Press(8, 5); // button 1
    EXPECT_TRUE(bar->Button1Down());
    EXPECT_EQ(bar->Value(), 56);
    Release(8, 5);
    EXPECT_EQ(Values(changes), (QList<int>{56, 56}));
}

TEST_F(InputTest, HoldingButton2AtMaxRaisesNoFurtherChange) {
    bar->SetMax(10);
    bar->SetValue(10);
    QSignalSpy changes(bar, &ScrollBar::Change);
    Press(8, 95);
    WaitRepeats(3);
    EXPECT_EQ(bar->Value(), 10);
    EXPECT_EQ(changes.count(), 0);
    Release(8, 95);
}

TEST_F(InputTest, HoldingTheTrackPagesUntilTheThumbReachesTheMouse) {
    // Max 4, LargeChange 1 on 100 pixels: thumb 13 long, tops 17, 30, 44, 57, 70.
    bar->SetMax(4);
    QSignalSpy changes(bar, &ScrollBar::Change);
    Press(8, 60);
    EXPECT_EQ(bar->Value(), 1);
    WaitRepeats(6);
    // Value 2 ends the thumb at 57 < 60, one more step; Value 3 ends it at 70: it stops.
    EXPECT_EQ(bar->Value(), 3);
    EXPECT_TRUE(bar->ButtonRepeater().isActive());
    EXPECT_EQ(Values(changes), (QList<int>{1, 2, 3}));
    Release(8, 60);

    // Above the thumb it pages back while the thumb's top minus half its length is past the
    // mouse: from 3 (top 57) to 2 (top 44), then 44 - 6.5 <= 40 stops.
    changes.clear();
    Press(8, 40);
    WaitRepeats(4);
    EXPECT_EQ(bar->Value(), 2);
    Release(8, 40);
}

TEST_F(InputTest, HorizontalArrowRepeatStopsWhileTheMouseIsPastTheThumb) {
    bar->SetOrientation(gsbOrientation::Horisontal);
    bar->resize(100, 17);
    bar->SetMax(4);
    Press(5, 8);      // button 1 at Value 0: nothing to decrease
    bar->SetValue(4); // thumb from 70
    Move(80, 8);      // dragged past the thumb's left edge
    WaitRepeats(3);
    EXPECT_EQ(bar->Value(), 4);
    Move(5, 8);
    WaitRepeats(2);
    EXPECT_LT(bar->Value(), 4);
    Release(5, 8);
}

TEST_F(InputTest, ThumbDragMovesByMaxPerTravelAndClampsAtBothEnds) {
    // 142 pixels, Max 1000: thumb 8, travel 100 pixels, so 10 pixels are 100.
    bar->resize(17, 142);
    bar->SetMax(1000);
    ASSERT_EQ(bar->GetValueHeight(), 100);
    QSignalSpy scrolls(bar, &ScrollBar::Scroll);
    QSignalSpy changes(bar, &ScrollBar::Change);
    Press(8, 20); // inside the thumb 17..25
    EXPECT_TRUE(bar->BarDown());
    EXPECT_FALSE(bar->RepeatControl().isActive());
    Move(8, 30);
    EXPECT_EQ(bar->Value(), 100);
    Move(8, 30); // every move raises Scroll, also without a change
    Move(8, -50);
    EXPECT_EQ(bar->Value(), 0);
    Move(8, 500);
    EXPECT_EQ(bar->Value(), 1000);
    EXPECT_EQ(Values(scrolls), (QList<int>{100, 100, 0, 1000}));
    EXPECT_EQ(changes.count(), 0);
    Release(8, 500);
    EXPECT_EQ(Values(changes), (QList<int>{1000}));
    EXPECT_FALSE(bar->BarDown());
}

TEST_F(InputTest, DragStepWithoutTravelLeavesTheValue) {
    // Max 1, LargeChange 1000: the thumb fills the track and cannot travel.
    bar->SetMax(1);
    bar->SetLargeChange(1000);
    bar->SetValue(1);
    ASSERT_EQ(bar->GetValueHeight(), 0);
    QSignalSpy scrolls(bar, &ScrollBar::Scroll);
    Press(8, 40);
    ASSERT_TRUE(bar->BarDown());
    Move(8, 50);
    EXPECT_EQ(bar->Value(), 1);
    EXPECT_EQ(scrolls.count(), 0);
    Release(8, 50);
}

TEST_F(InputTest, MovesWithoutTheLeftButtonAloneDoNothing) {
    bar->resize(17, 142);
    bar->SetMax(1000);
    bar->MouseDown(1, 0, 8, 20);
    bar->MouseMove(3, 0, 8, 40); // left and right held
    bar->MouseMove(0, 0, 8, 40);
    EXPECT_EQ(bar->Value(), 0);
    bar->MouseMove(1, 0, 8, 40);
    EXPECT_EQ(bar->Value(), 200);
}

TEST_F(InputTest, DoubleClickActsAsOneMorePress) {
    bar->SetMax(100);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, 95));
    ASSERT_EQ(bar->Value(), 1);
    // The second press of a double click arrives as the double-click event alone.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(8, 95));
    EXPECT_EQ(bar->Value(), 2);
    EXPECT_TRUE(bar->Button2Down());
    Release(8, 95);
}

TEST_F(InputTest, ResizeKeepsTheMinimumSizeOfItsOrientation) {
    struct Case {
        gsbOrientation orientation;
        QSize requested, expected;
    };
    const Case cases[] = {
        {gsbOrientation::Vertical, {10, 20}, {16, 34}},
        {gsbOrientation::Vertical, {15, 200}, {16, 200}},
        {gsbOrientation::Vertical, {40, 16}, {40, 34}},
        {gsbOrientation::Horisontal, {20, 10}, {34, 16}},
        {gsbOrientation::Horisontal, {200, 15}, {200, 16}},
    };
    for (const Case& c : cases) {
        bar->SetOrientation(c.orientation);
        bar->resize(c.requested);
        EXPECT_EQ(bar->size(), c.expected) << c.requested.width() << "x" << c.requested.height();
        EXPECT_EQ(bar->Surface().size(), c.expected);
    }
}

void Wheel(QWidget* target, int delta) {
    QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(InputTest, WheelStepsByTheChosenChangeOnlyWhenWheelScrollIsOn) {
    struct Case {
        bool wheelScroll, smallChange;
        int delta;
        int32_t expected;
    };
    const Case cases[] = {
        {false, false, -120, 50}, // ignored
        {true, false, -120, 60},  // towards the user: increase by LargeChange
        {true, false, 120, 40},   // away: decrease
        {true, true, -120, 52},   // SmallChange
        {true, true, -480, 52},   // one step whatever the distance
        {true, false, 0, 50},     // no vertical turn
    };
    for (const Case& c : cases) {
        bar->SetMax(100);
        bar->SetValue(50);
        bar->SetLargeChange(10);
        bar->SetSmallChange(2);
        bar->SetWheelScroll(c.wheelScroll);
        bar->SetWheelSmallChange(c.smallChange);
        QSignalSpy changes(bar, &ScrollBar::Change);
        Wheel(bar, c.delta);
        EXPECT_EQ(bar->Value(), c.expected) << c.wheelScroll << c.smallChange << c.delta;
        EXPECT_EQ(changes.count(), c.expected == 50 ? 0 : 1);
    }
}

TEST_F(InputTest, WheelHookMovesToTheContainer) {
    bar->SetMax(100);
    bar->SetLargeChange(10);
    bar->SetWheelScroll(true);
    Wheel(&host, -120);
    EXPECT_EQ(bar->Value(), 0);
    bar->SetMouseWheelHWNDtoParent();
    Wheel(&host, -120);
    EXPECT_EQ(bar->Value(), 10);
    // A second call moves the hook from the container to the container again.
    bar->SetMouseWheelHWNDtoParent();
    Wheel(&host, -120);
    EXPECT_EQ(bar->Value(), 20);
}

TEST_F(InputTest, FocusRaisesnGotFocus) {
    QWidget other(&host);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other.setFocus(Qt::OtherFocusReason);
    QSignalSpy gotFocus(bar, &ScrollBar::nGotFocus);
    bar->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_EQ(gotFocus.count(), 1);
    other.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(gotFocus.count(), 1);
}

TEST_F(InputTest, PushBeyondThe32BitRangeInAPressIsKeptInsideTheHandler) {
    bar->SetMax(INT32_MAX);
    bar->SetValue(INT32_MAX - 1);
    bar->SetSmallChange(10);
    Press(8, 95);
    EXPECT_EQ(bar->Value(), INT32_MAX - 1);
    EXPECT_TRUE(bar->Button2Down());
    Release(8, 95);
    EXPECT_FALSE(bar->RepeatControl().isActive());
}

} // namespace
} // namespace orv::testing
