// The File menu's commands on the current picture file: Save and Save As, Copy To and Repeat
// Copy To, Delete, Find target and Set As Wallpaper, and the File menu's opening check.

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
#include "viewer/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace orv::viewer {

void frmMain::RegisterFileCommands() {
    m_askSaveQuality = [](QWidget* owner, int32_t quality) {
        return frmImageQuality::Ask(owner, quality);
    };
    m_runProgramAndWait = [](const QString& program, const QStringList& arguments) {
        RunAndWait(program, arguments);
    };
    m_commands.insert(QStringLiteral("mnuSave"), [this] { mnuSave_Click(); });
    m_commands.insert(QStringLiteral("mnuSaveAs"), [this] { mnuSaveAs_Click(); });
    m_commands.insert(QStringLiteral("mnuCopyTo"), [this] { mnuCopyTo_Click(); });
    m_commands.insert(QStringLiteral("mnuCopyToSameTargetAsLast"),
                      [this] { mnuCopyToSameTargetAsLast_Click(); });
    m_commands.insert(QStringLiteral("mnuDelete"), [this] { DeleteCur(true); });
    m_commands.insert(QStringLiteral("mnuFindTarget"), [this] { mnuFindTarget_Click(); });
    m_commands.insert(QStringLiteral("mnuSetAsWallPaper"), [this] { mnuSetAsWallPaper_Click(); });
    // Repeat Copy To is usable only once a copy has been made; the File menu's opening check
    // decides from then on.
    m_menus.Action(QStringLiteral("mnuCopyToSameTargetAsLast"))->setEnabled(false);
    connect(m_menus.FileMenu(), &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
}

// ---------------------------------------------------------------------------------------------
// Save and Save As

void frmMain::ShowSaveError() {
    MsgBox(PictureFailureMessage(QStringLiteral("save"), m_picture->LastErrorDescription(),
                                 m_picture->LastErrorCode()),
           m_picture->LastErrorFlag());
}

bool frmMain::ConfirmTransparencyLoss(const QString& path, int32_t format) {
    if (!m_picture->HadTransparency() || m_picture->SavesAsCopy(format)) {
        return true;
    }
    return MsgBox(QStringLiteral("\"") + FileNameOfPath(m_picture->CurrentFile()) +
                      QStringLiteral("\" has transparent areas.\r\n\r\nSaving it as \"") +
                      FileNameOfPath(path) +
                      QStringLiteral("\" fills them with the background colour.\r\n\r\n"
                                     "Save anyway?"),
                  kMbOKCancel | kMbExclamation | kMbDefaultButton2) == kIdOK;
}

FileCommands::Situation frmMain::FileSituation() const {
    return {m_readOnly, !m_failedFile.isEmpty()};
}

QString frmMain::CommandFile() const {
    return m_failedFile.isEmpty() ? m_picture->CurrentFile() : m_failedFile;
}

frmMain::SaveOutcome frmMain::SaveCurrent() {
    const FormatRegistry& formats = m_picture->Formats();
    const QString ext = ExtensionOfPath(m_picture->CurrentFile(), false);
    const int32_t index = formats.FreeImageGetFormatIndex(ext);
    switch (FileCommands::PlanSave(FileSituation(), formats.FreeImageFormatCanSave(index),
                                   m_picture->Edited())) {
    case FileCommands::SavePlan::Refuse:
        return SaveOutcome::Cancelled;
    case FileCommands::SavePlan::SaveAs:
        return SaveAsCurrent();
    case FileCommands::SavePlan::NotNeeded:
        return SaveOutcome::NotNeeded;
    case FileCommands::SavePlan::Save:
        break;
    }
    m_fileCommands.StartSave();
    QString path = m_picture->CurrentFile();
    const int32_t format = formats.GetFIFFormatFromExtension(ext);
    if (!ConfirmTransparencyLoss(path, format)) {
        return SaveOutcome::Cancelled;
    }
    if (FileCommands::AsksQuality(formats.FreeImageCanSetQualitySave(index),
                                  m_picture->SavesAsCopy(format)) &&
        !m_fileCommands.TakeQuality(m_askSaveQuality(this, m_fileCommands.SaveQuality()))) {
        return SaveOutcome::Cancelled;
    }
    if (!m_picture->SaveFreeImage(path, m_fileCommands.SaveQuality(), format, true)) {
        ShowSaveError();
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

void frmMain::mnuSave_Click() {
    const SaveOutcome outcome = SaveCurrent();
    if (outcome == SaveOutcome::Failed || outcome == SaveOutcome::Saved) {
        SetListFileIndex(true);
    }
}

frmMain::SaveOutcome frmMain::SaveAsCurrent() {
    if (!FileCommands::MaySaveAs(FileSituation())) {
        return SaveOutcome::Cancelled;
    }
    m_fileCommands.StartSave();
    const FormatRegistry& formats = m_picture->Formats();
    const QString current = m_picture->CurrentFile();
    const QString ext = ExtensionOfPath(current, false);
    const int32_t index = formats.FreeImageGetFormatIndex(ext);
    const QString proposed = NameWithoutExtension(FileNameOfPath(current));
    int32_t filterIndex =
        formats.FreeImageFormatCanSave(index) ? formats.GetSaveFilterIndex(ext) : 1;
    int32_t unused = 0;
    QString path =
        FileDialog(formats.FreeImageSavePattern(unused, QString()), this, FolderOfPath(current),
                   QStringLiteral("Save As.."), 0, true, filterIndex, proposed);
    if (path.isEmpty()) {
        return SaveOutcome::Cancelled;
    }
    const QString saveExt = formats.FreeImageGetSaveExt(filterIndex);
    path = WithSaveExtension(path, saveExt);
    if (FileExistsCheck(path) &&
        MsgBox(QStringLiteral("File \"") + path +
                   QStringLiteral("\"\r\n\r\nAlready exist!\r\n\r\nOverwrite?"),
               kMbOKCancel | kMbExclamation) != kIdOK) {
        return SaveOutcome::Cancelled;
    }
    const int32_t saveIndex = formats.FreeImageGetFormatIndex(saveExt);
    if (!formats.FreeImageFormatCanSave(saveIndex)) {
        MsgBox(QStringLiteral("Cannot save image format!"), kMbExclamation);
        return SaveOutcome::Cancelled;
    }
    const int32_t format = formats.GetFIFFormatFromExtension(saveExt);
    if (!ConfirmTransparencyLoss(path, format)) {
        return SaveOutcome::Cancelled;
    }
    // An unedited picture saved in its own format is a copy of its file: no quality applies.
    if (FileCommands::AsksQuality(formats.FreeImageCanSetQualitySave(saveIndex),
                                  m_picture->SavesAsCopy(format)) &&
        !m_fileCommands.TakeQuality(m_askSaveQuality(this, m_fileCommands.SaveQuality()))) {
        return SaveOutcome::Cancelled;
    }
    if (!m_picture->SaveFreeImage(path, m_fileCommands.SaveQuality(), format, true)) {
        ShowSaveError();
        return SaveOutcome::Failed;
    }
    m_currentFileName = FileNameOfPath(m_picture->CurrentFile());
    m_currentFilePath = m_picture->CurrentFile();
    return SaveOutcome::Saved;
}

void frmMain::mnuSaveAs_Click() {
    if (SaveAsCurrent() == SaveOutcome::Saved) {
        SetListFileIndex(true);
    }
}

bool frmMain::MayDiscardEdits() {
    if (!FileCommands::AsksBeforeDiscard(FileSituation(), m_picture->Edited(),
                                         !m_picture->CurrentFile().isEmpty(),
                                         IsChecked(QStringLiteral("mnuAskDiscardEdits")))) {
        return true;
    }
    const int32_t answer = MsgBox(QStringLiteral("Save changes to ") +
                                      FileNameOfPath(m_picture->CurrentFile()) + QLatin1Char('?'),
                                  kMbYesNoCancel | kMbQuestion);
    if (answer == kIdNo) {
        return true;
    }
    if (answer != kIdYes) {
        return false;
    }
    const SaveOutcome outcome = SaveCurrent();
    return outcome == SaveOutcome::Saved || outcome == SaveOutcome::NotNeeded;
}

// ---------------------------------------------------------------------------------------------
// Copy To

void frmMain::CopyTo(QString& strTo) {
    if (m_readOnly) {
        return;
    }
    const QString source = CommandFile();
    QString target;
    for (;;) {
        if (strTo.isEmpty()) {
            const QString folder = BrowseFolder(this, QStringLiteral("Copy file to.."));
            if (folder.isEmpty()) {
                return;
            }
            target = CopyTargetIn(folder, source);
        } else {
            target = m_fileCommands.CopyTarget();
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
    m_fileCommands.RememberCopy(source, target);
    frmCopyTo dialog(source, target, this);
    dialog.exec();
}

void frmMain::mnuCopyTo_Click() {
    QString none;
    CopyTo(none);
}

void frmMain::mnuCopyToSameTargetAsLast_Click() {
    QString target = m_fileCommands.RetargetRepeat(CommandFile());
    CopyTo(target);
}

void frmMain::mnuFile_Click() {
    QAction* repeat = m_menus.Action(QStringLiteral("mnuCopyToSameTargetAsLast"));
    const FileCommands::Repeat state = m_fileCommands.RepeatState();
    repeat->setEnabled(state == FileCommands::Repeat::Usable);
    if (state == FileCommands::Repeat::TargetGone) {
        MsgBox(QStringLiteral("Target doesn't exist any more!"), kMbExclamation);
    }
}

// ---------------------------------------------------------------------------------------------
// Delete, Find target, wallpaper

void frmMain::DeleteCur(bool Recycle) {
    const QString path = CommandFile();
    if (Recycle) {
        // A declined or refused move leaves the file in place; the list is read again anyway.
        // A refused one says so, since the user expects the file gone.
        QString reason;
        if (RecycleFile(path, IsChecked(QStringLiteral("mnuRecycleBinConfirmation")), false,
                        &reason) == kRecycleFailed) {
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
    if (!FileExistsCheck(path)) {
        // The file is gone: its edits have nothing left to be saved into, and its error
        // no longer stands for a file.
        m_picture->SetEdited(false);
        m_failedFile.clear();
    }
    const int16_t before = m_file1.ListIndex();
    m_file1.Refresh();
    const int16_t next = IndexAfterDelete(before, m_file1.ListCount());
    if (next == kNoPicturesLeft) {
        m_picture->SetPicture(QImage());
        m_picture->Refresh(false);
        PictureLoaded(QString(), -1);
    } else if (next >= 0 && next != m_file1.ListIndex()) {
        m_file1.SetListIndex(next);
    } else if (next >= 0) {
        // The index is unchanged; load the entry unless it is still the picture shown (a
        // declined delete), since the list does not report an unchanged index.
        QString folder = m_file1.Path();
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        if (folder + m_file1.FileName() != CommandFile()) {
            File1_Click();
        }
    }
}

void frmMain::mnuFindTarget_Click() {
    ShowInFileManager(CommandFile());
}

void frmMain::mnuSetAsWallPaper_Click() {
    switch (FileCommands::PlanWallpaper(FileSituation(), m_picture->CurrentFile())) {
    case FileCommands::Wallpaper::NotAPicture:
        return;
    case FileCommands::Wallpaper::UnsafeName:
        // The wallpaper program's one argument separates its fields with "|"; a name holding
        // one would hand it fields of the name's making.
        MsgBox(QStringLiteral("The file name contains \"|\", which the wallpaper program cannot "
                              "take:\r\n") +
                   m_picture->CurrentFile(),
               kMbExclamation);
        return;
    case FileCommands::Wallpaper::Run:
        break;
    }
    setEnabled(false);
    QCoreApplication::processEvents();
    m_runProgramAndWait(m_env.programFolder + QString::fromLatin1(kWallpaperProgram),
                        {WallpaperArgument(m_picture->CurrentFile())});
    setEnabled(true);
}

} // namespace orv::viewer
