/*
 * Implements the dialog service on the toolkit's message box, file dialog and colour dialog,
 * translating the service's integer styles, answers, flags and colour values into toolkit types
 * and back. ShowMsgBox builds its buttons from MsgBoxAnswers and maps the pressed button back to
 * the answer that produced it. ShowFileDialog turns the "|"-separated pattern into name filters
 * through NameFiltersOfPattern and reports the filter in use through the 1-based filterIndex.
 * ShowColorDialog moves colours across as 0x00BBGGRR integers, and UseToolkitDialogs installs one
 * function-static instance as the default service.
 */
#include "common/ui/QtDialogService.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace orv {

namespace {

// Maps an answer id to its standard button; any id not listed here becomes Ok. ShowMsgBox depends
// on this mapping to turn the clicked button back into an answer.
QMessageBox::StandardButton ButtonOfAnswer(int32_t answer) {
    switch (answer) {
    case kIdCancel:
        return QMessageBox::Cancel;
    case kIdAbort:
        return QMessageBox::Abort;
    case kIdRetry:
        return QMessageBox::Retry;
    case kIdIgnore:
        return QMessageBox::Ignore;
    case kIdYes:
        return QMessageBox::Yes;
    case kIdNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// The icon part that MsgBoxIcon takes from the style picks the box's icon; an unrecognised value,
// or none, shows no icon.
QMessageBox::Icon IconOfStyle(int32_t style) {
    switch (MsgBoxIcon(style)) {
    case kMbCritical:
        return QMessageBox::Critical;
    case kMbQuestion:
        return QMessageBox::Question;
    case kMbExclamation:
        return QMessageBox::Warning;
    case kMbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// 0x00BBGGRR colour values, the form every colour crosses the components in.
QColor ColorOfValue(int32_t value) {
    // A negative value, such as the -1 that marks a cancelled colour, gives black instead of
    // spreading sign bits into the channels.
    if (value < 0) {
        return QColor(0, 0, 0);
    }
    // Red is the low byte. For example, 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int32_t ValueOfColor(const QColor& color) {
    // This is the inverse of ColorOfValue. Alpha is dropped and blue sits in the third byte, so
    // the result is never negative.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace

// Parts are read two at a time as description and wildcards. A trailing description with no
// wildcard part is dropped by the i + 1 < size test, and an empty pattern gives no filters.
// Example: "Pictures|*.png;*.jpg|All|*.*" gives "Pictures (*.png *.jpg)" and "All (*.*)".
QStringList NameFiltersOfPattern(const QString& pattern) {
    QStringList filters;
    const QStringList parts = pattern.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList wildcards = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        filters.append(parts[i] + QStringLiteral(" (") + wildcards.join(u' ') + u')');
    }
    return filters;
}

int32_t QtDialogService::ShowMsgBox(const QString& text, int32_t style, const QString& title) {
    // Plain text, so that a file name that looks like markup is shown as it is; the CR LF that
    // joins the lines of a message becomes a plain line break.
    QMessageBox box(IconOfStyle(style), title,
                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setTextFormat(Qt::PlainText);
    int count = 0;
    // MsgBoxAnswers sets count to how many of the three slots the style's buttons use. Only those
    // buttons are added, in that order.
    const std::array<int32_t, 3> answers = MsgBoxAnswers(style, &count);
    for (int i = 0; i < count; ++i) {
        box.addButton(ButtonOfAnswer(answers[i]));
    }
    // The default and escape buttons also come from the style. The escape button decides what
    // pressing Esc answers.
    box.setDefaultButton(ButtonOfAnswer(MsgBoxDefaultAnswer(style)));
    box.setEscapeButton(ButtonOfAnswer(MsgBoxEscapeAnswer(style)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // When the box closes without any button being clicked, it answers as escape would.
    if (clicked == nullptr) {
        return MsgBoxEscapeAnswer(style);
    }
    const QMessageBox::StandardButton button = box.standardButton(clicked);
    // Finds the answer whose button was clicked; a button that matches none falls back to the
    // escape answer.
    for (int i = 0; i < count; ++i) {
        if (ButtonOfAnswer(answers[i]) == button) {
            return answers[i];
        }
    }
    return MsgBoxEscapeAnswer(style);
}

QString QtDialogService::ShowFileDialog(const QString& pattern, QWidget* owner,
                                        const QString& initialDir, const QString& title,
                                        int32_t flags, bool saveDialog, int32_t& filterIndex,
                                        const QString& fileName) {
    // initialDir is the folder the dialog opens in.
    QFileDialog dialog(owner, title, initialDir);
    const QStringList filters = NameFiltersOfPattern(pattern);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based. A value of 0, or one past the list, leaves the choice of filter
        // to the toolkit.
        if (filterIndex >= 1 && filterIndex <= filters.size()) {
            dialog.selectNameFilter(filters[filterIndex - 1]);
        }
    }
    if (saveDialog) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Overwriting is confirmed only when the caller's flags include kOfnOverwritePrompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & kOfnOverwritePrompt) == 0);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // kOfnFileMustExist limits an open dialog to existing files; without it any name may be
        // typed.
        dialog.setFileMode((flags & kOfnFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    }
    if (!fileName.isEmpty()) {
        dialog.selectFile(fileName);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // filterIndex is written back even after a cancel, whenever the selected filter is one of
    // ours. With no filters, indexOf gives -1 and filterIndex keeps the value passed in.
    const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
    if (used >= 0) {
        filterIndex = static_cast<int32_t>(used + 1);
    }
    // Both a cancel and an accept with nothing chosen answer an empty string, the service's cancel
    // value.
    if (!accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::ShowBrowseFolder(QWidget* owner, const QString& title) {
    // The toolkit's answer is returned as it is, which is an empty string when cancelled.
    return QFileDialog::getExistingDirectory(owner, title);
}

ColourDialogColours QtDialogService::ShowColorDialog(QWidget* owner,
                                                     const ColourDialogColours& colours,
                                                     int32_t flags) {
    // The toolkit keeps custom colours per process, so they are set before the dialog is built and
    // read back after it closes. Slot i holds CustomColours[i].
    for (int i = 0; i < static_cast<int>(colours.CustomColours.size()); ++i) {
        QColorDialog::setCustomColor(i, ColorOfValue(colours.CustomColours[i]));
    }
    QColorDialog dialog(owner);
    // The passed Colour becomes the starting colour only when kCcRgbInit is set.
    if ((flags & kCcRgbInit) != 0) {
        dialog.setCurrentColor(ColorOfValue(colours.Colour));
    }
    ColourDialogColours result = colours;
    // A cancel answers Colour -1, with the custom colours as they were passed in.
    if (dialog.exec() != QDialog::Accepted) {
        result.Colour = -1;
        return result;
    }
    result.Colour = ValueOfColor(dialog.selectedColor());
    for (int i = 0; i < static_cast<int>(result.CustomColours.size()); ++i) {
        result.CustomColours[i] = ValueOfColor(QColorDialog::customColor(i));
    }
    return result;
}

void UseToolkitDialogs() {
    // Being function-static, repeated calls install the same instance, which lives until the
    // program exits.
    static QtDialogService toolkitDialogs;
    SetDefaultDialogService(&toolkitDialogs);
}

} // namespace orv
