// Folder navigation of the main window: pointing the file list at a folder, loading the
// selected entry, stepping through the folder and the open dialog.

#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/document/PictureLoader.h"
#include "viewer/FirstPicture.h"
#include "viewer/frmMain.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace orv::viewer {

void frmMain::SetListFileIndex(bool Execute) {
    const QString folderBefore = m_file1.Path();
    m_file1.SetPath(FolderOfPath(m_currentFilePath));
    if (m_file1.Path() != folderBefore) {
        // The neighbours preloaded in the folder before are no neighbours any more.
        m_loader->DropPreloads();
    }
    const int16_t index = m_file1.IndexOf(m_currentFileName);
    if (index >= 0) {
        if (Execute) {
            m_file1.SetListIndex(index);
        } else {
            m_navigation.SelectOnly(index);
        }
    }
    UpdateCaption();
}

void frmMain::OpenFile(const QString& StrPath) {
    m_currentFilePath = StrPath;
    m_currentFileName = FileNameOfPath(StrPath);
    SetListFileIndex(true);
}

QString frmMain::ListEntryPath(int16_t index) const {
    QString folder = m_file1.Path();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + m_file1.List(index);
}

void frmMain::File1_Click() {
    if (m_navigation.SelectingOnly()) {
        return;
    }
    if (!MayDiscardEdits()) {
        // The edited picture stays: the list goes back to its file without loading anything.
        m_currentFilePath = m_picture->CurrentFile();
        m_currentFileName = FileNameOfPath(m_currentFilePath);
        SetListFileIndex(false);
        return;
    }
    const QString path = ListEntryPath(m_file1.ListIndex());
    m_currentFilePath = path;
    if (FileExistsCheck(path)) {
        const int32_t format =
            m_picture->Formats().GetFIFFormatFromExtension(ExtensionOfPath(path, false));
        if (UsesSystemLoader(path)) {
            CancelPendingLoad();
            BusyPointer busy(this);
            m_picture->SetLockUpdate(true);
            QString loadPath = path;
            ShowLoadOutcome(path, m_picture->LoadFreeImage(loadPath, format, QString(), true));
            return;
        }
        // The window goes on while the picture is decoded; a newer request replaces this one.
        // A picture still waiting for its full decode is no edit, and is not waited for here.
        m_approvedSource = m_picture->Edited() ? m_picture->GetPicture().cacheKey() : 0;
        m_pendingNavigating = m_navigation.Navigating();
        if (!m_loadBusy) {
            m_loadBusy.emplace(this);
        }
        m_pendingOptions = m_picture->DecodeOptionsFor(format);
        m_loader->Load(path, m_pendingOptions,
                       FirstFrameOptions(m_pendingOptions, path, format, FirstFrameBox()));
        return;
    }
    CancelPendingLoad();
    m_picture->SetLockUpdate(true);
    MsgBox(QStringLiteral("Error opening picture,file no longer exist!\r\nFile list is now "
                          "refreshed!"),
           kMbExclamation);
    {
        BusyPointer busy(this);
        m_file1.Refresh();
        if (m_file1.ListCount() > 0) {
            // Only the selection moves; the entry is not loaded.
            m_navigation.SelectOnly(0);
        } else {
            m_failedFile.clear();
            m_picture->SetPicture(QImage());
            m_picture->Refresh(false);
        }
        PictureLoaded(QString(), -1);
    }
    FinishLoad();
}

QSize frmMain::FirstFrameBox() const {
    // A first frame helps only where the picture is shown fitted to the window.
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        return m_picture->size();
    }
    if (!m_picture->ZoomFromOriginal()) {
        return m_picture->size() * (std::max<int>(100, m_picture->Zoom()) / 100.0);
    }
    return {};
}

