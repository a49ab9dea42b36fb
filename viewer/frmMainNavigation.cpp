// Folder navigation of the main window: pointing the file list at a folder, loading the
// selected entry, stepping through the folder and the open dialog.

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/TimerUtil.h"
#include "viewer/Hourglass.h"
#include "viewer/frmMain.h"

#include <QApplication>
#include <optional>

namespace orv::viewer {

void frmMain::SetListFileIndex(bool Execute) {
    m_file1.SetPath(FolderOfPath(CurrentFilePath));
    const int16_t index = m_file1.IndexOf(CurrentFileName);
    if (index >= 0) {
        if (!Execute) {
            ListSelectOnly = true;
        }
        m_file1.SetListIndex(index);
        if (!Execute) {
            ListSelectOnly = false;
        }
    }
    UpdateCaption();
}

void frmMain::OpenFile(const QString& StrPath) {
    CurrentFilePath = StrPath;
    CurrentFileName = FileNameOfPath(StrPath);
    SetListFileIndex(true);
}

void frmMain::File1_Click() {
    if (ListSelectOnly || m_clickGuard) {
        return;
    }
    if (!MayDiscardEdits()) {
        // The edited picture stays: the list goes back to its file without loading anything.
        CurrentFilePath = m_picture->CurrentFile();
        CurrentFileName = FileNameOfPath(CurrentFilePath);
        SetListFileIndex(false);
        return;
    }
    m_clickGuard = true;
    std::optional<Hourglass> busy(std::in_place, this);
    QString folder = m_file1.Path();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    const QString path = folder + m_file1.FileName();
    CurrentFilePath = path;
    m_picture->SetLockUpdate(true);
    if (FileExistsCheck(path)) {
        const int32_t format =
            m_picture->Formats().GetFIFFormatFromExtension(ExtensionOfPath(path, false));
        QString loadPath = path;
        if (!m_picture->LoadFreeImage(loadPath, format, QString(), true)) {
            ShowErrorPic(path);
        } else {
            m_lbError->hide();
            LastFolderPath = FolderOfPath(m_picture->CurrentFile());
        }
    } else {
        busy.reset();
        MsgBox(QStringLiteral("Error opening picture,file no longer exist!\r\nFile list is now "
                              "refreshed!"),
               kMbExclamation);
        busy.emplace(this);
        m_file1.Refresh();
        if (m_file1.ListCount() > 0) {
            // The guard is still set, so this selection loads nothing.
            m_file1.SetListIndex(0);
        } else {
            m_failedFile.clear();
            m_picture->SetPicture(QImage());
            m_picture->Refresh(false);
        }
        PictureLoaded(QString(), -1);
    }
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    }
    if (!StartupLock) {
        m_picture->SetLockUpdate(false);
    }
    busy.reset();
    m_clickGuard = false;
}

void frmMain::ShowNext() {
    ListNavigating = true;
    if (m_file1.ListCount() > 0) {
        const int16_t index = m_file1.ListIndex();
        m_file1.SetListIndex(index < m_file1.ListCount() - 1 ? static_cast<int16_t>(index + 1)
                                                             : int16_t{0});
        UpdateCaption();
    }
    RestartSlideTimer();
    ListNavigating = false;
}

void frmMain::ShowPrevious() {
    ListNavigating = true;
    if (m_file1.ListCount() > 0) {
        const int16_t index = m_file1.ListIndex();
        if (index == 0) {
            m_file1.SetListIndex(static_cast<int16_t>(m_file1.ListCount() - 1));
        } else if (index > 0) {
            m_file1.SetListIndex(static_cast<int16_t>(index - 1));
        }
        UpdateCaption();
    }
    RestartSlideTimer();
    ListNavigating = false;
}

void frmMain::ShowFirst() {
    if (m_file1.ListCount() > 0 && m_file1.ListIndex() != 0) {
        m_file1.SetListIndex(0);
    }
    UpdateCaption();
}

void frmMain::ShowLast() {
    const int16_t last = static_cast<int16_t>(m_file1.ListCount() - 1);
    if (last >= 0 && m_file1.ListIndex() != last) {
        m_file1.SetListIndex(last);
    }
    UpdateCaption();
}

void frmMain::RestartSlideTimer() {
    if (m_slideTimer.isActive()) {
        RearmTimer(m_slideTimer, SlideInterval);
    }
}

void frmMain::mnuOpen_Click() {
    if (!MayDiscardEdits()) {
        return;
    }
    m_picture->SetLockUpdate(true);
    QString path;
    const bool ok = m_picture->LoadFreeImage(path, -1, LastFolderPath);
    if (ok) {
        // A picture was loaded (the dialog was not cancelled): an earlier error is over.
        if (!path.isEmpty()) {
            m_lbError->hide();
        }
        SetListFileIndex(false);
    } else if (m_picture->LastErrorCode() != 32755) {
        MsgBox(QStringLiteral("Unable to load picture.\r\n") + m_picture->LastErrorDescription() +
                   QStringLiteral("\r\nCode ") + QString::number(m_picture->LastErrorCode()) +
                   QStringLiteral("\r\n\r\nFile may be corrupted ,have incorrect extension, be "
                                  "very large etc."),
               m_picture->LastErrorFlag());
    }
    PictureLoaded(QString(), -1);
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    }
    if (!StartupLock) {
        m_picture->SetLockUpdate(false);
    }
    QCoreApplication::processEvents();
}

} // namespace orv::viewer
