// Mouse and keyboard on the picture control: the drag and its limits, the right-button zoom
// gesture with and without VisualZoom, the keypad zoom, the update timer after a release, the
// on-screen display and the order of the input events.

#include "ControlFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::GradientPicture;
using testing::ShowAtSize;

// Records the input events (with their arguments) besides Zooming, OffsetChanged and Draw.
class InputRecorder : public QObject {
public:
    explicit InputRecorder(OrvPicture& control) {
        // A factory makes one handler per name, so the three mouse signals share a single format:
        // name, button, shift, x, y.
        const auto mouse = [this](const char* name) {
            return [this, name](int16_t& b, int16_t& s, float& x, float& y) {
                events << QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(b).arg(s).arg(x).arg(y);
            };
        };
        connect(&control, &OrvPicture::MouseDown, this, mouse("MouseDown"));
        connect(&control, &OrvPicture::MouseMove, this, mouse("MouseMove"));
        connect(&control, &OrvPicture::MouseUp, this, mouse("MouseUp"));
        connect(&control, &OrvPicture::Click, this, [this] { events << QStringLiteral("Click"); });
        connect(&control, &OrvPicture::DblClick, this,
                [this] { events << QStringLiteral("DblClick"); });
        connect(&control, &OrvPicture::Zooming, this,
                [this] { events << QStringLiteral("Zooming"); });
        connect(&control, &OrvPicture::OffsetChanged, this, [this](int32_t x, int32_t y) {
            events << QStringLiteral("OffsetChanged %1 %2").arg(x).arg(y);
        });
        connect(&control, &OrvPicture::Draw, this, [this] { events << QStringLiteral("Draw"); });
    }
    QStringList events;
};

void Mouse(OrvPicture& control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           QPointF at) {
    // sendEvent delivers the event synchronously, so the control's handlers and signals have all
    // run when Mouse returns.
    QMouseEvent event(type, at, control.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&control, &event);
}

void Press(OrvPicture& c, Qt::MouseButton b, QPointF at) {
    // A press reports its own button as held. A release reports none held, as after a real
    // release.
    Mouse(c, QEvent::MouseButtonPress, b, b, at);
}
void Move(OrvPicture& c, Qt::MouseButtons held, QPointF at) {
    Mouse(c, QEvent::MouseMove, Qt::NoButton, held, at);
}
void Release(OrvPicture& c, Qt::MouseButton b, QPointF at) {
    Mouse(c, QEvent::MouseButtonRelease, b, Qt::NoButton, at);
}

class PictureInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The client is 100 x 100 and the picture 300 x 60. That leaves a horizontal excess of 200
        // and none vertically.
        ShowAtSize(control, 100, 100);
        // Shown at natural size: wider than the client, lower than it.
        control.SetStretch(false);
        control.SetPicture(GradientPicture(300, 60));
        control.SetHQInitialDelay(0);
    }
    OrvPicture control;
};

TEST_F(PictureInput, DragFollowsThePointerWithinTheLimitsAndKeepsTheFittingAxisAtZero) {
    InputRecorder recorder(control);
    Press(control, Qt::LeftButton, {50, 50});
    Move(control, Qt::LeftButton, {80, 90});
    // The drag from (50, 50) to (80, 90) gives an x offset of +30. Y stays 0 because the picture
    // fits vertically.
    EXPECT_EQ(control.OffsetX(), 30);
    EXPECT_EQ(control.OffsetY(), 0);
    Move(control, Qt::LeftButton, {250, 10}); // beyond the excess of 200 / 2
    // The pointer's move of 200 is clamped to half the excess, 100. Each OffsetChanged is raised
    // before the MouseMove of the same step.
    EXPECT_EQ(control.OffsetX(), 100);
    // The offset is already at 100, so no OffsetChanged follows, but MouseMove is still raised.
    Move(control, Qt::LeftButton, {260, 70}); // still at the limit: no event
    Release(control, Qt::LeftButton, {260, 70});
    recorder.events.removeAll(QStringLiteral("Draw"));
    EXPECT_EQ(recorder.events,
              QStringList({"MouseDown 1 0 50 50", "OffsetChanged 30 0", "MouseMove 1 0 80 90",
                           "OffsetChanged 100 0", "MouseMove 1 0 250 10", "MouseMove 1 0 260 70",
                           "MouseUp 1 0 260 70"}));
    // A new drag starts from the current offsets.
    Press(control, Qt::LeftButton, {50, 50});
    Move(control, Qt::LeftButton, {20, 50});
    // The new drag starts from 100, and a move of -30 gives 70.
    EXPECT_EQ(control.OffsetX(), 70);
    Release(control, Qt::LeftButton, {20, 50});
    EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2),
              QStringList({"MouseUp 1 0 20 50", "Click"}));
}

