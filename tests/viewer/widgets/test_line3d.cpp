// The 3-D line: orientation and thickness from the proportions, the two lines, persistence.

#include "common/PropertyBag.h"
#include "viewer/widgets/line3d.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// The layout is horizontal only when the width exceeds the height, so 31 x 30 is horizontal and
// 300 x 300 is not; the thickness is forced to 30, and both lines run the full length, the second
// 15 in from the first.
TEST(Line3dLayout, OrientationAndThicknessFollowTheProportions) {
    const struct {
        int32_t width, height;
        bool horizontal;
        int32_t newWidth, newHeight;
        LineSegment first, second;
    } cases[] = {
        {1485, 30, true, 1485, 30, {0, 0, 1485, 0}, {0, 15, 1485, 15}},
        {9195, 500, true, 9195, 30, {0, 0, 9195, 0}, {0, 15, 9195, 15}},
        {300, 300, false, 30, 300, {0, 0, 0, 300}, {15, 0, 15, 300}}, // square: vertical
        {30, 2400, false, 30, 2400, {0, 0, 0, 2400}, {15, 0, 15, 2400}},
        {31, 30, true, 31, 30, {0, 0, 31, 0}, {0, 15, 31, 15}},
    };
    for (const auto& c : cases) {
        const Line3dLayout layout = LayoutLine3d(c.width, c.height);
        EXPECT_EQ(layout.Horizontal, c.horizontal) << c.width << " x " << c.height;
        EXPECT_EQ(layout.Width, c.newWidth) << c.width << " x " << c.height;
        EXPECT_EQ(layout.Height, c.newHeight) << c.width << " x " << c.height;
        EXPECT_EQ(layout.Lines[0], c.first) << c.width << " x " << c.height;
        EXPECT_EQ(layout.Lines[1], c.second) << c.width << " x " << c.height;
        // A second pass over the forced size gives the same layout.
        const Line3dLayout again = LayoutLine3d(layout.Width, layout.Height);
        EXPECT_EQ(again.Horizontal, layout.Horizontal);
        EXPECT_EQ(again.Width, layout.Width);
        EXPECT_EQ(again.Height, layout.Height);
    }
}

TEST(line3d, DrawsGreyOverWhiteAcrossTheWidth) {
    line3d line;
    line.show(); // a shown control gets its resize events at once
    line.resize(99, 33);
    // The forced thickness shows as 2 pixels, so 99 x 33 becomes 99 x 2.
    EXPECT_EQ(line.size(), QSize(99, 2));
    EXPECT_TRUE(line.Layout().Horizontal);
    const QImage image = line.grab().toImage();
    ASSERT_EQ(image.size(), QSize(99, 2));
    for (int x : {0, 50, 98}) {
        // Row 0 is the first line in grey, and row 1 is the second line in white.
        EXPECT_EQ(image.pixelColor(x, 0), QColor(0x80, 0x80, 0x80)) << x;
        EXPECT_EQ(image.pixelColor(x, 1), QColor(0xFF, 0xFF, 0xFF)) << x;
    }

    line.resize(40, 40);
    // A square is laid out vertical.
    EXPECT_EQ(line.size(), QSize(2, 40));
    EXPECT_FALSE(line.Layout().Horizontal);
    line.SetColor2(0x0000FF); // red, applied at once without a layout pass
    const QImage vertical = line.grab().toImage();
    EXPECT_EQ(vertical.pixelColor(0, 20), QColor(0x80, 0x80, 0x80));
    // Colours hold red in the lowest byte, so 0x0000FF is drawn as pure red on the second line,
    // while the first line keeps Color1.
    EXPECT_EQ(vertical.pixelColor(1, 20), QColor(0xFF, 0, 0));
}

TEST(line3d, EnabledOnlyPersistsAndMouseEventsPassOn) {
    line3d line;
    line.resize(60, 5);
    int ups = 0;
    QObject::connect(&line, &line3d::MouseUp, [&ups](int16_t& button, int16_t&, float&, float&) {
        EXPECT_EQ(button, 1);
        ++ups;
    });
    // Disabling the line stops neither the mouse events nor the drawing of the lines.
    line.SetEnabled(false);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 1), QPointF(3, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&line, &release);
    // The left button arrives as button 1 in MouseUp.
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(line.LinesVisible());
}

TEST(line3d, PropertiesRoundTripThroughTheBag) {
    const QStringList keys = {"Enabled", "Color1", "Color2", "BackColor"};
    line3d fresh;
    PropertyBag defaults;
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Values().isEmpty());
    // All four keys are written in this order, even when every value is at its default and nothing
    // is stored.
    EXPECT_EQ(defaults.WriteLog(), keys);

    PropertyBag bag(QVariantMap{{"Enabled", true},
                                {"Color1", QVariant::fromValue(0x112233u)},
                                {"Color2", QVariant::fromValue(0x445566u)},
                                {"BackColor", QVariant::fromValue(0x778899u)}});
    line3d loaded;
    // A width of 20 under a height of 300 gives a vertical line once the layout pass runs.
    loaded.resize(20, 300);
    loaded.ReadProperties(bag);
    // Reading asks for the same four keys in the same order.
    EXPECT_EQ(bag.ReadLog(), keys);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_EQ(loaded.Color1(), 0x112233u);
    EXPECT_EQ(loaded.Color2(), 0x445566u);
    EXPECT_EQ(loaded.BackColor(), 0x778899u);
    EXPECT_EQ(loaded.size(), QSize(2, 300)); // the layout pass ran after reading

    PropertyBag written;
    loaded.WriteProperties(written);
    // Writing back what was read gives the same values.
    EXPECT_EQ(written.Values(), bag.Values());
}

} // namespace
} // namespace orv::viewer
