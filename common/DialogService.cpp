/*
 * Implements the process-wide dialog entry points: each free function forwards to Dialogs(), which
 * picks the installed service, then the program's default, then a window-free fallback defined
 * here. The public DialogService methods turn an empty title into the program title before calling
 * the protected Show overrides, and FileDialog trims the path that comes back. The style helpers
 * split a message-box style number into its button-set and icon bits and map it to the answers of
 * its buttons. The service pointers and the title override live in function-local statics
 * initialised on first use.
 */
#include "common/DialogService.h"

#include <QCoreApplication>
#include <cstdio>

namespace orv {

namespace {

// An empty override counts as unset, so ProgramTitle falls back to the application name.
QString& ProgramTitleOverride() {
    static QString title;
    return title;
}

// Set by SetDialogService and checked first by Dialogs(); nullptr means nothing is installed.
DialogService*& InstalledService() {
    static DialogService* service = nullptr;
    return service;
}

QString TitleOrProgramTitle(const QString& title) {
    return title.isEmpty() ? ProgramTitle() : title;
}

// Set by SetDefaultDialogService and consulted only when no service is installed.
DialogService*& DefaultService() {
    static DialogService* service = nullptr;
    return service;
}

// The service of a program without windows: nobody can be asked, so the message is kept on
// stderr and each dialog gives the answer of a dialog closed without a choice.
class WindowFreeDialogService : public DialogService {
protected:
    int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) override {
        const QByteArray line =
            (title + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
        // No button can be pressed, so the box answers as if closed without one: kMbYesNo gives
        // kIdNo.
        return MsgBoxEscapeAnswer(style);
    }
    QString ShowFileDialog(const QString&, QWidget*, const QString&, const QString&, int32_t, bool,
                           int32_t&, const QString&) override {
        return {};
    }
    QString ShowBrowseFolder(QWidget*, const QString&) override { return {}; }
    ColourDialogColours ShowColorDialog(QWidget*, const ColourDialogColours& colours,
                                        int32_t) override {
        // Only Colour is marked cancelled; the custom colours come back as passed in.
        ColourDialogColours cancelled = colours;
        cancelled.Colour = -1;
        return cancelled;
    }
};

} // namespace

int32_t MsgBoxButtons(int32_t style) {
    // The low four bits hold the button set; 6 to 15 name no known set and fall back to OK only.
    const int32_t buttons = style & 0xF;
    return buttons <= kMbRetryCancel ? buttons : kMbOKOnly;
}

int32_t MsgBoxIcon(int32_t style) {
    // Bits 4 to 6 hold the icon; 80, 96 and 112 name none and give 0, so style 4 + 32 + 256 gives
    // 32.
    const int32_t icon = style & 0x70;
    return icon <= kMbInformation ? icon : 0;
}

std::array<int32_t, 3> MsgBoxAnswers(int32_t style, int* count) {
    std::array<int32_t, 3> answers{kIdOK, 0, 0};
    int n = 1;
    switch (MsgBoxButtons(style)) {
    case kMbOKCancel:
        answers = {kIdOK, kIdCancel, 0};
        n = 2;
        break;
    case kMbAbortRetryIgnore:
        answers = {kIdAbort, kIdRetry, kIdIgnore};
        n = 3;
        break;
    case kMbYesNoCancel:
        answers = {kIdYes, kIdNo, kIdCancel};
        n = 3;
        break;
    case kMbYesNo:
        answers = {kIdYes, kIdNo, 0};
        n = 2;
        break;
    case kMbRetryCancel:
        answers = {kIdRetry, kIdCancel, 0};
        n = 2;
        break;
    default:
        break;
    }
    if (count != nullptr) {
        *count = n;
    }
    return answers;
}

int32_t MsgBoxDefaultAnswer(int32_t style) {
    int count = 0;
    const std::array<int32_t, 3> answers = MsgBoxAnswers(style, &count);
    int index = 0;
    // Button 3 is tested first, so a style with both default bits picks the third.
    if ((style & kMbDefaultButton3) != 0) {
        index = 2;
    } else if ((style & kMbDefaultButton2) != 0) {
        index = 1;
    }
    // A default past the box's buttons falls back to the first: kMbYesNo with kMbDefaultButton3
    // has two buttons, so index 2 gives kIdYes.
    return index < count ? answers[index] : answers[0];
}

int32_t MsgBoxEscapeAnswer(int32_t style) {
    switch (MsgBoxButtons(style)) {
    case kMbOKCancel:
    case kMbYesNoCancel:
    case kMbRetryCancel:
        return kIdCancel;
    case kMbAbortRetryIgnore:
        return kIdAbort;
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdOK;
    }
}

QString ProgramTitle() {
    if (!ProgramTitleOverride().isEmpty()) {
        return ProgramTitleOverride();
    }
    return QCoreApplication::applicationName();
}

void SetProgramTitle(const QString& title) {
    ProgramTitleOverride() = title;
}

int32_t DialogService::MsgBox(const QString& text, int32_t style, const QString& title) {
    return ShowMsgBox(text, style, TitleOrProgramTitle(title));
}

QString DialogService::FileDialog(const QString& pattern, QWidget* owner, const QString& initialDir,
                                  const QString& title, int32_t flags, bool saveDialog,
                                  int32_t& filterIndex, const QString& fileName) {
    // The implementation's result is trimmed of blanks at both ends, so a path of blanks alone
    // becomes "".
    return ShowFileDialog(pattern, owner, initialDir, TitleOrProgramTitle(title), flags, saveDialog,
                          filterIndex, fileName)
        .trimmed();
}

QString DialogService::BrowseFolder(QWidget* owner, const QString& title) {
    return ShowBrowseFolder(owner, TitleOrProgramTitle(title));
}

ColourDialogColours DialogService::ChooseColorDialog(QWidget* owner,
                                                     const ColourDialogColours& colours,
                                                     int32_t flags) {
    return ShowColorDialog(owner, colours, flags);
}

DialogService& Dialogs() {
    if (InstalledService() != nullptr) {
        return *InstalledService();
    }
    if (DefaultService() != nullptr) {
        return *DefaultService();
    }
    // The fallback is built on first use and lives until the process ends.
    static WindowFreeDialogService windowFree;
    return windowFree;
}

void SetDefaultDialogService(DialogService* service) {
    DefaultService() = service;
}

DialogService* SetDialogService(DialogService* service) {
    // The previous pointer is returned so a caller can put it back; nullptr means none was
    // installed.
    DialogService* previous = InstalledService();
    InstalledService() = service;
    return previous;
}

int32_t MsgBox(const QString& text, int32_t style, const QString& title) {
    return Dialogs().MsgBox(text, style, title);
}

QString FileDialog(const QString& Pattern, QWidget* Owner, const QString& InitialDir,
                   const QString& Title, int32_t Flags, bool SaveDialog, int32_t& FilterIndex,
                   const QString& FileName) {
    return Dialogs().FileDialog(Pattern, Owner, InitialDir, Title, Flags, SaveDialog, FilterIndex,
                                FileName);
}

QString BrowseFolder(QWidget* Owner, const QString& Title) {
    return Dialogs().BrowseFolder(Owner, Title);
}

ColourDialogColours ChooseColorDialog(QWidget* Owner, const ColourDialogColours& Colours,
                                      int32_t Flags) {
    return Dialogs().ChooseColorDialog(Owner, Colours, Flags);
}

} // namespace orv