TEST_F(PictureInput, ClickAndDoubleClickFollowTheButtonEvents) {
    InputRecorder recorder(control);
    Press(control, Qt::LeftButton, {10, 10});
    Release(control, Qt::LeftButton, {10, 10});
    // The double-click event raises DblClick in place of a second MouseDown. Its release gives
    // MouseUp with no further Click.
    Mouse(control, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {10, 10});
    Release(control, Qt::LeftButton, {10, 10});
    recorder.events.removeAll(QStringLiteral("Draw"));
    EXPECT_EQ(recorder.events, QStringList({"MouseDown 1 0 10 10", "MouseUp 1 0 10 10", "Click",
                                            "DblClick", "MouseUp 1 0 10 10"}));
}

TEST_F(PictureInput, ZoomGestureWithoutVisualZoomRedrawsOnlyAfterTheRelease) {
    // A 50 x 50 picture fits the client, so only the zoom changes during the gesture.
    control.SetPicture(GradientPicture(50, 50));
    InputRecorder recorder(control);
    Press(control, Qt::RightButton, {50, 60});
    // The zoom follows the pointer's vertical distance from the press, one percent per pixel, and
    // moving up zooms in. A distance of 4 does not yet start the gesture.
    Move(control, Qt::RightButton, {50, 56}); // four pixels: not yet a gesture
    EXPECT_EQ(control.Zoom(), 100);
    Move(control, Qt::RightButton, {50, 54});
    // A distance of 6 upwards gives 106. Zooming is raised before the MouseMove of each step that
    // changed the zoom.
    EXPECT_EQ(control.Zoom(), 106);
    Move(control, Qt::RightButton, {50, 64});
    // Once started, the gesture goes on below the threshold: 4 pixels down gives 96.
    EXPECT_EQ(control.Zoom(), 96);
    Release(control, Qt::RightButton, {50, 64});
    EXPECT_EQ(recorder.events, QStringList({"MouseDown 2 0 50 60", "MouseMove 2 0 50 56", "Zooming",
                                            "MouseMove 2 0 50 54", "Zooming", "MouseMove 2 0 50 64",
                                            "MouseUp 2 0 50 64"}));
    EXPECT_TRUE(control.UpdateTimer().isActive());
    // Without VisualZoom nothing is drawn during the gesture. The release starts a 10 ms update
    // timer, which draws, raises Zooming and removes the display.
    EXPECT_EQ(control.UpdateTimer().interval(), 10);
    QSignalSpy zooming(&control, &OrvPicture::Zooming);
    ASSERT_TRUE(zooming.wait(1000));
    EXPECT_EQ(recorder.events.mid(7), QStringList({"Draw", "Zooming"}));
    EXPECT_FALSE(control.UpdateTimer().isActive());
    EXPECT_EQ(control.Frame(), control.Surface()); // the display is gone
}

TEST_F(PictureInput, GestureClampsToTheLimitsAndTheMinimumWins) {
    struct Case {
        int16_t start, min, max;
        double toY;
        int16_t expected;
    };
    // 995 moved up 20 is clamped to the maximum 1000. 5 moved down 20 is clamped to the minimum 1.
    // In the last case 100 moved up 30 exceeds the maximum 40, but the minimum 50 is applied last
    // and wins.
    for (const Case c :
         {Case{995, 1, 1000, 30, 1000}, Case{5, 1, 1000, 70, 1}, Case{100, 50, 40, 20, 50}}) {
        control.SetZoom(c.start);
        control.SetKeyboarZoomMin(c.min);
        control.SetKeyboardZoomMax(c.max);
        Press(control, Qt::RightButton, {50, 50});
        Move(control, Qt::RightButton, {50, c.toY});
        Release(control, Qt::RightButton, {50, c.toY});
        EXPECT_EQ(control.Zoom(), c.expected) << c.start;
    }
}

