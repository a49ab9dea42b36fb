/*
 * Runs the resize dialog over a copy of the stored values. The constructor builds the widgets and
 * connects them, then sets the boxes from the values so that their click handlers run as on a real
 * click. Aspect locking goes through Text1_Change and ResizeArithmetic, and the zoom and aspect
 * boxes save and restore the typed numbers through m_saved. m_holdRecalc and m_inTextChange stop
 * one box's change from recalculating the other. OK checks the size with ResizeArithmetic::Check
 * and accepts only a valid one; Ask copies the values back and returns the size when confirmed.
 */
#include "viewer/dialogs/frmResize.h"

#include "common/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace orv::viewer {

frmResize::frmResize(const ResizeDialogValues& values, const ResizePictureSizes& sizes,
                     QSize desktop, QWidget* parent)
    : QDialog(parent), m_values(values), m_sizes(sizes),
      m_arithmetic(sizes.OrgPictureWidth, sizes.OrgPictureHeight) {
    setWindowTitle(QStringLiteral("Resize Image"));
    if (parent != nullptr) {
        setWindowIcon(parent->windowIcon());
    }

    m_check3 = new QCheckBox(QStringLiteral("Preset"), this);
    m_combo1 = new QComboBox(this);
    auto* custom = new QGroupBox(QStringLiteral("Custom"), this);
    m_text1[0] = new QLineEdit(custom);
    m_text1[1] = new QLineEdit(custom);
    m_check1 = new QCheckBox(QStringLiteral("Preserve Original Aspect"), custom);
    m_check2 = new QCheckBox(QStringLiteral("Same size as current zoom"), custom);
    m_command2 = new QPushButton(QStringLiteral("&OK"), this);
    m_command1 = new QPushButton(QStringLiteral("&Cancel"), this);
    m_command2->setDefault(true);

    auto* grid = new QGridLayout(custom);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), custom), 0, 0);
    grid->addWidget(m_text1[0], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), custom), 1, 0);
    grid->addWidget(m_text1[1], 1, 1);
    grid->addWidget(m_check1, 2, 0, 1, 2);
    grid->addWidget(m_check2, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_check3);
    main->addWidget(m_combo1);
    main->addWidget(custom);
    main->addLayout(buttons);

    // Setting a box's state below runs its click behaviour, as a user's click would.
    connect(m_check1, &QCheckBox::toggled, this, &frmResize::Check1_Click);
    connect(m_check2, &QCheckBox::toggled, this, &frmResize::Check2_Click);
    connect(m_check3, &QCheckBox::toggled, this, &frmResize::Check3_Click);
    connect(m_text1[0], &QLineEdit::textChanged, this, [this] { Text1_Change(0); });
    connect(m_text1[1], &QLineEdit::textChanged, this, [this] { Text1_Change(1); });
    connect(m_command2, &QPushButton::clicked, this, &frmResize::Command2_Click);
    connect(m_command1, &QPushButton::clicked, this, &frmResize::Command1_Click);

    m_presets = m_arithmetic.Presets(desktop);
    for (const ResizePreset& preset : m_presets) {
        m_combo1->addItem(preset.Caption);
    }
    // A stored index outside the list (edited settings) selects the nearest preset.
    m_combo1->setCurrentIndex(
        std::clamp<int>(m_values.PreIndex, 0, static_cast<int>(m_presets.size()) - 1));
    m_check1->setChecked(m_values.KeepAspect);
    m_check2->setChecked(m_values.ResizeSameAsZoom);
    m_check3->setChecked(m_values.UsePre);
    m_text1[0]->setText(QString::number(m_values.ZW));
    m_text1[1]->setText(QString::number(m_values.ZH));
    // Clearing the aspect or zoom box puts back the numbers the dialog opened with (the boxes
    // were still blank when their states were set above, which would put back 0 x 0).
    SaveTexts();
    // With "Same size as current zoom" ticked the boxes show the size shown now, not the one
    // asked for last time, which the box would otherwise offer unchangeably.
    if (m_check2->isChecked()) {
        m_holdRecalc = true;
        m_text1[0]->setText(QString::number(m_sizes.PictureWidth));
        m_text1[1]->setText(QString::number(m_sizes.PictureHeight));
        m_holdRecalc = false;
    }
    // Called directly because setChecked(false) on an unticked box emits no toggled signal, which
    // would leave the preset list enabled.
    Check3_Click();
    m_confirmed = false;
}

std::optional<QSize> frmResize::Ask(QWidget* parent, ResizeDialogValues& values,
                                    const ResizePictureSizes& sizes) {
    frmResize dialog(values, sizes, DesktopSize(), parent);
    dialog.exec();
    // Values are copied back even after Cancel, so a refused OK's preset choice and size stay
    // stored. The size is returned only after a confirmed OK, and for a preset it is the preset's
    // size.
    values = dialog.Values();
    if (!dialog.ResizeConfirmed()) {
        return std::nullopt;
    }
    return QSize(values.ZW, values.ZH);
}

