// The resize dialog: its arithmetic, presets and checks, and the dialog driven in-process with
// the scripted dialog service answering its messages.

#include "common/testing/ScriptedDialogService.h"
#include "viewer/dialogs/ResizeArithmetic.h"
#include "viewer/dialogs/frmResize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

using Verdict = ResizeArithmetic::Verdict;

// For 800 x 600 the other side is width * 600 / 800. Text that is not a number gives 0. Spaces
// around the number are accepted. Negative input keeps its sign: -8 gives -6.
TEST(ResizeArithmetic, AspectLockGivesTheOtherSide) {
    const ResizeArithmetic arithmetic(800, 600);
    const struct {
        const char* text;
        std::optional<int32_t> height;
    } cases[] = {
        {"400", 300},
        {"a", 0},
        {"", 0},
        {" 1600 ", 1200},
        {"-8", -6},
        {"12.5", 9},                  // 12.5 -> 12 (halves to even) -> 9
        {"2000000000", std::nullopt}, // the 32-bit product overflows: the box keeps its text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arithmetic.HeightForWidth(QString::fromLatin1(c.text)), c.height) << c.text;
    }
    EXPECT_EQ(arithmetic.WidthForHeight(QStringLiteral("300")), 400);

    const ResizeArithmetic halves(4, 2);
    // 1 * 2 / 4 = 0.5 rounds to 0 and 3 * 2 / 4 = 1.5 rounds to 2: halves go to even.
    EXPECT_EQ(halves.HeightForWidth(QStringLiteral("1")), 0); // 0.5
    EXPECT_EQ(halves.HeightForWidth(QStringLiteral("3")), 2); // 1.5
    // A zero source width gives no value instead of dividing by zero.
    EXPECT_EQ(ResizeArithmetic(0, 600).HeightForWidth(QStringLiteral("400")), std::nullopt);
}

TEST(ResizeArithmetic, PresetsIncludeHalfDoubleAndDesktop) {
    // Thirteen entries: ten fixed sizes, then half, double and the desktop size passed in. Half of
    // 801 x 603 is 400.5 x 301.5, which rounds to even as 400 x 302. Double is 1602 x 1206.
    const std::vector<ResizePreset> presets = ResizeArithmetic(801, 603).Presets(QSize(1920, 1080));
    ASSERT_EQ(presets.size(), 13u);
    EXPECT_EQ(presets[0].Caption, QStringLiteral("352 x 240 (Video CD [NTSC])"));
    EXPECT_EQ(presets[3].Caption, QStringLiteral("720 x 576 (Video CD [PAL])"));
    EXPECT_EQ(presets[9].Caption, QStringLiteral("1600 x 1200 (Normal)"));
    EXPECT_EQ(presets[10].Caption, QStringLiteral("400 x 302 (Half Size)")); // 400.5, 301.5
    EXPECT_EQ(presets[11].Caption, QStringLiteral("1602 x 1206 (Double Size)"));
    EXPECT_EQ(presets[12].Caption, QStringLiteral("1920 x 1080 (Desktop Size)"));
    EXPECT_EQ(presets[12].Width, 1920);
    EXPECT_EQ(presets[12].Height, 1080);
}

