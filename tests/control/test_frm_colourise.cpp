// The hue picker: the strip's colours, the picking rules, and OK/Cancel.

#include "picturebox/control/frmColourise.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(frmColourise, PickingRules) {
    struct PickCase {
        double x;
        double y;
        std::optional<float> hue;
    };
    // A strip of 241 x 32 pixels.
    const std::vector<PickCase> cases = {
        {60.0, 10.0, 0.5f},  // orange
        {40.0, 10.0, 0.0f},  // red
        {60.9, 10.0, 0.5f},  // the whole column under the pointer
        {1.0, 1.0, -0.975f}, // the first pickable column
        {240.5, 31.5, 5.0f}, // the last column, magenta
        {0.0, 10.0, {}},     // column 0 is not pickable: X must be greater than 0
        {241.0, 10.0, {}},   // the right edge
        {60.0, 0.0, {}},     // the top edge
        {60.0, 32.0, {}},    // the bottom edge
        {-5.0, 10.0, {}},    // outside
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(PickHue(c.x, c.y, kHueStripColumns, 32), c.hue);
    }
    // A strip wider than 241 columns still maps to hues above 5.
    EXPECT_EQ(PickHue(280.0, 10.0, 300, 32), 6.0f);
}

TEST(frmColourise, StripRunsFromMagentaThroughRedToMagenta) {
    const QColor magenta(255, 0, 255);
    EXPECT_EQ(HueColour(HueOfColumn(0)), magenta);
    EXPECT_EQ(HueColour(HueOfColumn(40)), QColor(255, 0, 0));
    EXPECT_EQ(HueColour(HueOfColumn(120)), QColor(0, 255, 0));
    EXPECT_EQ(HueColour(HueOfColumn(200)), QColor(0, 0, 255));
    EXPECT_EQ(HueColour(HueOfColumn(240)), magenta);

    frmColourise dialog;
    const auto* strip = dialog.findChild<QLabel*>(QStringLiteral("picHue"));
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(strip->width(), kHueStripColumns);
    const QImage shown = strip->pixmap().toImage();
    for (int column : {0, 40, 60, 120, 240}) {
        EXPECT_EQ(QColor(shown.pixel(column, 5)), HueColour(HueOfColumn(column))) << column;
    }
}

QColor SelectedColour(const frmColourise& dialog) {
    return dialog.findChild<QFrame*>(QStringLiteral("picSelected"))
        ->palette()
        .color(QPalette::Window);
}

TEST(frmColourise, OkWithoutAPickGivesRed) {
    frmColourise dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Hue:"));
    EXPECT_TRUE(dialog.Cancelled());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_EQ(dialog.Hue(), 0.0f);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(frmColourise, MouseOnTheStripPicksAndCancelKeepsCancelled) {
    frmColourise dialog;
    dialog.show();
    auto* strip = dialog.findChild<QLabel*>(QStringLiteral("picHue"));
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(dialog.Hue(), 0.5f);
    EXPECT_EQ(SelectedColour(dialog), HueColour(0.5f));

    // Any button picks on a press.
    QTest::mousePress(strip, Qt::RightButton, {}, QPoint(120, 10));
    QTest::mouseRelease(strip, Qt::RightButton, {}, QPoint(120, 10));
    EXPECT_EQ(dialog.Hue(), 2.0f);

    // A press outside the strip's inside changes nothing.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_EQ(dialog.Hue(), 2.0f);
    EXPECT_EQ(SelectedColour(dialog), QColor(0, 255, 0));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(frmColourise, DraggingPicksOnlyWithTheLeftButtonHeld) {
    frmColourise dialog;
    dialog.show();
    auto* strip = dialog.findChild<QLabel*>(QStringLiteral("picHue"));
    const auto move = [strip](QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    move(QPoint(80, 10), Qt::NoButton);
    EXPECT_EQ(dialog.Hue(), 0.0f);
    move(QPoint(80, 10), Qt::RightButton);
    EXPECT_EQ(dialog.Hue(), 0.0f);
    move(QPoint(80, 10), Qt::LeftButton);
    EXPECT_EQ(dialog.Hue(), 1.0f);
}

} // namespace
} // namespace orv