void frmMain::PictureArrived(const QString& path, modFreeImage::DecodeResult result) {
    if (result.Ok() && result.scaleDenominator <= 1 && m_picture->AwaitsFullPicture() &&
        m_picture->CurrentFile() == path) {
        // The full picture behind the first frame on screen.
        m_picture->InstallFullPicture(std::move(result));
        return;
    }
    m_loadBusy.reset();
    if (m_picture->Edited() && m_picture->GetPicture().cacheKey() != m_approvedSource &&
        !MayDiscardEdits()) {
        // The picture was edited while the new one was on its way, and the edits stay; the full
        // decode behind a first frame is not wanted either.
        CancelPendingLoad();
        m_currentFilePath = m_picture->CurrentFile();
        m_currentFileName = FileNameOfPath(m_currentFilePath);
        SetListFileIndex(false);
        return;
    }
    // The picture's events see the navigation state of the request they answer.
    const bool navigating = m_navigation.SetNavigating(m_pendingNavigating);
    m_picture->SetLockUpdate(true);
    if (result.Ok() && result.scaleDenominator > 1) {
        // A first frame: the picture counts as loaded now, and its full decode follows.
        const std::shared_ptr<orv::PictureLoader> loader = m_loader;
        ShowLoadOutcome(path,
                        m_picture->InstallFirstFrame(
                            path, std::move(result), m_pendingOptions,
                            [loader](const QString& p) { return loader->TakeRequested(p); }, true));
    } else {
        ShowLoadOutcome(path, m_picture->InstallDecoded(path, std::move(result), true));
    }
    m_navigation.SetNavigating(navigating);
}

void frmMain::ShowLoadOutcome(const QString& path, bool loaded) {
    if (!loaded) {
        ShowErrorPic(path);
    } else {
        m_lbError->hide();
        m_lastFolderPath = FolderOfPath(m_picture->CurrentFile());
    }
    FinishLoad();
    // After the events already queued, the first frame's paint among them: a neighbour's decode
    // started now would take a core from the picture the user is waiting for.
    QTimer::singleShot(0, this, &frmMain::PreloadNeighbours);
}

void frmMain::FinishLoad() {
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    }
    if (!m_startupLock) {
        // The fast frame first, so that the picture is there at once; the smooth one follows.
        m_picture->UnlockUpdateInitial();
    }
}

void frmMain::CancelPendingLoad() {
    m_loader->Cancel();
    m_loadBusy.reset();
}

void frmMain::PreloadNeighbours() {
    std::vector<orv::PictureLoader::PreloadItem> neighbours;
    for (const int16_t neighbour : m_navigation.Neighbours()) {
        const QString path = ListEntryPath(neighbour);
        if (!UsesSystemLoader(path)) {
            const int32_t format =
                m_picture->Formats().GetFIFFormatFromExtension(ExtensionOfPath(path, false));
            neighbours.push_back({path, m_picture->DecodeOptionsFor(format)});
        }
    }
    m_loader->Preload(neighbours);
}

void frmMain::ShowNext() {
    if (m_navigation.Next()) {
        UpdateCaption();
    }
    m_slideShow.Restart();
}

void frmMain::ShowPrevious() {
    if (m_navigation.Previous()) {
        UpdateCaption();
    }
    m_slideShow.Restart();
}

void frmMain::ShowFirst() {
    m_navigation.First();
    UpdateCaption();
}

void frmMain::ShowLast() {
    m_navigation.Last();
    UpdateCaption();
}

void frmMain::mnuOpen_Click() {
    if (!MayDiscardEdits()) {
        return;
    }
    CancelPendingLoad();
    m_picture->SetLockUpdate(true);
    QString path;
    // A cancelled open dialog makes the load return true with no error, so a failed load below
    // never carries the dialog-cancelled code; the check keeps a cancel that a control reports
    // as an error from showing a message.
    const bool ok = m_picture->LoadFreeImage(path, -1, m_lastFolderPath);
    if (ok) {
        // A picture was loaded (the dialog was not cancelled): an earlier error is over.
        if (!path.isEmpty()) {
            m_lbError->hide();
        }
        SetListFileIndex(false);
        PreloadNeighbours();
    } else if (m_picture->LastErrorCode() != kErrDialogCancelled) {
        MsgBox(PictureFailureMessage(QStringLiteral("load"), m_picture->LastErrorDescription(),
                                     m_picture->LastErrorCode()),
               m_picture->LastErrorFlag());
    }
    PictureLoaded(QString(), -1);
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    }
    if (!m_startupLock) {
        m_picture->SetLockUpdate(false);
    }
}

} // namespace orv::viewer
