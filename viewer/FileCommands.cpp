/*
 * Carries out the viewer's file commands on top of a Host that supplies the picture control, file
 * situation, dialog owner and notifications. The commands are save, save as, the discard question,
 * copy and repeat copy, delete, show in file manager and set as wallpaper. PlanSave, MaySaveAs,
 * AsksQuality, AsksBeforeDiscard and PlanWallpaper decide from plain flags, and the other methods
 * add dialogs and file work around them. Across calls the object keeps the last save quality,
 * which the next quality dialog is given, and the last copy source and target, which Repeat Copy
 * reuses.
 */
#include "viewer/FileCommands.h"

#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/Shell.h"
#include "common/Trash.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/FileCommandRules.h"
#include "viewer/dialogs/frmCopyTo.h"
#include "viewer/dialogs/frmImageQuality.h"

#include <QCoreApplication>
#include <QWidget>

namespace orv::viewer {

namespace {

// The error a delete refused by the file system reports (path or file access error).
constexpr int32_t kErrPathFileAccess = 75;

} // namespace

// The quality question and the external run are held as callables; by default they show
// frmImageQuality and call RunAndWait.
FileCommands::FileCommands(Host& host)
    : m_host(host), m_askSaveQuality([](QWidget* owner, int32_t quality) {
          return frmImageQuality::Ask(owner, quality);
      }),
      m_runProgramAndWait([](const QString& program, const QStringList& arguments) {
          RunAndWait(program, arguments);
      }) {}

FileCommands::SavePlan FileCommands::PlanSave(Situation situation, bool ownFormatWritable,
                                              bool edited) {
    // Refusal comes first, so a read-only or failed load never saves.
    if (!MaySaveAs(situation)) {
        return SavePlan::Refuse;
    }
    // An own format that cannot be written goes to Save As even when nothing was edited.
    if (!ownFormatWritable) {
        return SavePlan::SaveAs;
    }
    return edited ? SavePlan::Save : SavePlan::NotNeeded;
}

bool FileCommands::MaySaveAs(Situation situation) {
    return !situation.readOnly && !situation.loadFailed;
}

bool FileCommands::AsksQuality(bool formatTakesQuality, bool savesAsCopy) {
    return formatTakesQuality && !savesAsCopy;
}

bool FileCommands::AsksBeforeDiscard(Situation situation, bool edited, bool hasFile,
                                     bool optionOn) {
    return edited && MaySaveAs(situation) && hasFile && optionOn;
}

bool FileCommands::TakeQuality(int32_t answer) {
    // The answer is kept whatever it is; values below 1 count as a cancel.
    m_saveQuality = answer;
    return answer >= 1;
}

void FileCommands::RememberCopy(const QString& source, const QString& target) {
    m_copySource = source;
    m_copyTarget = target;
}

QString FileCommands::RetargetRepeat(const QString& file) {
    // Keeps the last target's folder with the new file's name: last /p/x/a.jpg and file /q/b.png
    // give /p/x/b.png.
    m_copyTarget = CopyTargetIn(FolderOfPath(m_copyTarget), file);
    return m_copyTarget;
}

FileCommands::Repeat FileCommands::RepeatState() const {
    if (m_copyTarget.isEmpty()) {
        return Repeat::NoCopyYet;
    }
    // A copy made before leaves a target whose folder may since have been removed.
    return FolderExistsCheck(FolderOfPath(m_copyTarget)) ? Repeat::Usable : Repeat::TargetGone;
}

FileCommands::Wallpaper FileCommands::PlanWallpaper(Situation situation,
                                                    const QString& picturePath) {
    // The error picture of a failed load is no wallpaper.
    if (situation.loadFailed) {
        return Wallpaper::NotAPicture;
    }
    return IsWallpaperSafeName(picturePath) ? Wallpaper::Run : Wallpaper::UnsafeName;
}

// ---------------------------------------------------------------------------------------------
// Save and Save As

void FileCommands::ShowSaveError() {
    const OrvPicture& picture = m_host.PictureControl();
    MsgBox(PictureFailureMessage(QStringLiteral("save"), picture.LastErrorDescription(),
                                 picture.LastErrorCode()),
           picture.LastErrorFlag());
}

bool FileCommands::ConfirmTransparencyLoss(const QString& path, int32_t format) {
    const OrvPicture& picture = m_host.PictureControl();
    // No question when the picture had no transparency or the save only copies its file.
    if (!picture.HadTransparency() || picture.SavesAsCopy(format)) {
        return true;
    }
    // The second button, Cancel, is the default, so Enter does not lose the transparency.
    return MsgBox(QStringLiteral("\"") + FileNameOfPath(picture.CurrentFile()) +
                      QStringLiteral("\" has transparent areas.\r\n\r\nSaving it as \"") +
                      FileNameOfPath(path) +
                      QStringLiteral("\" fills them with the background colour.\r\n\r\n"
                                     "Save anyway?"),
                  kMbOKCancel | kMbExclamation | kMbDefaultButton2) == kIdOK;
}

FileCommands::SaveOutcome FileCommands::Write(QString path, int32_t format, int32_t formatIndex) {
    OrvPicture& picture = m_host.PictureControl();
    // Order: the transparency question, then the quality question, then the write; a cancel at
    // either question writes nothing.
    if (!ConfirmTransparencyLoss(path, format)) {
        return SaveOutcome::Cancelled;
    }
    // An unedited picture saved in its own format is a copy of its file: no quality applies.
    if (AsksQuality(picture.Formats().FreeImageCanSetQualitySave(formatIndex),
                    picture.SavesAsCopy(format)) &&
        !TakeQuality(m_askSaveQuality(m_host.DialogOwner(), m_saveQuality))) {
        return SaveOutcome::Cancelled;
    }
    // Without a quality question the stored quality from an earlier save is passed.
    if (!picture.SaveFreeImage(path, m_saveQuality, format, true)) {
        ShowSaveError();
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

FileCommands::SaveOutcome FileCommands::SaveCurrent() {
    OrvPicture& picture = m_host.PictureControl();
    const FormatRegistry& formats = picture.Formats();
    // The format comes from the current file's extension, and the save writes over that file.
    const QString ext = ExtensionOfPath(picture.CurrentFile(), false);
    const int32_t index = formats.FreeImageGetFormatIndex(ext);
    switch (
        PlanSave(m_host.FileSituation(), formats.FreeImageFormatCanSave(index), picture.Edited())) {
    case SavePlan::Refuse:
        return SaveOutcome::Cancelled;
    case SavePlan::SaveAs:
        return SaveAsCurrent();
    case SavePlan::NotNeeded:
        return SaveOutcome::NotNeeded;
    case SavePlan::Save:
        break;
    }
    StartSave();
    return Write(picture.CurrentFile(), formats.GetFIFFormatFromExtension(ext), index);
}

void FileCommands::Save() {
    const SaveOutcome outcome = SaveCurrent();
    if (outcome == SaveOutcome::Failed || outcome == SaveOutcome::Saved) {
        // The host is told on failure too, not on a cancel or a save that was not needed.
        m_host.PictureFileWritten();
    }
}

FileCommands::SaveOutcome FileCommands::SaveAsCurrent() {
    if (!MaySaveAs(m_host.FileSituation())) {
        return SaveOutcome::Cancelled;
    }
    StartSave();
    OrvPicture& picture = m_host.PictureControl();
    const FormatRegistry& formats = picture.Formats();
    const QString current = picture.CurrentFile();
    const QString ext = ExtensionOfPath(current, false);
    const int32_t index = formats.FreeImageGetFormatIndex(ext);
    const QString proposed = NameWithoutExtension(FileNameOfPath(current));
    // The save filter starts on the current format when it can be written, else on the first
    // filter.
    int32_t filterIndex =
        formats.FreeImageFormatCanSave(index) ? formats.GetSaveFilterIndex(ext) : 1;
    int32_t unused = 0;
    QString path = FileDialog(formats.FreeImageSavePattern(unused, QString()), m_host.DialogOwner(),
                              FolderOfPath(current), QStringLiteral("Save As.."), 0, true,
                              filterIndex, proposed);
    if (path.isEmpty()) {
        return SaveOutcome::Cancelled;
    }
    const QString saveExt = formats.FreeImageGetSaveExt(filterIndex);
    // The extension is added before the overwrite check, so the question names the file that would
    // really be written.
    path = WithSaveExtension(path, saveExt);
    if (FileExistsCheck(path) &&
        MsgBox(QStringLiteral("File \"") + path +
                   QStringLiteral("\"\r\n\r\nAlready exist!\r\n\r\nOverwrite?"),
               kMbOKCancel | kMbExclamation) != kIdOK) {
        return SaveOutcome::Cancelled;
    }
    const int32_t saveIndex = formats.FreeImageGetFormatIndex(saveExt);
    // Checked after the overwrite question; an unwritable choice cancels with a message.
    if (!formats.FreeImageFormatCanSave(saveIndex)) {
        MsgBox(QStringLiteral("Cannot save image format!"), kMbExclamation);
        return SaveOutcome::Cancelled;
    }
    const SaveOutcome outcome = Write(path, formats.GetFIFFormatFromExtension(saveExt), saveIndex);
    if (outcome == SaveOutcome::Saved) {
        // Only a written Save As changes the picture's file name in the host.
        m_host.PictureFileRenamed();
    }
    return outcome;
}

void FileCommands::SaveAs() {
    // Unlike Save, a failed Save As sends no notification.
    if (SaveAsCurrent() == SaveOutcome::Saved) {
        m_host.PictureFileWritten();
    }
}

// True means the caller may drop the edits and go on.
bool FileCommands::MayDiscardEdits() {
    const OrvPicture& picture = m_host.PictureControl();
    if (!AsksBeforeDiscard(m_host.FileSituation(), picture.Edited(),
                           !picture.CurrentFile().isEmpty(),
                           m_host.OptionChecked(QStringLiteral("mnuAskDiscardEdits")))) {
        return true;
    }
    const int32_t answer = MsgBox(QStringLiteral("Save changes to ") +
                                      FileNameOfPath(picture.CurrentFile()) + QLatin1Char('?'),
                                  kMbYesNoCancel | kMbQuestion);
    // No discards the edits, while Cancel or any other answer stops the caller.
    if (answer == kIdNo) {
        return true;
    }
    if (answer != kIdYes) {
        return false;
    }
    const SaveOutcome outcome = SaveCurrent();
    // Yes proceeds only when the save wrote or was not needed; a save that turned into a cancelled
    // Save As stops the caller.
    return outcome == SaveOutcome::Saved || outcome == SaveOutcome::NotNeeded;
}

// ---------------------------------------------------------------------------------------------
// Copy To

void FileCommands::CopyTo(const QString& strTo) {
    // A read-only situation blocks copying altogether.
    if (m_host.FileSituation().readOnly) {
        return;
    }
    const QString source = m_host.CommandFile();
    QString target;
    // With no strTo, the folder dialog is shown again after a copy onto itself; on the repeat path
    // the attempt ends instead.
    for (;;) {
        if (strTo.isEmpty()) {
            const QString folder =
                BrowseFolder(m_host.DialogOwner(), QStringLiteral("Copy file to.."));
            if (folder.isEmpty()) {
                return;
            }
            target = CopyTargetIn(folder, source);
        } else {
            // A non-empty strTo only selects this path; the target is m_copyTarget, which
            // RepeatCopy has just set to the same text.
            target = m_copyTarget;
        }
        if (!IsCopyOntoItself(target, source)) {
            break;
        }
        MsgBox(QStringLiteral("You cannot copy a file to it self!"), kMbExclamation);
        if (!strTo.isEmpty()) {
            return;
        }
    }
    if (FileExistsCheck(target) &&
        MsgBox(QStringLiteral("The target file\r\n\"") + target +
                   QStringLiteral("\"\r\nAlready exists!\r\n\r\nOverwrite ?"),
               kMbOKCancel | kMbExclamation, QStringLiteral("Overwrite?")) != kIdOK) {
        return;
    }
    // Remembered before the copy dialog runs, so Repeat Copy uses this target even if the copy
    // does not complete.
    RememberCopy(source, target);
    frmCopyTo dialog(source, target, m_host.DialogOwner());
    dialog.exec();
}

void FileCommands::RepeatCopy() {
    CopyTo(RetargetRepeat(m_host.CommandFile()));
}

bool FileCommands::CheckRepeatCopy() {
    const Repeat state = RepeatState();
    // Only a vanished target folder gets a message; no earlier copy returns false silently.
    if (state == Repeat::TargetGone) {
        MsgBox(QStringLiteral("Target doesn't exist any more!"), kMbExclamation);
    }
    return state == Repeat::Usable;
}

// ---------------------------------------------------------------------------------------------
// Delete, Find target, wallpaper

void FileCommands::Delete(bool recycle) {
    const QString path = m_host.CommandFile();
    if (recycle) {
        // A declined or refused move leaves the file in place; the list is read again anyway.
        // A refused one says so, since the user expects the file gone.
        QString reason;
        // Trash confirmation follows the user's option; any outcome other than kRecycleFailed
        // passes on quietly.
        if (RecycleFile(path, m_host.OptionChecked(QStringLiteral("mnuRecycleBinConfirmation")),
                        false, &reason) == kRecycleFailed) {
            MsgBox(QStringLiteral("Unable to move \"") + FileNameOfPath(path) +
                       QStringLiteral("\" to the trash.\r\n") + reason,
                   kMbExclamation);
        }
    } else {
        if (MsgBox(QStringLiteral("Delete file\r\n\"") + FileNameOfPath(path) +
                       QStringLiteral("\"\r\n\r\nYou will not be able to RESTORE the file ?"),
                   kMbOKCancel | kMbExclamation, QStringLiteral("DELETE?")) != kIdOK) {
            return;
        }
        // A file already gone ends the command here without refreshing the list.
        if (!FileExistsCheck(path)) {
            return;
        }
        // A file without its owner's write permission counts as read-only and is kept, as is
        // one that the folder does not let us remove.
        if (ReadOnlyCheck(path) || !RemoveFile(path)) {
            MsgBox(WithCode(QStringLiteral("File is Read Only, unable to delete!"),
                            kErrPathFileAccess),
                   kMbCritical);
            return;
        }
    }
    // Existence is checked again rather than trusting either branch, so a declined trash move
    // keeps the edits and the file.
    if (!FileExistsCheck(path)) {
        // The file is gone: its edits have nothing left to be saved into, and its error
        // no longer stands for a file.
        m_host.PictureControl().SetEdited(false);
        m_host.CommandFileRemoved();
    }
    // Runs whether or not the file went away, so the list is read again in both cases.
    m_host.ShowAfterDelete();
}

void FileCommands::FindTarget() {
    ShowInFileManager(m_host.CommandFile());
}

void FileCommands::SetAsWallpaper() {
    const QString picturePath = m_host.PictureControl().CurrentFile();
    switch (PlanWallpaper(m_host.FileSituation(), picturePath)) {
    case Wallpaper::NotAPicture:
        return;
    case Wallpaper::UnsafeName:
        // The wallpaper program's one argument separates its fields with "|"; a name holding
        // one would hand it fields of the name's making.
        MsgBox(QStringLiteral("The file name contains \"|\", which the wallpaper program cannot "
                              "take:\r\n") +
                   picturePath,
               kMbExclamation);
        return;
    case Wallpaper::Run:
        break;
    }
    QWidget* owner = m_host.DialogOwner();
    // The window is disabled while the call blocks, and processEvents lets that take effect before
    // the wait.
    owner->setEnabled(false);
    QCoreApplication::processEvents();
    m_runProgramAndWait(m_host.ProgramFolder() + QString::fromLatin1(kWallpaperProgram),
                        {WallpaperArgument(picturePath)});
    // Enabled again once the wallpaper program has ended.
    owner->setEnabled(true);
}

} // namespace orv::viewer
