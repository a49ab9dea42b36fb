// The File menu's commands on the current picture file: Save and Save As, Copy To and Repeat
// Copy To, Delete, Find target and Set As Wallpaper, and the File menu's opening check.

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/Shell.h"
#include "common/Trash.h"
#include "viewer/FileCommandRules.h"
#include "viewer/dialogs/frmCopyTo.h"
#include "viewer/dialogs/frmImageQuality.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace orv::viewer {

namespace {

// The quality both save commands start from; a quality below 1 means the dialog was cancelled.
constexpr int32_t kDefaultSaveQuality = 85;

// The error a delete refused by the file system reports (path or file access error).
constexpr int32_t kErrPathFileAccess = 75;

} // namespace

void frmMain::RegisterFileCommands() {
    AskSaveQuality = [](QWidget* owner, int32_t quality) {
        return frmImageQuality::Ask(owner, quality);
    };
    RunProgramAndWait = [](const QString& program, const QStringList& arguments) {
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
    MsgBox(QStringLiteral("Unable to save picture.\r\n") + m_picture->LastErrorDescription() +
               QStringLiteral("\r\nCode ") + QString::number(m_picture->LastErrorCode()) +
               QStringLiteral("\r\n\r\nFile may be corrupted ,have incorrect extension, be very "
                              "large etc."),
           m_picture->LastErrorFlag());
}

void frmMain::mnuSave_Click() {
    SaveQuality = kDefaultSaveQuality;
    const FormatRegistry& formats = m_picture->Formats();
    const QString ext = ExtensionOfPath(m_picture->CurrentFile(), false);
    const int32_t index = formats.FreeImageGetFormatIndex(ext);
    if (!formats.FreeImageFormatCanSave(index)) {
        mnuSaveAs_Click();
        return;
    }
    if (formats.FreeImageCanSetQualitySave(index)) {
        SaveQuality = AskSaveQuality(this, SaveQuality);
        if (SaveQuality < 1) {
            return;
        }
    }
    QString path = m_picture->CurrentFile();
    if (!m_picture->SaveFreeImage(path, SaveQuality, formats.GetFIFFormatFromExtension(ext),
                                  true)) {
        ShowSaveError();
    }
    SetListFileIndex(true);
}

void frmMain::mnuSaveAs_Click() {
    SaveQuality = kDefaultSaveQuality;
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
        return;
    }
    const QString saveExt = formats.FreeImageGetSaveExt(filterIndex);
    path = WithSaveExtension(path, saveExt);
    if (FileExistsCheck(path) &&
        MsgBox(QStringLiteral("File \"") + path +
                   QStringLiteral("\"\r\n\r\nAlready exist!\r\n\r\nOverwrite?"),
               kMbOKCancel | kMbExclamation) != kIdOK) {
        return;
    }
    const int32_t saveIndex = formats.FreeImageGetFormatIndex(saveExt);
    if (!formats.FreeImageFormatCanSave(saveIndex)) {
        MsgBox(QStringLiteral("Cannot save image format!"), kMbExclamation);
        return;
    }
    if (formats.FreeImageCanSetQualitySave(saveIndex)) {
        SaveQuality = AskSaveQuality(this, SaveQuality);
        if (SaveQuality < 1) {
            return;
        }
    }
    if (!m_picture->SaveFreeImage(path, SaveQuality, formats.GetFIFFormatFromExtension(saveExt),
                                  true)) {
        ShowSaveError();
        return;
    }
    CurrentFileName = FileNameOfPath(m_picture->CurrentFile());
    CurrentFilePath = m_picture->CurrentFile();
    SetListFileIndex(true);
}

// ---------------------------------------------------------------------------------------------
// Copy To

void frmMain::CopyTo(QString& strTo) {
    const QString source = m_picture->CurrentFile();
    QString target;
    for (;;) {
        if (strTo.isEmpty()) {
            const QString folder = BrowseFolder(this, QStringLiteral("Copy file to.."));
            if (folder.isEmpty()) {
                return;
            }
            target = CopyTargetIn(folder, source);
        } else {
            target = CopyTargetPath;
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
    CopySourcePath = source;
    CopyTargetPath = target;
    frmCopyTo dialog(CopySourcePath, CopyTargetPath, this);
    dialog.exec();
}

void frmMain::mnuCopyTo_Click() {
    QString none;
    CopyTo(none);
}

void frmMain::mnuCopyToSameTargetAsLast_Click() {
    CopyTargetPath = CopyTargetIn(FolderOfPath(CopyTargetPath), m_picture->CurrentFile());
    QString target = CopyTargetPath;
    CopyTo(target);
}

void frmMain::mnuFile_Click() {
    QAction* repeat = m_menus.Action(QStringLiteral("mnuCopyToSameTargetAsLast"));
    repeat->setEnabled(false);
    if (CopyTargetPath.isEmpty()) {
        return;
    }
    if (FolderExistsCheck(FolderOfPath(CopyTargetPath))) {
        repeat->setEnabled(true);
    } else {
        MsgBox(QStringLiteral("Target doesn't exist any more!"), kMbExclamation);
    }
}

// ---------------------------------------------------------------------------------------------
// Delete, Find target, wallpaper

void frmMain::DeleteCur(bool Recycle) {
    const QString path = m_picture->CurrentFile();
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
        if (!QFileInfo(path).permissions().testFlag(QFileDevice::WriteOwner) ||
            !QFile::remove(path)) {
            MsgBox(QStringLiteral("File is Read Only, unable to delete!\r\nCode ") +
                       QString::number(kErrPathFileAccess),
                   kMbCritical);
            return;
        }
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
        if (folder + m_file1.FileName() != m_picture->CurrentFile()) {
            File1_Click();
        }
    }
}

void frmMain::mnuFindTarget_Click() {
    ShowInFileManager(m_picture->CurrentFile());
}

void frmMain::mnuSetAsWallPaper_Click() {
    // The wallpaper program's one argument separates its fields with "|"; a name holding one
    // would hand it fields of the name's making.
    if (!IsWallpaperSafeName(m_picture->CurrentFile())) {
        MsgBox(QStringLiteral("The file name contains \"|\", which the wallpaper program cannot "
                              "take:\r\n") +
                   m_picture->CurrentFile(),
               kMbExclamation);
        return;
    }
    setEnabled(false);
    QCoreApplication::processEvents();
    RunProgramAndWait(m_env.programFolder + QString::fromLatin1(kWallpaperProgram),
                      {WallpaperArgument(m_picture->CurrentFile())});
    setEnabled(true);
}

} // namespace orv::viewer
