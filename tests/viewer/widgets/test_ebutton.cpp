// The image button: the flash sequence, the blink types around the release event, the double
// click, hover and press, the caption and persistence.

#include "common/PropertyBag.h"
#include "viewer/widgets/BlinkCycle.h"
#include "viewer/widgets/Ebutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace orv::viewer {
namespace {

// A solid image; later checks compare cacheKey values against these images to tell which picture
// the button shows.
QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Delivers the event straight to the widget. For a release or a move, no buttons are reported as
// held, as in a real release; for a press, the pressed button is held.
void SendMouse(QWidget& widget, QEvent::Type type, QPointF pos,
               Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Counts MouseDown and MouseUp and records every StageChanged value in order.
struct EventLog {
    int downs = 0;
    int ups = 0;
    std::vector<bool> stages;
};

// The signals pass their arguments by non-const reference, so the lambdas take references and
// ignore them.
void Record(Ebutton& button, EventLog& log) {
    QObject::connect(&button, &Ebutton::MouseDown,
                     [&log](int16_t&, int16_t&, float&, float&) { ++log.downs; });
    QObject::connect(&button, &Ebutton::MouseUp,
                     [&log](int16_t&, int16_t&, float&, float&) { ++log.ups; });
    QObject::connect(&button, &Ebutton::StageChanged,
                     [&log](bool& stage) { log.stages.push_back(stage); });
}

// Tick(times) returns Show and Hide `times` times and then End; zero or a negative count ends at
// once. After End, Count and Phase are back at 0 and false, so the second round must give the same
// steps; the cap of 20 stops a sequence that never ends.
TEST(BlinkCycle, FlashesBlinkTimesThenEnds) {
    using S = BlinkCycle::Step;
    const struct {
        int16_t times;
        std::vector<S> steps;
    } cases[] = {
        {0, {S::End}},
        {1, {S::Show, S::Hide, S::End}},
        {3, {S::Show, S::Hide, S::Show, S::Hide, S::Show, S::Hide, S::End}},
        {-2, {S::End}},
    };
    for (const auto& c : cases) {
        BlinkCycle cycle;
        for (int round = 0; round < 2; ++round) { // a second blink starts afresh
            std::vector<S> steps;
            do {
                steps.push_back(cycle.Tick(c.times));
            } while (steps.back() != S::End && steps.size() < 20);
            EXPECT_EQ(steps, c.steps) << "BlinkTimes " << c.times;
            EXPECT_EQ(cycle.Count(), 0);
            EXPECT_FALSE(cycle.Phase());
        }
    }
}

// shownAtTick starts true, so the final check proves that the tick ran and found the blink picture
// not shown.
TEST(Ebutton, BlinkTimesZeroEndsOnTheFirstTickWithoutShowingThePicture) {
    Ebutton button;
    button.SetOutPicture(Filled(16, 16, Qt::blue));
    button.SetBlinkPicture(Filled(16, 16, Qt::red));
    button.SetBlinkEnabled(true);
    button.SetBlinkTimes(0);
    EventLog log;
    Record(button, log);

    bool shownAtTick = true;
    QObject::connect(&button.Timer1(), &QTimer::timeout,
                     [&] { shownAtTick = button.BlinkPictureShown(); });
    QSignalSpy ticks(&button.Timer1(), &QTimer::timeout);
    button.FakeMouseUp();
    EXPECT_EQ(log.ups, 1);
    // A blink count of zero still starts Timer1 on release; the first tick then stops it.
    EXPECT_TRUE(button.Timer1().isActive());
    ASSERT_TRUE(ticks.wait(1000));
    EXPECT_FALSE(button.Timer1().isActive());
    EXPECT_FALSE(button.BlinkPictureShown());
    EXPECT_FALSE(shownAtTick);
}

// Type 0 raises MouseUp while the timer runs, and type 1 before it starts; type 2 raises it only
// after the whole flash, at least five ticks, with the timer already stopped; type 7 does not
// blink at all.
TEST(Ebutton, BlinkTypeDecidesWhenTheReleaseEventComes) {
    const struct {
        int32_t type;
        bool activeAtEvent;
        bool activeAfter;
        int ticksBeforeEvent; // at least
    } cases[] = {
        {0, true, true, 0},
        {1, false, true, 0},
        {2, false, false, 5}, // 2 flashes: on, off, on, off, end
        {7, false, false, 0}, // no blink
    };
    for (const auto& c : cases) {
        Ebutton button;
        button.SetOutPicture(Filled(8, 8, Qt::blue));
        button.SetBlinkPicture(Filled(8, 8, Qt::red));
        button.SetBlinkEnabled(true);
        button.SetBlinkTimes(2);
        // A 1 ms delay keeps the full sequence of type 2 short while MouseUp waits for it.
        button.SetBlinkDelay(1);
        button.SetBlinkType(c.type);
        QSignalSpy ticks(&button.Timer1(), &QTimer::timeout);
        bool activeAtEvent = false;
        int ticksAtEvent = -1;
        QObject::connect(&button, &Ebutton::MouseUp, [&](int16_t&, int16_t&, float&, float&) {
            activeAtEvent = button.Timer1().isActive();
            ticksAtEvent = static_cast<int>(ticks.count());
        });
        button.FakeMouseUp();
        EXPECT_EQ(activeAtEvent, c.activeAtEvent) << "BlinkType " << c.type;
        EXPECT_EQ(button.Timer1().isActive(), c.activeAfter) << "BlinkType " << c.type;
        EXPECT_GE(ticksAtEvent, c.ticksBeforeEvent) << "BlinkType " << c.type;
        button.Timer1().stop();
    }
}

// A release blinks only when blinking is enabled and a blink picture is set, while Blink starts
// Timer1 without these conditions.
TEST(Ebutton, BlinkNeedsEnabledAndABlinkPictureOnRelease) {
    Ebutton button;
    button.SetBlinkEnabled(true);
    button.FakeMouseUp(); // no blink picture
    EXPECT_FALSE(button.Timer1().isActive());
    button.Blink(); // the method blinks regardless
    EXPECT_TRUE(button.Timer1().isActive());
}

TEST(Ebutton, DoubleClickRaisesTwoDownsAndTwoUps) {
    Ebutton button;
    button.SetOutPicture(Filled(20, 20, Qt::blue));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EventLog log;
    Record(button, log);

    // Press, release, press, release through the window, as the platform delivers them: the
    // toolkit turns the second press into a double click.
    QTest::mouseDClick(button.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log.downs, 2);
    EXPECT_EQ(log.ups, 2);
}

TEST(Ebutton, HoverShowsTheOverPictureUntilPressedOrLeft) {
    Ebutton button;
    const QImage out = Filled(20, 20, Qt::blue);
    const QImage over = Filled(20, 20, Qt::green);
    button.SetOutPicture(out);
    button.SetTextOverColor(0x00FF00);
    EventLog log;
    Record(button, log);

    // Without a hover picture nothing changes inside; leaving still reports the stage.
    SendMouse(button, QEvent::MouseMove, {5, 5});
    EXPECT_TRUE(log.stages.empty());
    SendMouse(button, QEvent::MouseMove, {25, 5});
    EXPECT_EQ(log.stages, std::vector<bool>{false});

    log.stages.clear();
    button.SetOverPicture(over);
    // On a 20 x 20 button, (20, 20) counts as inside, unlike QRect::contains.
    SendMouse(button, QEvent::MouseMove, {20, 20}); // the edges count as inside
    EXPECT_EQ(button.SurfacePicture().cacheKey(), over.cacheKey());
    EXPECT_EQ(button.CaptionColour(), 0x00FF00u);
    SendMouse(button, QEvent::MouseMove, {6, 6}); // already up: no second report
    EXPECT_EQ(log.stages, std::vector<bool>{true});

    // A press takes the hover picture away and keeps it away while held.
    SendMouse(button, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton);
    EXPECT_TRUE(button.Pressed());
    EXPECT_EQ(button.SurfacePicture().cacheKey(), out.cacheKey());
    SendMouse(button, QEvent::MouseMove, {7, 7});
    EXPECT_EQ(button.SurfacePicture().cacheKey(), out.cacheKey());

    // Dragging out clears the press; the release outside still raises MouseUp.
    SendMouse(button, QEvent::MouseMove, {-1, 7});
    EXPECT_FALSE(button.Pressed());
    EXPECT_EQ(log.stages, (std::vector<bool>{true, false}));
    SendMouse(button, QEvent::MouseButtonRelease, {-1, 7}, Qt::LeftButton);
    EXPECT_EQ(log.downs, 1);
    EXPECT_EQ(log.ups, 1);

    SendMouse(button, QEvent::MouseMove, {5, 5});
    // ReleaseButton puts the out picture back even after a move inside with a hover picture set.
    button.ReleaseButton();
    EXPECT_EQ(button.SurfacePicture().cacheKey(), out.cacheKey());
}

TEST(Ebutton, CaptionSizeAndDisabledState) {
    Ebutton button;
    button.SetOutPicture(Filled(40, 30, Qt::blue));
    // Without text, the button takes the size of its out picture.
    EXPECT_EQ(button.size(), QSize(40, 30));
    button.SetText(QStringLiteral("Next"));
    // 30 twips (two pixels) and one text line under the picture.
    EXPECT_EQ(button.size(), QSize(40, 30 + 2 + button.fontMetrics().height()));

    button.SetForeColor(0x112233);
    EXPECT_EQ(button.CaptionColour(), 0x112233u);
    button.SetDisabledPicture(Filled(40, 30, Qt::gray));
    button.SetEnabled(false);
    EXPECT_TRUE(button.DisabledPictureShown());
    // While disabled, the caption turns grey (0x808080) and the disabled picture shows; enabling
    // again brings back the fore colour.
    EXPECT_EQ(button.CaptionColour(), 0x808080u);
    button.SetEnabled(true);
    EXPECT_FALSE(button.DisabledPictureShown());
    EXPECT_EQ(button.CaptionColour(), 0x112233u);
}

TEST(Ebutton, PropertiesRoundTripThroughTheBag) {
    const QStringList keys = {"Enabled",     "BlinkDelay",   "BlinkTimes",   "BlinkEnabled",
                              "BlinkType",   "OutPicture",   "BlinkPicture", "DisabledPicture",
                              "OverPicture", "Text",         "Font",         "BackColor",
                              "ForeColor",   "TextOverColor"};
    PropertyBag defaults;
    Ebutton fresh;
    fresh.WriteProperties(defaults);
    // A fresh button stores no values, yet the write log holds all 14 keys in a fixed order, so
    // every key is still visited.
    EXPECT_TRUE(defaults.Values().isEmpty());
    EXPECT_EQ(defaults.WriteLog(), keys);

    Ebutton source;
    QFont font = source.font();
    font.setPointSize(font.pointSize() + 3);
    source.SetEnabled(false);
    source.SetBlinkDelay(120);
    source.SetBlinkTimes(5);
    source.SetBlinkEnabled(true);
    source.SetBlinkType(2);
    source.SetOutPicture(Filled(12, 10, Qt::blue));
    source.SetBlinkPicture(Filled(12, 10, Qt::red));
    source.SetDisabledPicture(Filled(12, 10, Qt::gray));
    source.SetOverPicture(Filled(12, 10, Qt::green));
    source.SetText(QStringLiteral("Play"));
    source.SetControlFont(font);
    source.SetBackColor(0x010203);
    source.SetForeColor(0x040506);
    source.SetTextOverColor(0x070809);
    PropertyBag bag;
    source.WriteProperties(bag);
    // With every property changed from its default, all 14 keys are stored.
    EXPECT_EQ(bag.Values().size(), keys.size());

    Ebutton target;
    target.ReadProperties(bag);
    // Reading visits the keys in the same order as writing.
    EXPECT_EQ(bag.ReadLog(), keys);
    EXPECT_FALSE(target.Enabled());
    // Reading Enabled as false also brings up the disabled picture, while the surface picture
    // stays the out picture.
    EXPECT_TRUE(target.DisabledPictureShown());
    EXPECT_EQ(target.BlinkTimes(), 5);
    EXPECT_TRUE(target.BlinkEnabled());
    EXPECT_EQ(target.BlinkType(), 2);
    EXPECT_EQ(target.OutPicture(), source.OutPicture());
    EXPECT_EQ(target.BlinkPicture(), source.BlinkPicture());
    EXPECT_EQ(target.DisabledPicture(), source.DisabledPicture());
    EXPECT_EQ(target.OverPicture(), source.OverPicture());
    EXPECT_EQ(target.SurfacePicture(), source.OutPicture());
    EXPECT_EQ(target.Text(), QStringLiteral("Play"));
    EXPECT_EQ(target.Font().pointSize(), font.pointSize());
    EXPECT_EQ(target.BackColor(), 0x010203u);
    EXPECT_EQ(target.ForeColor(), 0x040506u);
    EXPECT_EQ(target.TextOverColor(), 0x070809u);
    // Reading leaves the timer at 1 ms; reading the delay makes it the interval.
    EXPECT_EQ(target.Timer1().interval(), 1);
    // Calling the BlinkDelay getter is what sets the interval, so this expectation must come
    // before the interval check that follows it.
    EXPECT_EQ(target.BlinkDelay(), 120);
    EXPECT_EQ(target.Timer1().interval(), 120);
}

} // namespace
} // namespace orv::viewer