QSize frmResize::DesktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the desktop preset becomes 0 x 0, which the OK check refuses as
    // Zero.
    return screen != nullptr ? screen->size() : QSize(0, 0);
}

void frmResize::Check3_Click() {
    const bool preset = m_check3->isChecked();
    if (preset) {
        m_check1->setEnabled(false);
        m_check2->setEnabled(false);
        m_text1[0]->setEnabled(false);
        m_text1[1]->setEnabled(false);
        m_combo1->setEnabled(true);
    } else {
        m_check2->setEnabled(true);
        m_text1[0]->setEnabled(true);
        m_text1[1]->setEnabled(true);
        // In custom mode the aspect box stays disabled while the zoom box is ticked, as in
        // Check2_Click.
        m_check1->setEnabled(!m_check2->isChecked());
        m_combo1->setEnabled(false);
    }
}

void frmResize::Check2_Click() {
    // Held so that writing the picture size or the restored numbers into the boxes does not resize
    // the other side through the aspect lock.
    m_holdRecalc = true;
    if (m_check2->isChecked()) {
        // The typed numbers are saved before the picture size replaces them, so that unticking
        // brings them back.
        SaveTexts();
        m_text1[0]->setText(QString::number(m_sizes.PictureWidth));
        m_text1[1]->setText(QString::number(m_sizes.PictureHeight));
        m_text1[0]->setEnabled(false);
        m_text1[1]->setEnabled(false);
        m_check1->setEnabled(false);
    } else {
        RestoreTexts();
        m_text1[0]->setEnabled(true);
        m_text1[1]->setEnabled(true);
        m_check1->setEnabled(true);
    }
    m_holdRecalc = false;
}

void frmResize::Check1_Click() {
    if (m_check1->isChecked()) {
        SaveTexts();
    } else {
        RestoreTexts();
    }
    // Ticking the aspect box recalculates the height from the current width at once; after
    // unticking, Text1_Change returns early.
    Text1_Change(0);
}

void frmResize::Text1_Change(int index) {
    // m_inTextChange stops the other box's textChanged, fired by setText below, from calculating
    // this box back.
    if (m_inTextChange || m_holdRecalc) {
        return;
    }
    if (m_check2->isChecked() || !m_check1->isChecked()) {
        return;
    }
    m_inTextChange = true;
    const int other = 1 - index;
    // With an original of 800 x 600, a width of 400 sets the height to 300. An empty result, such
    // as from a 0-wide original, leaves the other box as it is.
    const std::optional<int32_t> value = index == 0
                                             ? m_arithmetic.HeightForWidth(m_text1[0]->text())
                                             : m_arithmetic.WidthForHeight(m_text1[1]->text());
    if (value) {
        m_text1[other]->setText(QString::number(*value));
    }
    m_inTextChange = false;
}

void frmResize::SaveTexts() {
    // Stored as numbers, so a non-numeric box is restored as 0.
    m_saved = {ResizeArithmetic::TextToNumber(m_text1[0]->text()),
               ResizeArithmetic::TextToNumber(m_text1[1]->text())};
}

void frmResize::RestoreTexts() {
    m_text1[0]->setText(QString::number(m_saved[0]));
    m_text1[1]->setText(QString::number(m_saved[1]));
}

void frmResize::Command2_Click() {
    const bool usePreset = m_check3->isChecked();
    // A current index of -1, meaning no selection, falls back to the first preset.
    const int index = std::max(0, m_combo1->currentIndex());
    const ResizeArithmetic::Outcome outcome =
        ResizeArithmetic::Check(usePreset, m_presets.at(static_cast<size_t>(index)),
                                m_text1[0]->text(), m_text1[1]->text());
    // Unreadable texts change nothing and keep the dialog open.
    if (outcome.verdict == ResizeArithmetic::Verdict::InvalidParameters) {
        MsgBox(ResizeArithmetic::Message(outcome.verdict), kMbExclamation);
        return;
    }
    m_values.UsePre = usePreset;
    m_values.PreIndex = static_cast<int16_t>(index);
    // Kept even when the check below refuses them, so the dialog shows them again next time;
    // a number beyond 32 bits leaves the stored one as it was.
    m_values.ZW = outcome.Width.value_or(m_values.ZW);
    m_values.ZH = outcome.Height.value_or(m_values.ZH);
    if (outcome.verdict != ResizeArithmetic::Verdict::Ok) {
        MsgBox(ResizeArithmetic::Message(outcome.verdict), kMbExclamation);
        return;
    }
    // The box states are stored only when the size is accepted.
    m_values.KeepAspect = m_check1->isChecked();
    m_values.ResizeSameAsZoom = m_check2->isChecked();
    m_confirmed = true;
    accept();
}

void frmResize::Command1_Click() {
    // Cancel, Esc and the close button all end unconfirmed; only Command2_Click sets m_confirmed.
    m_confirmed = false;
    reject();
}

} // namespace orv::viewer
