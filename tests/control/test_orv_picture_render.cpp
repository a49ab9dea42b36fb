// Rendering of the picture control: the two-pass scheme, locking, nesting, tiling, the drawing
// paths, and the view update's clamping and automatic choice of the drawing path.

#include "ControlFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::Checkerboard;
using testing::EventRecorder;
using testing::GradientPicture;
using testing::ShowAtSize;

// Whether a frame shows the checkerboard shrunk by nearest neighbour (only black and white)
// rather than smoothed (grey).
bool IsNearestFrame(const QImage& frame, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGreen(frame.pixel(x, y));
            if (g != 0 && g != 255) {
                return false;
            }
        }
    }
    return true;
}

class PictureRender : public ::testing::Test {
protected:
    void SetUp() override {
        ShowAtSize(control, 100, 100);
        control.SetLockUpdate(true);
        control.SetPicture(Checkerboard(200, 200));
        control.SetZoomType(4);
        control.SetHQInitialDelay(60);
        control.SetLockUpdate(false);
    }
    OrvPicture control;
    const QRect center{40, 40, 20, 20};
};

TEST_F(PictureRender, InitialPassIsFastThenOneHalftoneFrameAfterTheDelay) {
    QSignalSpy draws(&control, &OrvPicture::Draw);
    control.Refresh(true);
    ASSERT_EQ(draws.count(), 1);
    EXPECT_TRUE(IsNearestFrame(control.Frame(), center));
    control.Refresh(true); // re-arms: one halftone frame follows the last request
    ASSERT_EQ(draws.count(), 2);
    ASSERT_TRUE(draws.wait(1000));
    EXPECT_EQ(draws.count(), 3);
    EXPECT_FALSE(IsNearestFrame(control.Frame(), center));
    EXPECT_FALSE(draws.wait(150)); // nothing more follows
}

TEST_F(PictureRender, NoDeferredPassForOtherZoomTypesOrDelayZero) {
    struct Case {
        int32_t zoomType;
        int32_t delay;
        bool nearest;
    };
    for (const Case c : {Case{3, 60, true}, Case{1, 60, true}, Case{4, 0, false}}) {
        control.SetZoomType(c.zoomType);
        control.SetHQInitialDelay(c.delay);
        QSignalSpy draws(&control, &OrvPicture::Draw);
        control.Refresh(true);
        EXPECT_EQ(draws.count(), 1);
        EXPECT_EQ(IsNearestFrame(control.Frame(), center), c.nearest) << c.zoomType;
        EXPECT_FALSE(draws.wait(150)) << c.zoomType << " " << c.delay;
    }
}

TEST_F(PictureRender, LockUpdateThenUnlockDrawsExactlyOnceInFullQuality) {
    control.SetLockUpdate(true);
    QSignalSpy draws(&control, &OrvPicture::Draw);
    control.Refresh(true);
    control.SetZoom(150);
    EXPECT_EQ(draws.count(), 0);
    control.SetLockUpdate(false);
    EXPECT_EQ(draws.count(), 1);
    EXPECT_FALSE(IsNearestFrame(control.Frame(), center));
    EXPECT_FALSE(draws.wait(150));
}

TEST_F(PictureRender, RedrawRequestedFromDrawHandlerIsDropped) {
    int draws = 0;
    QObject::connect(&control, &OrvPicture::Draw, [&] {
        ++draws;
        control.Refresh(false);
    });
    control.Refresh(false);
    EXPECT_EQ(draws, 1);
    control.Refresh(false); // the counter was reset: the next redraw runs
    EXPECT_EQ(draws, 2);
}

// A redraw runs no other events: a picture delivered meanwhile (a queued call here) waits until
// the redraw is over instead of arriving in its middle.
TEST_F(PictureRender, ARedrawRunsNoPendingEvents) {
    bool delivered = false;
    QMetaObject::invokeMethod(
        &control, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    control.Refresh(false);
    control.Refresh(true);
    EXPECT_FALSE(delivered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

TEST_F(PictureRender, PlainCopyAtHundredPercentOfTheNaturalSize) {
    control.SetPicture(GradientPicture(20, 10));
    control.SetUseBltAIP(false);
    control.SetZoomFromOriginal(true);
    control.SetZoom(100);
    const QImage frame = control.Frame();
    // Centred: the picture's top-left lies at (40, 45).
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(frame.pixel(40 + x, 45 + y), GradientPicture(20, 10).pixel(x, y));
        }
    }
}

TEST_F(PictureRender, SmallTilesAreTenPixelsAndCoverTheBuffer) {
    control.SetPicture(GradientPicture(2, 2));
    control.SetZoomFromOriginal(true);
    control.SetCentered(false);
    control.SetZoom(200); // displayed 4 x 4, tiles of 10 x 10
    control.SetTiled(true);
    const QImage frame = control.Frame();
    for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 100; x += 7) {
            EXPECT_EQ(frame.pixel(x, y), frame.pixel(x % 10, y % 10)) << x << "," << y;
        }
    }
    EXPECT_NE(frame.pixel(0, 0), frame.pixel(9, 0));
}

TEST_F(PictureRender, OffsetsAreStoredUncheckedAndClampedByTheNextViewUpdate) {
    control.SetZoom(200); // the 200 x 200 picture is shown at 200 x 200 in 100 x 100
    EventRecorder recorder(control);
    control.Offset(5000, 5000);
    EXPECT_EQ(control.OffsetX(), 5000);
    recorder.events.clear();
    control.resize(100, 120); // a container resize runs the view update
    EXPECT_EQ(control.OffsetX(), 50);
    EXPECT_EQ(control.OffsetY(), 40);
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("OffsetChanged 50 40")));
}

TEST_F(PictureRender, AutoSwitchToApiRaisesUseApiChangedOnce) {
    control.SetPicture(GradientPicture(100, 100));
    control.SetZoomFromOriginal(true);
    control.SetAutoSwitchToAPI(true);
    control.SetZoom(50);
    EXPECT_FALSE(control.UseBltAIP());
    QSignalSpy changes(&control, &OrvPicture::UseApiChanged);
    control.SetZoom(150);
    EXPECT_TRUE(control.UseBltAIP());
    EXPECT_EQ(changes.count(), 1);
    control.SetZoom(100);
    EXPECT_TRUE(control.UseBltAIP());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(PictureRender, ScaledPictureIsFullQualityAtTheDisplayedSize) {
    control.SetZoom(50); // fitted 100 x 100, half of it 50 x 50
    const QImage scaled = control.ScaledPicture();
    ASSERT_EQ(scaled.size(), QSize(50, 50));
    EXPECT_FALSE(IsNearestFrame(scaled, QRect(10, 10, 20, 20)));
}

TEST_F(PictureRender, EmptyControlDoesNotDraw) {
    OrvPicture empty;
    ShowAtSize(empty, 50, 50);
    QSignalSpy draws(&empty, &OrvPicture::Draw);
    empty.Refresh(false);
    EXPECT_EQ(draws.count(), 0);
}

} // namespace
} // namespace orv