// With MouseZoom off the gesture leaves the zoom at 100 and raises no Zooming while it lasts. The
// update timer still raises one Zooming after the release.
TEST_F(PictureInput, GestureWithMouseZoomOffStillRaisesZoomingAfterTheRelease) {
    control.SetMouseZoom(false);
    QSignalSpy zooming(&control, &OrvPicture::Zooming);
    Press(control, Qt::RightButton, {50, 60});
    Move(control, Qt::RightButton, {50, 20});
    Release(control, Qt::RightButton, {50, 20});
    EXPECT_EQ(control.Zoom(), 100);
    EXPECT_EQ(zooming.count(), 0);
    ASSERT_TRUE(zooming.wait(1000));
    EXPECT_EQ(zooming.count(), 1);
}

TEST_F(PictureInput, VisualZoomRedrawsEachStepAndStartsNoUpdateTimer) {
    control.SetVisualZoom(true);
    InputRecorder recorder(control);
    Press(control, Qt::RightButton, {50, 60});
    Move(control, Qt::RightButton, {50, 50});
    // With VisualZoom each step draws and raises Zooming at once: 10 pixels up gives 110.
    EXPECT_EQ(control.Zoom(), 110);
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("Draw")));
    EXPECT_EQ(recorder.events.count(QStringLiteral("Zooming")), 1);
    Release(control, Qt::RightButton, {50, 50});
    EXPECT_FALSE(control.UpdateTimer().isActive());

    // Either display switch brings the timer back.
    control.SetZoomOSD(true);
    // With the zoom display on, even a press and release without a move starts the timer again.
    Press(control, Qt::RightButton, {50, 60});
    Release(control, Qt::RightButton, {50, 60});
    EXPECT_TRUE(control.UpdateTimer().isActive());
}

