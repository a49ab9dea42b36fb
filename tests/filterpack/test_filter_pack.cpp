// The filter pack: its effects and weights, the preview dialog, and the plug-in class's Show.

#include "filterpack/FilterEffects.h"
#include "filterpack/clsMain.h"
#include "filterpack/frmMain.h"
#include "filterpack/subComm.h"
#include "tests/support/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace orv::filterpack {
namespace {

// Every pixel is qRgb(grey, grey, grey), so a 3x3 kernel sees the same neighbourhood everywhere
// inside the one-pixel frame, and the result there is the kernel's sum times grey divided by the
// weight.
Picture Flat(int width, int height, int grey) {
    Picture picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(grey, grey, grey));
    return picture;
}

// A picture whose every pixel differs from its neighbours, so that a kernel's orientation shows.
Picture Pattern(int width, int height) {
    Picture picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is taken mod 256, so it stays within 0 to 255; at x = 1, y = 1, for
            // example, the pixel is (48, 58, 97).
            picture.setPixel(
                x, y,
                qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 90) % 256));
        }
    }
    return picture;
}

// A dialog over picture, as Show opens it.
std::unique_ptr<frmMain> OpenOn(const Picture& picture) {
    // Set before the dialog is built, because the opening test compares the preview with the
    // filtered picture without clicking anything first.
    subComm::PluginPicture = picture;
    return std::make_unique<frmMain>(nullptr);
}

TEST(FilterPackEffects, KernelsAndWeightsAreTheTablesOnes) {
    // Kernel rows y = -1, 0, +1 as the engine reads them, and the divisors.
    EXPECT_EQ(WeightOf(kEffects[0]), 2);  // 2 x 1.1 = 2.2
    EXPECT_EQ(WeightOf(kEffects[1]), -6); // -13 x 0.5 = -6.5, halves to even
    EXPECT_EQ(WeightOf(kEffects[2]), -7);
    EXPECT_EQ(WeightOf(kEffects[3]), 4);
    // KernelOf's result is indexed (x, y) from -1 to 1; plastic(1, 0) is the right-hand cell of
    // the middle row, -20 as in the rows written out in the opening test. The nine cells sum to 2.
    const FilterArray2D plastic = KernelOf(kEffects[0]);
    EXPECT_EQ(plastic(1, 0), -20);
    EXPECT_EQ(plastic(-1, 1), -3);
    EXPECT_EQ(plastic(-1, -1), 1);
    EXPECT_EQ(plastic(1, -1), 0);
    const char* captions[] = {"Plastic Rustic", "Glow Light", "White Mask", "Shake", "Rank"};
    // The captions are checked in table order, and the dialog's OptEffect indices follow that
    // order: OptEffect(1) yields Glow Light's 216.
    for (int i = 0; i < kEffectCount; ++i) {
        EXPECT_STREQ(kEffects[i].caption, captions[i]);
    }
}

TEST(FilterPackDialog, EachEffectOnFlatGreyHundred) {
    struct Case {
        int effect;
        int expected;
    };
    // Glow Light: (-13 x 100) \ -6 = 216; White Mask: (-36 x 100) \ -7 = 514, clamped to 255.
    const Case cases[] = {{0, 100}, {1, 216}, {2, 255}, {3, 100}, {4, 100}};
    // A 9x7 picture puts (4, 3) inside the frame, where all nine kernel cells are read.
    auto form = OpenOn(Flat(9, 7, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        // One form serves every case. This relies on each click filtering the picture handed in,
        // not the previous preview.
        form->OptEffect(c.effect)->click();
        const Picture preview = form->OrvPicture1()->GetPicture();
        ASSERT_EQ(preview.size(), QSize(9, 7));
        EXPECT_EQ(preview.pixel(4, 3), qRgb(c.expected, c.expected, c.expected));
    }
}

TEST(FilterPackDialog, OpensOnTheFirstEffectWithItsPreviewSettings) {
    const Picture original = Pattern(13, 11);
    auto form = OpenOn(original);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orv Plugin Demo (For OrvView)"));
    EXPECT_TRUE(form->OptEffect(0)->isChecked());
    EXPECT_TRUE(form->Check1()->isChecked());
    EXPECT_FALSE(subComm::PluginAccepted);

    // The reference: the same kernel, written out here from the effect table, through an editor
    // of its own.
    PictureDocument document;
    document.SetSource(original, true);
    PictureEditor editor(document);
    // The bounds are x from -1 to 1, then y from -1 to 1. rows[y + 1][x + 1] maps y = -1 to the
    // first row.
    FilterArray2D kernel(-1, 1, -1, 1);
    const int16_t rows[3][3] = {{1, 0, 0}, {1, 10, -20}, {-3, 10, 3}};
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            kernel(x, y) = rows[y + 1][x + 1];
        }
    }
    editor.AddCustomFilter(kernel);
    // The divisor 2 matches WeightOf(kEffects[0]).
    editor.ApplyFilter(eCustom, 2);
    EXPECT_EQ(form->OrvPicture1()->GetPicture(), document.Source());
    // The pattern must actually change, or the equality above would hold with no filtering at all.
    EXPECT_NE(document.Source(), original);

    OrvPicture* preview = form->OrvPicture1();
    EXPECT_EQ(preview->BorderStyle(), NormalBorder);
    EXPECT_FALSE(preview->KeyboardScale());
    EXPECT_TRUE(preview->ZoomFromOriginal());
    EXPECT_TRUE(preview->FastLoad());
    EXPECT_EQ(preview->ZoomType(), 4);
    EXPECT_TRUE(preview->VisualZoom());
    EXPECT_TRUE(preview->ZoomOSD());
    EXPECT_EQ(preview->HQInitialDelay(), 0);
    EXPECT_EQ(preview->BackColor(), 0x8000000Cu);
    EXPECT_FALSE(preview->LockUpdate());
}