// With a preset chosen, the typed texts are ignored. The limit of 3000 per side is inclusive, so
// 3000 passes and 3001 fails. An oversized side is reported before a zero. Unparsable text gives
// no numbers back. A number beyond 32 bits counts as too large, with no width returned.
TEST(ResizeArithmetic, OkCheck) {
    const ResizePreset desktop{1920, 1080, {}};
    const ResizePreset tooLarge{3200, 2000, {}};
    const struct {
        bool usePreset;
        const ResizePreset* preset;
        const char *width, *height;
        Verdict verdict;
        std::optional<int32_t> w, h;
    } cases[] = {
        {true, &desktop, "abc", "", Verdict::Ok, 1920, 1080}, // the texts do not matter
        {true, &tooLarge, "10", "10", Verdict::TooLarge, 3200, 2000},
        {false, &desktop, "400", "300", Verdict::Ok, 400, 300},
        {false, &desktop, "3000", "1", Verdict::Ok, 3000, 1},
        {false, &desktop, "0", "300", Verdict::Zero, 0, 300},
        {false, &desktop, "3001", "5", Verdict::TooLarge, 3001, 5},
        {false, &desktop, "5000", "0", Verdict::TooLarge, 5000, 0}, // too large is told first
        {false, &desktop, "a", "300", Verdict::InvalidParameters, std::nullopt, std::nullopt},
        {false, &desktop, "400", "", Verdict::InvalidParameters, std::nullopt, std::nullopt},
        {false, &desktop, "1e12", "5", Verdict::TooLarge, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        const auto outcome = ResizeArithmetic::Check(
            c.usePreset, *c.preset, QString::fromLatin1(c.width), QString::fromLatin1(c.height));
        EXPECT_EQ(outcome.verdict, c.verdict) << c.width << " x " << c.height;
        EXPECT_EQ(outcome.Width, c.w) << c.width << " x " << c.height;
        EXPECT_EQ(outcome.Height, c.h) << c.width << " x " << c.height;
    }
    // Each verdict maps to the text the dialog shows in its exclamation message.
    EXPECT_EQ(ResizeArithmetic::Message(Verdict::InvalidParameters),
              QStringLiteral("Invalid parameters!"));
    EXPECT_EQ(ResizeArithmetic::Message(Verdict::TooLarge),
              QStringLiteral("Image size cannot exceed 3000 x 3000 pixels"));
    EXPECT_EQ(ResizeArithmetic::Message(Verdict::Zero), QStringLiteral("Image size cannot be 0"));
}

class ResizeDialog : public ::testing::Test {
protected:
    // The dialog opens at 800 x 600. The last two numbers of sizes, 400 x 300, are what Same as
    // Zoom fills in.
    ResizeDialog() {
        values.ZW = 800;
        values.ZH = 600;
        sizes = {800, 600, 400, 300};
    }
    ResizeDialogValues values;
    ResizePictureSizes sizes;
    ScriptedDialogService dialogs;
};

TEST_F(ResizeDialog, TypingUnderTheAspectLockSetsTheOtherBox) {
    // The aspect lock (Check1) starts checked, so typing in one box sets the other.
    frmResize dialog(values, sizes, QSize(1280, 1024));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resize Image"));
    EXPECT_TRUE(dialog.Check1()->isChecked());
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("600"));

    dialog.Text1(0)->setText(QStringLiteral("400"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("300"));
    // Text that is not a number sets the other box to 0, as the arithmetic gives.
    dialog.Text1(0)->setText(QStringLiteral("a"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("0"));
    // Typing the height works the other way: 150 * 800 / 600 = 200.
    dialog.Text1(1)->setText(QStringLiteral("150"));
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("200"));

    // Without the lock the boxes are independent; clearing it puts back the opening numbers.
    dialog.Check1()->setChecked(false);
    // Clearing the lock restores the opening 800 x 600, not the last typed numbers.
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("600"));
    dialog.Text1(0)->setText(QStringLiteral("123"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("600"));
}

TEST_F(ResizeDialog, SameAsZoomFillsTheShownSizeAndGivesTheNumbersBack) {
    frmResize dialog(values, sizes, QSize(1280, 1024));
    dialog.Text1(0)->setText(QStringLiteral("200")); // height follows: 150
    // Same as Zoom (Check2) fills in the shown 400 x 300 and disables the boxes and the lock.
    // Clearing it brings back the typed 200 x 150 and enables them again.
    dialog.Check2()->setChecked(true);
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("400"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("300"));
    EXPECT_FALSE(dialog.Text1(0)->isEnabled());
    EXPECT_FALSE(dialog.Check1()->isEnabled());
    dialog.Check2()->setChecked(false);
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("200"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("150"));
    EXPECT_TRUE(dialog.Text1(1)->isEnabled());
    EXPECT_TRUE(dialog.Check1()->isEnabled());
}

TEST_F(ResizeDialog, OpeningWithSameAsZoomShowsTheShownSize) {
    // With the choice saved from last time, the dialog opens already showing the shown size.
    values.ResizeSameAsZoom = true;
    frmResize dialog(values, sizes, QSize(1280, 1024));
    EXPECT_EQ(dialog.Text1(0)->text(), QStringLiteral("400"));
    EXPECT_EQ(dialog.Text1(1)->text(), QStringLiteral("300"));
    // Command2_Click is OK: it confirms, and the values carry the shown size and the choice.
    dialog.Command2_Click();
    EXPECT_TRUE(dialog.ResizeConfirmed());
    EXPECT_EQ(dialog.Values().ZW, 400);
    EXPECT_EQ(dialog.Values().ZH, 300);
    EXPECT_TRUE(dialog.Values().ResizeSameAsZoom);
}

TEST_F(ResizeDialog, PresetTwelveUsesTheDesktopWhateverTheTexts) {
    frmResize dialog(values, sizes, QSize(1366, 768));
    // Using a preset (Check3) enables the list and disables the boxes and the lock.
    dialog.Check3()->setChecked(true);
    EXPECT_FALSE(dialog.Text1(0)->isEnabled());
    EXPECT_FALSE(dialog.Check1()->isEnabled());
    EXPECT_TRUE(dialog.Combo1()->isEnabled());
    // Entry 12 is the desktop size passed in, 1366 x 768. The unparsable text typed next is
    // ignored, so no message is raised.
    dialog.Combo1()->setCurrentIndex(12);
    dialog.Text1(0)->setText(QStringLiteral("x"));
    dialog.Command2_Click();
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_TRUE(dialog.ResizeConfirmed());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().ZW, 1366);
    EXPECT_EQ(dialog.Values().ZH, 768);
    EXPECT_TRUE(dialog.Values().UsePre);
    EXPECT_EQ(dialog.Values().PreIndex, 12);

    // The next opening restores the choices.
    frmResize again(dialog.Values(), sizes, QSize(1366, 768));
    EXPECT_TRUE(again.Check3()->isChecked());
    EXPECT_EQ(again.Combo1()->currentIndex(), 12);
    EXPECT_FALSE(again.Combo1()->itemText(12).isEmpty());
}

