// The slide-show delay, About and compression dialogs.

#include "viewer/dialogs/SlideDelay.h"
#include "viewer/dialogs/frmAbout.h"
#include "viewer/dialogs/frmImageQuality.h"
#include "viewer/dialogs/frmSlideTime.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// The cases show rounding applied to the list index, seconds minus one, with halves going to even.
// 1500 ms gives 0.5, which rounds to index 0 (1 s). 2500 ms gives 1.5, rounding to index 2 (3 s).
// 3500 ms gives 2.5, also index 2. Anything below the list maps to index 0, and anything above it
// to index 29.
TEST(SlideDelay, PreselectionRoundsHalvesToEvenAndStaysInTheList) {
    const struct {
        int32_t interval;
        int index;
    } cases[] = {
        {5000, 4}, {1000, 0}, {30000, 29}, {1500, 0},   {2500, 2},   {3500, 2},
        {2499, 1}, {0, 0},    {-4000, 0},  {31000, 29}, {65535, 29},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlideDelayIndex(c.interval), c.index) << c.interval;
    }
    // Index 0 is 1000 ms and index 29 is 30000 ms: one second per entry.
    EXPECT_EQ(SlideIntervalForIndex(0), 1000);
    EXPECT_EQ(SlideIntervalForIndex(29), 30000);
}

TEST(frmSlideTime, OkSetsTheChosenSecondsAndClosingChangesNothing) {
    frmSlideTime dialog(5000);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Slide Show Delay"));
    EXPECT_EQ(dialog.Label1()->text(), QStringLiteral("Seconds"));
    EXPECT_EQ(dialog.Command1()->text(), QStringLiteral("OK"));
    ASSERT_EQ(dialog.Combo1()->count(), 30);
    EXPECT_EQ(dialog.Combo1()->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(dialog.Combo1()->itemText(29), QStringLiteral("30"));
    EXPECT_EQ(dialog.Combo1()->currentText(), QStringLiteral("5"));

    // Index 1 is 2 seconds, so OK gives 2000 ms and accepts the dialog.
    dialog.Combo1()->setCurrentIndex(1);
    dialog.Command1_Click();
    EXPECT_EQ(dialog.Result(), 2000);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // 45000 ms is beyond the list, so the last entry, 30, is preselected.
    frmSlideTime closed(45000);
    EXPECT_EQ(closed.Combo1()->currentText(), QStringLiteral("30"));
    // Closing without OK leaves Result empty; callers keep their old delay.
    closed.reject();
    EXPECT_EQ(closed.Result(), std::nullopt);
}

TEST(frmAbout, NameVersionAndTheControlsAboutBox) {
    int controlAbouts = 0;
    frmAbout dialog(QStringLiteral("Orv View"), QStringLiteral("1.0.94"),
                    [&controlAbouts] { ++controlAbouts; });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About OrvView"));
    EXPECT_EQ(dialog.Label1()->text(), QStringLiteral("Orv View V1.0.94"));
    EXPECT_FALSE(dialog.Label2()->text().isEmpty());
    EXPECT_EQ(dialog.Command1()->text(), QStringLiteral("About OrvPictureBox Control..."));
    EXPECT_EQ(dialog.Command2()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(dialog.Command2()->isDefault());

    // Command1 only calls the callback given to the constructor; the dialog stays open and
    // unaccepted.
    dialog.Command1()->click();
    EXPECT_EQ(controlAbouts, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.Command2()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(frmAbout, VersionIsMajorMinorRevision) {
    EXPECT_EQ(frmAbout::VersionText(QStringLiteral("1.0.94")), QStringLiteral("1.0.94"));
    // A missing revision is filled with 0, and a fourth part is dropped.
    EXPECT_EQ(frmAbout::VersionText(QStringLiteral("2.1")), QStringLiteral("2.1.0"));
    EXPECT_EQ(frmAbout::VersionText(QStringLiteral("1.0.94.7")), QStringLiteral("1.0.94"));
    EXPECT_EQ(frmAbout::ProgramVersion().split(QLatin1Char('.')).size(), 3);
}

TEST(frmImageQuality, StartsAt85AndOnlyOkGivesAQuality) {
    frmImageQuality dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compression options"));
    EXPECT_EQ(dialog.HScroll1()->minimum(), 1);
    EXPECT_EQ(dialog.HScroll1()->maximum(), 100);
    EXPECT_EQ(dialog.HScroll1()->value(), 85);
    EXPECT_EQ(dialog.Label4()->text(), QStringLiteral("85"));
    // SaveQuality stays -1 until OK (Command2) is clicked; moving the slider only updates the
    // label.
    EXPECT_EQ(dialog.SaveQuality(), -1);
    dialog.HScroll1()->setValue(60);
    EXPECT_EQ(dialog.Label4()->text(), QStringLiteral("60"));
    EXPECT_EQ(dialog.SaveQuality(), -1);
    dialog.Command2()->click();
    EXPECT_EQ(dialog.SaveQuality(), 60);

    frmImageQuality cancelled;
    cancelled.HScroll1()->setValue(10);
    // Command1 cancels: the dialog is rejected and the moved slider gives no quality.
    cancelled.Command1()->click();
    EXPECT_EQ(cancelled.SaveQuality(), -1);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

} // namespace
} // namespace orv::viewer