TEST(FilterPackDialog, EffectsAreAppliedToThePictureHandedInNotToThePreviousResult) {
    auto form = OpenOn(Flat(6, 6, 100));
    // On flat grey 100, White Mask saturates to 255.
    form->OptEffect(2)->click();
    EXPECT_EQ(form->OrvPicture1()->GetPicture().pixel(3, 3), qRgb(255, 255, 255));
    // Shake on the original gives 100. Had it been applied to the saturated result, the pixel
    // would not be back at 100.
    form->OptEffect(3)->click();
    EXPECT_EQ(form->OrvPicture1()->GetPicture().pixel(3, 3), qRgb(100, 100, 100));
    EXPECT_EQ(subComm::PluginPicture, Flat(6, 6, 100));
}

TEST(FilterPackDialog, CanBeMadeLargerForALargerPreview) {
    auto form = OpenOn(Flat(9, 7, 100));
    // The form is shown and its events processed so that layout has given the form and the preview
    // their real sizes before they are measured.
    form->show();
    QApplication::processEvents();
    const QSize opened = form->size();
    const QSize preview = form->OrvPicture1()->size();
    EXPECT_LT(form->minimumWidth(), form->maximumWidth());
    EXPECT_LT(form->minimumHeight(), form->maximumHeight());
    form->resize(opened + QSize(200, 150));
    QApplication::processEvents();
    EXPECT_EQ(form->size(), opened + QSize(200, 150));
    EXPECT_GT(form->OrvPicture1()->width(), preview.width());
    EXPECT_GT(form->OrvPicture1()->height(), preview.height());
}

TEST(FilterPackDialog, ProcessingDisablesTheFormUnderTheHourglass) {
    auto form = OpenOn(Flat(6, 6, 100));
    bool enabledDuringPass = true;
    bool hourglassDuringPass = false;
    // The lambda runs during the filter pass, so it sees the form's state mid-processing. It
    // captures by reference, so the two flags are read after click returns.
    QObject::connect(form->OrvPicture1(), &OrvPicture::ProcessInit, form.get(), [&] {
        enabledDuringPass = form->isEnabled();
        hourglassDuringPass = QApplication::overrideCursor() != nullptr &&
                              QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    form->OptEffect(1)->click();
    EXPECT_FALSE(enabledDuringPass);
    EXPECT_TRUE(hourglassDuringPass);
    // After the pass the form is enabled again and no override cursor is left on the stack.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FilterPackDialog, ActualSizeAndResetZoomDriveThePreview) {
    auto form = OpenOn(Flat(40, 30, 100));
    // Each click on Check1 toggles ZoomFromOriginal, so two clicks restore the opening state.
    form->Check1()->click();
    EXPECT_FALSE(form->OrvPicture1()->ZoomFromOriginal());
    form->Check1()->click();
    EXPECT_TRUE(form->OrvPicture1()->ZoomFromOriginal());
    form->OrvPicture1()->SetZoom(300);
    form->Command3()->click();
    EXPECT_EQ(form->OrvPicture1()->Zoom(), 100);
}

// Runs action on the filter pack's dialog once Show has opened it.
testing::ModalDialogDriver OnceShown(std::function<void(frmMain&)> action) {
    // The action is captured by value, so the driver holds its own copy for when Show opens the
    // dialog.
    return testing::ModalDialogDriver([action](QDialog& dialog) {
        // The modal dialog Show opens must be a frmMain; otherwise the test stops here.
        auto* form = dynamic_cast<frmMain*>(&dialog);
        ASSERT_NE(form, nullptr);
        action(*form);
    });
}

TEST(FilterPackPlugin, ShowHandsBackTheChosenEffectOnOkAndNothingOnCancel) {
    clsMain plugin;
    EXPECT_EQ(plugin.PluginName(), QStringLiteral("Orv Plugin Demo"));
    EXPECT_EQ(plugin.Version(), QStringLiteral("1.0.92"));
    EXPECT_TRUE(plugin.CanCreate());

    Picture picture = Flat(30, 20, 100);
    {
        // This driver's scope ends at the closing brace, so it is gone before the OK driver is
        // made.
        const auto cancel = OnceShown([](frmMain& form) {
            form.OptEffect(1)->click();
            form.Command1()->click();
        });
        // Cancel returns 0 and leaves the caller's picture untouched, even though an effect was
        // picked.
        EXPECT_EQ(plugin.Show(picture), 0);
        EXPECT_EQ(picture, Flat(30, 20, 100));
    }
    const auto ok = OnceShown([](frmMain& form) {
        EXPECT_TRUE(form.OptEffect(0)->isChecked()); // a fresh dialog every time
        form.OptEffect(1)->click();
        form.Command2()->click();
    });
    // OK returns -1 and writes the filtered picture back into the argument.
    EXPECT_EQ(plugin.Show(picture), -1);
    EXPECT_TRUE(subComm::PluginAccepted);
    // The full-size result: Glow Light inside, the one-pixel frame the kernel cannot reach kept.
    ASSERT_EQ(picture.size(), QSize(30, 20));
    EXPECT_EQ(picture.pixel(15, 10), qRgb(216, 216, 216));
    // The kernel cannot reach (0, 0), so the original 100 stays there.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(100, 100, 100));
}

} // namespace
} // namespace orv::filterpack