TEST_F(ResizeDialog, RefusedSizesKeepTheDialogOpen) {
    const struct {
        const char *width, *height;
        const char* message;
    } cases[] = {
        {"0", "300", "Image size cannot be 0"},
        {"3001", "10", "Image size cannot exceed 3000 x 3000 pixels"},
        {"12a", "300", "Invalid parameters!"},
    };
    for (const auto& c : cases) {
        // With the lock off the height box keeps its own text, so each case tests exactly the pair
        // it types.
        values.KeepAspect = false;
        frmResize dialog(values, sizes, QSize(1280, 1024));
        dialog.Text1(0)->setText(QString::fromLatin1(c.width));
        dialog.Text1(1)->setText(QString::fromLatin1(c.height));
        // Cleared after typing, so each case counts only the message its own OK raises.
        dialogs.ClearCalls();
        dialog.Command2_Click();
        ASSERT_EQ(dialogs.Calls().size(), 1) << c.width;
        EXPECT_EQ(dialogs.Calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs.Calls()[0].style, kMbExclamation);
        EXPECT_FALSE(dialog.ResizeConfirmed());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

// Command1_Click cancels: Values keep the opening 800 and KeepAspect false even though 640 was
// typed.
TEST_F(ResizeDialog, CancelConfirmsNothing) {
    values.KeepAspect = false;
    frmResize dialog(values, sizes, QSize(1280, 1024));
    dialog.Text1(0)->setText(QStringLiteral("640"));
    dialog.Command1_Click();
    EXPECT_FALSE(dialog.ResizeConfirmed());
    EXPECT_EQ(dialog.Values().ZW, 800);
    EXPECT_FALSE(dialog.Values().KeepAspect);
}

} // namespace
} // namespace orv::viewer
