#pragma once
// The one way the programs show message boxes and the common file, folder and colour dialogs.
// Code calls orv::MsgBox, orv::FileDialog, orv::BrowseFolder and orv::ChooseColorDialog (or
// orv::Dialogs() directly); tests install a scripted double with SetDialogService so that
// nothing modal appears and every question asked can be checked.

#include <QString>
#include <array>
#include <cstdint>

class QWidget;

namespace orv {

// Message-box style numbers: one button set plus one icon plus an optional default button.
inline constexpr int32_t kMbOKOnly = 0;
inline constexpr int32_t kMbOKCancel = 1;
inline constexpr int32_t kMbAbortRetryIgnore = 2;
inline constexpr int32_t kMbYesNoCancel = 3;
inline constexpr int32_t kMbYesNo = 4;
inline constexpr int32_t kMbRetryCancel = 5;
inline constexpr int32_t kMbCritical = 16;
inline constexpr int32_t kMbQuestion = 32;
inline constexpr int32_t kMbExclamation = 48;
inline constexpr int32_t kMbInformation = 64;
inline constexpr int32_t kMbDefaultButton2 = 256;
inline constexpr int32_t kMbDefaultButton3 = 512;

// Message-box answers.
inline constexpr int32_t kIdOK = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdAbort = 3;
inline constexpr int32_t kIdRetry = 4;
inline constexpr int32_t kIdIgnore = 5;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

// The error number of a common dialog closed with Cancel, where an operation reports the
// cancelled dialog as its error.
inline constexpr int32_t kErrDialogCancelled = 32755;

// The parts of a style number.
int32_t MsgBoxButtons(int32_t style); // 0..5
int32_t MsgBoxIcon(int32_t style);    // 0, 16, 32, 48 or 64
// The answers of the box's buttons, left to right (for example {kIdYes, kIdNo, kIdCancel}).
std::array<int32_t, 3> MsgBoxAnswers(int32_t style, int* count);
// The answer of the default button (the first unless kMbDefaultButton2/3 names another).
int32_t MsgBoxDefaultAnswer(int32_t style);
// The answer when the box is closed without a button: Cancel where the box has one, else Abort
// for Abort/Retry/Ignore, No for Yes/No and OK for an OK-only box.
int32_t MsgBoxEscapeAnswer(int32_t style);

// The colours of the colour dialog: the chosen colour (0x00BBGGRR, or -1 when cancelled) and the
// 16 custom colours it shows and lets the user edit.
struct ColourDialogColours {
    int32_t Colour = 0;
    std::array<int32_t, 16> CustomColours{};
};

// Colour-dialog flag: preselect Colour. Other flag bits are ignored.
inline constexpr int32_t kCcRgbInit = 0x1;

// File-dialog flags that the implementation honours: the chosen file must exist, and a save
// dialog asks before it overwrites. Other flag bits are ignored.
inline constexpr int32_t kOfnOverwritePrompt = 0x2;
inline constexpr int32_t kOfnFileMustExist = 0x1000;

// The program title used for an empty dialog title: the one set with SetProgramTitle, else the
// application name of the running QCoreApplication.
QString ProgramTitle();
void SetProgramTitle(const QString& title);

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a modal message box and returns the answer (kIdOK .. kIdNo). An empty title becomes
    // the program title.
    int32_t MsgBox(const QString& text, int32_t style = kMbOKOnly, const QString& title = {});

    // The open (saveDialog false) or save dialog. Pattern is a list of description and wildcard
    // pairs separated by "|" ("Pictures|*.jpg;*.png|All files|*.*"); filterIndex (1-based) selects
    // the starting pair and receives the pair in use when the dialog closes, cancelled or not.
    // Returns the chosen full path with blanks at both ends removed, or "" when cancelled.
    QString FileDialog(const QString& pattern, QWidget* owner, const QString& initialDir,
                       const QString& title, int32_t flags, bool saveDialog, int32_t& filterIndex,
                       const QString& fileName);

    // The folder picker. Returns the chosen folder without a trailing "/" (except "/" itself),
    // or "" when cancelled.
    QString BrowseFolder(QWidget* owner, const QString& title);

    // The colour dialog. Returns the chosen colour and the custom colours as the user left them,
    // or Colour -1 when cancelled. A negative custom colour (a system colour) is shown as black.
    ColourDialogColours ChooseColorDialog(QWidget* owner, const ColourDialogColours& colours,
                                          int32_t flags);

protected:
    // The implementations receive the title already resolved.
    virtual int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) = 0;
    virtual QString ShowFileDialog(const QString& pattern, QWidget* owner,
                                   const QString& initialDir, const QString& title, int32_t flags,
                                   bool saveDialog, int32_t& filterIndex,
                                   const QString& fileName) = 0;
    virtual QString ShowBrowseFolder(QWidget* owner, const QString& title) = 0;
    virtual ColourDialogColours ShowColorDialog(QWidget* owner, const ColourDialogColours& colours,
                                                int32_t flags) = 0;
};

// The process-wide dialog service: the installed one, else the program's default (the toolkit's
// dialogs in a program with windows, common/ui/QtDialogService.h), else the window-free one of
// a program without windows, which writes the message to stderr and answers every dialog as if
// it had been closed (the escape answer, no file, no folder, no colour).
DialogService& Dialogs();
// Installs a service (the caller keeps ownership); nullptr restores the program's default.
// Returns the service that was installed before, or nullptr when it was the default.
DialogService* SetDialogService(DialogService* service);
// Sets the program's default service (the caller keeps ownership); nullptr leaves the
// window-free one.
void SetDefaultDialogService(DialogService* service);

// Shorthands for the calls through Dialogs().
int32_t MsgBox(const QString& text, int32_t style = kMbOKOnly, const QString& title = {});
QString FileDialog(const QString& Pattern, QWidget* Owner, const QString& InitialDir,
                   const QString& Title, int32_t Flags, bool SaveDialog, int32_t& FilterIndex,
                   const QString& FileName);
QString BrowseFolder(QWidget* Owner, const QString& Title);
ColourDialogColours ChooseColorDialog(QWidget* Owner, const ColourDialogColours& Colours,
                                      int32_t Flags);

} // namespace orv
