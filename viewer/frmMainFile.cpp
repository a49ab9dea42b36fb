// The File menu's commands: one-line forwards to FileCommands, and the window's side of them
// (its state, its list and its captions).

#include "common/Paths.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/FileCommandRules.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QMenu>

namespace orv::viewer {

void frmMain::RegisterFileCommands() {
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

void frmMain::mnuSave_Click() {
    m_fileCommands.Save();
}

void frmMain::mnuSaveAs_Click() {
    m_fileCommands.SaveAs();
}

bool frmMain::MayDiscardEdits() {
    return m_fileCommands.MayDiscardEdits();
}

void frmMain::CopyTo(QString& strTo) {
    m_fileCommands.CopyTo(strTo);
}

void frmMain::mnuCopyTo_Click() {
    m_fileCommands.CopyTo(QString());
}

void frmMain::mnuCopyToSameTargetAsLast_Click() {
    m_fileCommands.RepeatCopy();
}

void frmMain::mnuFile_Click() {
    m_menus.Action(QStringLiteral("mnuCopyToSameTargetAsLast"))
        ->setEnabled(m_fileCommands.CheckRepeatCopy());
}

void frmMain::DeleteCur(bool Recycle) {
    m_fileCommands.Delete(Recycle);
}

void frmMain::mnuFindTarget_Click() {
    m_fileCommands.FindTarget();
}

void frmMain::mnuSetAsWallPaper_Click() {
    m_fileCommands.SetAsWallpaper();
}

// ---------------------------------------------------------------------------------------------
// The window's side of the file commands

QWidget* frmMain::DialogOwner() {
    return this;
}

OrvPicture& frmMain::PictureControl() {
    return *m_picture;
}

FileCommands::Situation frmMain::FileSituation() const {
    return {m_readOnly, !m_failedFile.isEmpty()};
}

QString frmMain::CommandFile() const {
    return m_failedFile.isEmpty() ? m_picture->CurrentFile() : m_failedFile;
}

bool frmMain::OptionChecked(const QString& menuName) const {
    return IsChecked(menuName);
}

QString frmMain::ProgramFolder() const {
    return m_env.programFolder;
}

void frmMain::PictureFileWritten() {
    SetListFileIndex(true);
}

void frmMain::PictureFileRenamed() {
    m_currentFileName = FileNameOfPath(m_picture->CurrentFile());
    m_currentFilePath = m_picture->CurrentFile();
}

void frmMain::CommandFileRemoved() {
    m_failedFile.clear();
}

void frmMain::ShowAfterDelete() {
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

} // namespace orv::viewer
