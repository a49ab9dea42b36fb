// The progress strip: its text, the bar length and what the strip shows.

#include "viewer/widgets/ProgressStrip.h"
#include "viewer/widgets/ProgressText.h"

#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

TEST(ProgressText, PercentWithTwoIntegerDigitsAndTwoDecimals) {
    const struct {
        int32_t value, max;
        const char* text;
    } cases[] = {
        {300, 600, "Blur 50.00%"}, {453, 1000, "Blur 45.30%"}, {5, 100, "Blur 05.00%"},
        {0, 600, "Blur 00.00%"},   {600, 600, "Blur 100.00%"}, {1, 3, "Blur 33.33%"},
        {1, 8, "Blur 12.50%"},     {1, 1600, "Blur 00.06%"}, // 0.0625 -> halves to even
        {0, 0, "Blur 100.00%"},                              // a pass without steps
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressText(QStringLiteral("Blur"), c.value, c.max), QString::fromLatin1(c.text))
            << c.value << " / " << c.max;
    }
}

// The bar length is the strip width scaled by value / max and clamped to 0 .. width: 900 of 600
// gives 200, -5 gives 0, and max 0 gives a full bar, matching the 100% text.
TEST(ProgressText, BarLengthStaysInsideTheStrip) {
    EXPECT_EQ(ProgressBarWidth(200, 300, 600), 100);
    EXPECT_EQ(ProgressBarWidth(200, 0, 600), 0);
    EXPECT_EQ(ProgressBarWidth(200, 900, 600), 200);
    EXPECT_EQ(ProgressBarWidth(200, -5, 600), 0);
    EXPECT_EQ(ProgressBarWidth(200, 0, 0), 200);
}

TEST(ProgressStrip, ShowsHalfABarForMax600Value300) {
    ProgressStrip strip;
    strip.resize(200, 40);
    strip.ProcessInit(600, QStringLiteral("Blur"));
    EXPECT_FALSE(strip.isHidden());
    // ProcessInit shows the strip, with no text until the first Process.
    EXPECT_EQ(strip.Text(), QString());
    strip.Process(300, QStringLiteral("Blur"));
    EXPECT_EQ(strip.Text(), QStringLiteral("Blur 50.00%"));

    // Merge-pen-not over the background: pen | ~background.
    const QImage image = strip.Render();
    const QColor background = strip.palette().color(QPalette::Window);
    // The ~ also flips the alpha bits, so the OR with 0xFF000000 keeps the expected pixel opaque.
    const QRgb expected =
        strip.palette().color(QPalette::Highlight).rgb() | ~background.rgb() | 0xFF000000u;
    EXPECT_EQ(image.pixel(0, 0), expected);
    // 300 of 600 covers pixels 0 to 99 of 200, and from 100 onward the background shows.
    EXPECT_EQ(image.pixel(99, 0), expected);
    EXPECT_EQ(image.pixel(100, 0), background.rgb());
    EXPECT_EQ(image.pixel(199, 0), background.rgb());

    strip.ProcessComplete(QStringLiteral("Blur"));
    // ProcessComplete hides the strip and clears its text.
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(strip.Text(), QString());
}

TEST(ProgressStrip, TheBarStaysVisibleOnALightWindowColour) {
    ProgressStrip strip;
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    strip.setPalette(palette);
    strip.resize(100, 20);
    strip.ProcessInit(10, QString());
    // A value equal to max covers the whole strip; ~0xF0F0F0 is 0x0F0F0F, ORed byte by byte: 0x30
    // | 0x0F = 0x3F, 0x8C | 0x0F = 0x8F, 0xC6 | 0x0F = 0xCF.
    strip.Process(10, QString());
    // 0x308CC6 | ~0xF0F0F0: the highlight with the dark inverted background merged in.
    EXPECT_EQ(strip.Render().pixel(0, 0), qRgb(0x3F, 0x8F, 0xCF));
}

TEST(ProgressStrip, SettersDriveTheText) {
    ProgressStrip strip;
    strip.SetText(QStringLiteral("Emboss"));
    strip.SetMax(1000);
    strip.SetValue(453);
    // The setters alone build the text, without ProcessInit.
    EXPECT_EQ(strip.Text(), QStringLiteral("Emboss 45.30%"));
}

} // namespace
} // namespace orv::viewer
