#pragma once
// The resize dialog "Resize Image": a preset size, or a custom width and height with an
// optional aspect lock and a "same size as the current zoom" choice. It works on a copy of the
// program's ResizeDialogValues; the caller resamples the picture to the size it returns.

#include "viewer/dialogs/ResizeArithmetic.h"
#include "viewer/dialogs/ResizeValues.h"

#include <QDialog>
#include <QSize>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv::viewer {

// The picture's sizes the dialog works from, in picture pixels: the original size
// (OrgPictureWidth/Height) and the size it is shown at (PictureWidth/Height).
struct ResizePictureSizes {
    int32_t OrgPictureWidth = 0;
    int32_t OrgPictureHeight = 0;
    int32_t PictureWidth = 0;
    int32_t PictureHeight = 0;
};

class frmResize : public QDialog {
    Q_OBJECT

public:
    // desktop is the screen size in pixels that preset 12 offers.
    frmResize(const ResizeDialogValues& values, const ResizePictureSizes& sizes, QSize desktop,
              QWidget* parent = nullptr);

    // Shows the dialog modally with the primary screen's size as the desktop preset. values
    // receives what the dialog stored (the preset choice and the size asked for are kept even
    // when a later check refuses them). Returns the new width and height, or nothing when the
    // dialog was cancelled.
    static std::optional<QSize> Ask(QWidget* parent, ResizeDialogValues& values,
                                    const ResizePictureSizes& sizes);
    // The primary screen's size in pixels (0 x 0 without a screen).
    static QSize DesktopSize();

    const ResizeDialogValues& Values() const { return m_values; }
    bool ResizeConfirmed() const { return m_confirmed; }
    const std::vector<ResizePreset>& Presets() const { return m_presets; }

    QCheckBox* Check1() const { return m_check1; } // "Preserve Original Aspect"
    QCheckBox* Check2() const { return m_check2; } // "Same size as current zoom"
    QCheckBox* Check3() const { return m_check3; } // "Preset"
    QComboBox* Combo1() const { return m_combo1; }
    QLineEdit* Text1(int index) const { return m_text1.at(index); } // 0 width, 1 height
    QPushButton* Command1() const { return m_command1; }            // "&Cancel"
    QPushButton* Command2() const { return m_command2; }            // "&OK"

public slots:
    void Command2_Click();
    void Command1_Click();

private:
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void Text1_Change(int index);
    void SaveTexts();
    void RestoreTexts();

    ResizeDialogValues m_values;
    ResizePictureSizes m_sizes;
    ResizeArithmetic m_arithmetic;
    std::vector<ResizePreset> m_presets;
    bool m_confirmed = false;
    bool m_inTextChange = false;
    bool m_holdRecalc = false;
    // The pair of numbers the aspect and zoom boxes put back when they are cleared.
    std::array<int32_t, 2> m_saved{};

    QCheckBox* m_check1 = nullptr;
    QCheckBox* m_check2 = nullptr;
    QCheckBox* m_check3 = nullptr;
    QComboBox* m_combo1 = nullptr;
    std::array<QLineEdit*, 2> m_text1{};
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};

} // namespace orv::viewer