TEST_F(PictureInput, KeypadPlusAndMinusZoomUnlessKeyDownZeroesTheKey) {
    QSignalSpy zooming(&control, &OrvPicture::Zooming);
    control.SetZoom(995);
    QTest::keyClick(&control, Qt::Key_Plus, Qt::KeypadModifier);
    // Keypad plus from 995 is clamped to 1000, and keypad minus from 5 is clamped to 1.
    EXPECT_EQ(control.Zoom(), 1000);
    control.SetZoom(5);
    QTest::keyClick(&control, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(control.Zoom(), 1);
    QTest::keyClick(&control, Qt::Key_Plus); // the main keyboard's plus does not zoom
    EXPECT_EQ(control.Zoom(), 1);
    EXPECT_EQ(zooming.count(), 4);

    QList<int> seen;
    QObject::connect(&control, &OrvPicture::KeyDown, &control, [&seen](int16_t& key, int16_t&) {
        seen << key;
        key = 0;
    });
    // The handler zeroes the key, so the keypad plus is not acted on. The code it received is
    // recorded in seen.
    QTest::keyClick(&control, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(control.Zoom(), 1);
    EXPECT_EQ(seen, QList<int>({107}));

    control.SetKeyboardScale(false);
    // This disconnect removes every connection whose receiver is the control, including the
    // KeyDown lambda. The following key shows that SetKeyboardScale(false) alone stops the keypad
    // zoom.
    control.disconnect(&control);
    QTest::keyClick(&control, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(control.Zoom(), 1);
}

TEST_F(PictureInput, KeyEventsCarryCodesShiftAndCharacters) {
    QStringList events;
    QObject::connect(&control, &OrvPicture::KeyDown, &control, [&events](int16_t& k, int16_t& s) {
        events << QStringLiteral("KeyDown %1 %2").arg(k).arg(s);
    });
    QObject::connect(&control, &OrvPicture::KeyPress, &control,
                     [&events](int16_t& a) { events << QStringLiteral("KeyPress %1").arg(a); });
    QObject::connect(&control, &OrvPicture::KeyUp, &control, [&events](int16_t& k, int16_t& s) {
        events << QStringLiteral("KeyUp %1 %2").arg(k).arg(s);
    });
    QTest::keyClick(&control, Qt::Key_A);
    QTest::keyClick(&control, Qt::Key_Plus, Qt::KeypadModifier);
    // Each key raises KeyDown, KeyPress and KeyUp in that order. KeyDown and KeyUp carry a key
    // code and the shift state, while KeyPress carries the character. The keypad plus has a key
    // code that differs from its character.
    EXPECT_EQ(events, QStringList({"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0", "KeyDown 107 0",
                                   "KeyPress 43", "KeyUp 107 0"}));
}

TEST_F(PictureInput, OffsetDisplayCanBeCancelledOrGivenAnotherText) {
    control.SetShowOffsetOSD(true);
    QStringList texts;
    QString replacement;
    bool cancel = false;
    // The handler records the text first and only then replaces it or cancels, so texts holds
    // every original text, including cancelled ones.
    QObject::connect(&control, &OrvPicture::OSDDraw, &control, [&](QString& text, bool& c) {
        texts << text;
        if (!replacement.isNull()) {
            text = replacement;
        }
        c = cancel;
    });
    Press(control, Qt::LeftButton, {50, 50});

    cancel = true;
    Move(control, Qt::LeftButton, {40, 50});
    // Cancelling hides the display but leaves the drag itself in place, so the surface still
    // equals the frame.
    EXPECT_EQ(control.OffsetX(), -10); // the drag itself still happens
    EXPECT_EQ(control.Surface(), control.Frame());

    cancel = false;
    // An empty string is not null, so the handler applies it as a replacement, and an empty text
    // shows nothing.
    replacement = QStringLiteral("");
    Move(control, Qt::LeftButton, {30, 50});
    EXPECT_EQ(control.Surface(), control.Frame()); // the empty text shows nothing

    // A null replacement leaves the control's own text, which is then drawn.
    replacement = QString();
    Move(control, Qt::LeftButton, {20, 50});
    EXPECT_NE(control.Surface(), control.Frame());
    EXPECT_EQ(texts, QStringList({"X:-10 Y:0", "X:-20 Y:0", "X:-30 Y:0"}));
    Release(control, Qt::LeftButton, {20, 50});
}

TEST_F(PictureInput, OpaqueDisplayPaintsItsBoxInTheMiddleWithTheBackColour) {
    control.SetShowOffsetOSD(true);
    control.SetOSDTransparent(false);
    control.SetOSDBackColor(0x0000FF); // red
    // Foreground and background are the same red, and the shadow is off. The box's middle pixel is
    // therefore red whatever glyph lies under it.
    control.SetOSDForeColor(0x0000FF);
    control.SetOSDShaddow(false);
    Press(control, Qt::LeftButton, {50, 50});
    Move(control, Qt::LeftButton, {41, 50});
    EXPECT_EQ(control.Surface().pixel(50, 50), qRgb(255, 0, 0));
    Release(control, Qt::LeftButton, {41, 50});
    QSignalSpy draws(&control, &OrvPicture::Draw);
    // The release starts the update timer, whose Draw removes the display.
    ASSERT_TRUE(draws.wait(1000)); // the update timer removes the display
    EXPECT_EQ(control.Surface(), control.Frame());
}

TEST(OsdTexts, OffsetsAndZoom) {
    EXPECT_EQ(OrvPicture::OffsetText(-5, 12), QStringLiteral("X:-5 Y:12"));
    // Zoom is shown with one decimal place and a percent sign. The default display font is bold at
    // 14.25 points.
    EXPECT_EQ(OrvPicture::ZoomText(150), QStringLiteral("150.0%"));
    const QFont font = OrvPicture::DefaultOSDFont();
    EXPECT_TRUE(font.bold());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.25);
}

} // namespace
} // namespace orv
