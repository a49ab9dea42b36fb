/*
 * Tests the SlideShow class, which is built with a callback and whose timer calls that callback to
 * move to the next picture. Start takes a picture count, refuses zero and otherwise starts the
 * timer, which defaults to 5000 ms. SetInterval applies at once to a running show; a delay of zero
 * or less keeps the show running while the timer stays stopped. Restart restarts only a timer that
 * is already active, and Stop stops both the show and the timer.
 */
#include "viewer/SlideShow.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

TEST(SlideShow, StartsOnlyOverAFolderWithPictures) {
    SlideShow show([] {});
    // A count of zero means there is nothing to show, so Start returns false and leaves the show
    // and its timer stopped.
    EXPECT_FALSE(show.Start(0));
    EXPECT_FALSE(show.Running());
    EXPECT_FALSE(show.Timer().isActive());
    ASSERT_TRUE(show.Start(2));
    EXPECT_TRUE(show.Running());
    EXPECT_TRUE(show.Timer().isActive());
    EXPECT_EQ(show.Timer().interval(), 5000);
    show.Stop();
    EXPECT_FALSE(show.Running());
    EXPECT_FALSE(show.Timer().isActive());
}

TEST(SlideShow, ADelayOfZeroOrLessKeepsTheTimerSilent) {
    for (const int delay : {0, -5}) {
        SlideShow show([] {});
        show.SetInterval(delay);
        ASSERT_TRUE(show.Start(3));
        EXPECT_TRUE(show.Running());
        EXPECT_FALSE(show.Timer().isActive());
        show.Restart(); // a manual step does not wake it either
        EXPECT_FALSE(show.Timer().isActive());
    }
}

TEST(SlideShow, ANewDelayAppliesToARunningShowAtOnce) {
    SlideShow show([] {});
    show.SetInterval(7000);
    // Setting a delay never starts the timer by itself; only Start does.
    EXPECT_FALSE(show.Timer().isActive()); // a stopped show stays stopped
    ASSERT_TRUE(show.Start(1));
    EXPECT_EQ(show.Timer().interval(), 7000);
    show.SetInterval(9000);
    EXPECT_TRUE(show.Timer().isActive());
    EXPECT_EQ(show.Timer().interval(), 9000);
    // A zero delay stops the timer but keeps the show marked as running, so a later positive delay
    // can resume it.
    show.SetInterval(0);
    EXPECT_FALSE(show.Timer().isActive());
    EXPECT_TRUE(show.Running());
}

TEST(SlideShow, AManualStepRestartsOnlyARunningTimer) {
    SlideShow show([] {});
    show.Restart();
    EXPECT_FALSE(show.Timer().isActive());
    // A long interval keeps the timer from firing during the test, so isActive reflects Restart
    // alone.
    show.SetInterval(60000);
    ASSERT_TRUE(show.Start(1));
    show.Restart();
    EXPECT_TRUE(show.Timer().isActive());
    EXPECT_EQ(show.Timer().interval(), 60000);
}

TEST(SlideShow, TheTimerAsksForTheNextPicture) {
    int steps = 0;
    SlideShow show([&steps] { ++steps; });
    // A 1 ms interval lets qWaitFor, which runs the event loop, see two steps well within its 5000
    // ms limit.
    show.SetInterval(1);
    ASSERT_TRUE(show.Start(2));
    EXPECT_TRUE(QTest::qWaitFor([&steps] { return steps >= 2; }, 5000));
    show.Stop();
    const int stopped = steps;
    // Pending events are processed after Stop; the step count must stay the same, so no queued
    // timeout reaches the callback.
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, stopped);
}

} // namespace
} // namespace orv::viewer
