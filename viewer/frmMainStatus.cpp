// Keeping the main window in step with the picture: the status bar and info bar, the
// picture-loaded, picture-replaced and file-changed handlers, the recent lists and the zoom
// marks.

#include "common/CompactPath.h"
#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "picturebox/control/OrvPicture.h"
#include "scrollbar/ScrollBar.h"
#include "viewer/InfoBar.h"
#include "viewer/RecentFiles.h"
#include "viewer/StatusText.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>

namespace orv::viewer {
namespace {

// Section name under which recent files are stored in the recent-files ini file; AddRecentEntry
// writes under it and LoadRecentList reads from it.
const QString kRecentFilesSection = QStringLiteral("RecentFiles");
const QString kRecentFoldersSection = QStringLiteral("RecentFolders");
// Pixel width that each recent-menu path is shortened to, measured with the window's font, so long
// paths do not widen the menu.
constexpr int kRecentCaptionWidth = 250;

} // namespace

// Fills either the status bar panels (windowed) or the info bar line (full screen) from one
// PictureFacts, built from the list position, picture size, zoom and file size. With no picture,
// every status panel is cleared and the info bar is left as it is.
void frmMain::UpdateCaption() {
    if (!m_picture->HasPicture()) {
        for (QLabel* panel : m_panels) {
            panel->clear();
        }
        return;
    }
    PictureFacts facts;
    facts.currentFile = CommandFile();
    facts.listIndex = m_file1.ListIndex();
    facts.listCount = m_file1.ListCount();
    // A failed load has no picture of its own to give a size.
    facts.width = m_failedFile.isEmpty() ? m_picture->OrgPictureWidth() : 0;
    facts.height = m_failedFile.isEmpty() ? m_picture->OrgPictureHeight() : 0;
    facts.zoom = m_picture->Zoom();
    // A file that is gone by now, for example deleted after loading, leaves fileBytes at the value
    // PictureFacts starts with.
    if (FileExistsCheck(facts.currentFile)) {
        facts.fileBytes = static_cast<double>(FileSizeOf(facts.currentFile));
    }
    if (!m_fullScreen.On()) {
        if (m_picInfo->isVisible()) {
            m_picInfo->hide();
        }
        // StatusPanels yields five texts for panels 2 to 6 (indices 1 to 5), so m_panels must hold
        // at least six labels.
        const std::array<QString, 5> texts = StatusPanels(facts);
        for (int i = 0; i < 5; ++i) {
            m_panels[i + 1]->setText(texts[i]);
        }
        // Panel 1 last, shortened to the width the other panels leave it.
        QLabel* panel = m_panels[0];
        // Before layout the contents rectangle can report a negative width; clamping keeps
        // CompactPath's width at zero or more.
        const int width = std::max(0, panel->contentsRect().width());
        const QString shown = PathForDisplay(facts.currentFile);
        panel->setText(CompactPath(shown, width, panel->fontMetrics()));
        panel->setToolTip(shown);
    } else {
        m_picInfo->SetLine(InfoLine(facts));
    }
}

// With a picture, this records the path in both recent lists unless the load came from navigating,
// then enables the picture commands and toolbar. After a failed load, it then takes back what
// needs decoded pixels. Without a picture, it disables the picture, both scroll bars and the
// commands.
void frmMain::PictureLoaded(const QString& StrPath, int32_t) {
    // Raised with a path only by a load that succeeded: an earlier failure is over.
    if (!StrPath.isEmpty()) {
        m_failedFile.clear();
    }
    if (m_picture->HasPicture()) {
        if (!m_navigation.Navigating()) {
            AddRecentEntry(m_recentFilesIni, kRecentFilesSection, StrPath);
            // An empty path is passed on as an empty folder rather than the folder of an empty
            // name.
            AddRecentEntry(m_recentFoldersIni, kRecentFoldersSection,
                           StrPath.isEmpty() ? QString() : FolderOfPath(StrPath));
            LoadRecentMenu();
        }
        m_picture->setEnabled(true);
        for (const char* name : {"mnuSave", "mnuSaveAs", "mnuImage", "mnuSetAsWallPaper",
                                 "mnuFindTarget", "mnuCopyTo", "mnuDelete"}) {
            SetCommandEnabled(QString::fromLatin1(name), true);
        }
        for (const char* key : {"image", "magnify", "save", "saveas", "print"}) {
            SetToolbarEnabled(QString::fromLatin1(key), true);
        }
        // Next and previous need a second file to move to: a list count of 1 disables both
        // buttons, and 2 enables them.
        const bool several = m_file1.ListCount() >= 2;
        SetToolbarEnabled(QStringLiteral("next"), several);
        SetToolbarEnabled(QStringLiteral("previous"), several);
        SetToolbarEnabled(QStringLiteral("rotate_left"), true);
        SetToolbarEnabled(QStringLiteral("rotate_right"), true);
        m_currentFilePath = CommandFile();
        m_currentFileName = FileNameOfPath(m_currentFilePath);
        ZoomingHandler();
        SetCommandEnabled(QStringLiteral("mnuPrint"), true);
        // This must run after the broad enabling above, because it switches some of the same
        // commands and buttons off again.
        if (!m_failedFile.isEmpty()) {
            ApplyFailedLoadState();
        }
        // Runs after m_currentFilePath is set and the zoom handled, so the panels show the new
        // file and zoom.
        UpdateCaption();
    } else {
        for (const char* name : {"mnuPrint", "mnuFindTarget", "mnuCopyTo", "mnuDelete"}) {
            SetCommandEnabled(QString::fromLatin1(name), false);
        }
        m_picture->setEnabled(false);
        // Nothing to scroll: the bars must not keep the last picture's range.
        m_hs->SetEnabled(false);
        m_vs->SetEnabled(false);
        for (const char* name : {"mnuSave", "mnuSaveAs", "mnuImage", "mnuSetAsWallPaper"}) {
            SetCommandEnabled(QString::fromLatin1(name), false);
        }
        for (const char* key : {"image", "magnify", "save", "saveas", "next", "previous",
                                "rotate_left", "rotate_right", "print"}) {
            SetToolbarEnabled(QString::fromLatin1(key), false);
        }
    }
}

// A failed load still names a real file, so the file-level commands (find target, copy, delete,
// print) stay usable. Everything that needs the decoded image (save, image, wallpaper, magnify,
// rotate) is switched off.
void frmMain::ApplyFailedLoadState() {
    for (const char* name : {"mnuSave", "mnuSaveAs", "mnuImage", "mnuSetAsWallPaper"}) {
        SetCommandEnabled(QString::fromLatin1(name), false);
    }
    for (const char* name : {"mnuFindTarget", "mnuCopyTo", "mnuDelete", "mnuPrint"}) {
        SetCommandEnabled(QString::fromLatin1(name), true);
    }
    for (const char* key : {"image", "magnify", "save", "saveas", "rotate_left", "rotate_right"}) {
        SetToolbarEnabled(QString::fromLatin1(key), false);
    }
}

void frmMain::PictureReplaced() {
    // Only the control's enabled state follows the new content; menus, toolbar and caption are
    // left as they are.
    m_picture->setEnabled(m_picture->HasPicture());
}

void frmMain::FileChanged(const QString& NewFile) {
    m_currentFilePath = NewFile;
    m_currentFileName = FileNameOfPath(m_currentFilePath);
    ZoomingHandler();
    // Called even though ZoomingHandler may have updated the caption already, because
    // ZoomingHandler skips that step while the picture control is disabled.
    UpdateCaption();
}

void frmMain::mnuShowInfoBar_Click() {
    // Only full screen shows the info bar; in windowed mode UpdateCaption hides it on every call.
    if (m_fullScreen.On()) {
        m_picInfo->setVisible(IsChecked(QStringLiteral("mnuShowInfoBar")));
        LayoutPass();
    }
}

// ---------------------------------------------------------------------------------------------
// Recent lists

void frmMain::LoadRecentList(const QString& arrayName, const QString& iniFile,
                             const QString& section, bool disableIfUnavailable) {
    // Element 0 is reset to a disabled "Empty" placeholder with no path, so an empty or unreadable
    // list still leaves one visible entry. The loop then overwrites it from index 0 when entries
    // exist.
    m_menus.TrimArray(arrayName);
    QAction* first = m_menus.Action(arrayName + QStringLiteral("(0)"));
    first->setText(QStringLiteral("Empty"));
    first->setEnabled(false);
    first->setData(QString());
    const QList<RecentEntry> entries = ReadRecentList(iniFile, section, disableIfUnavailable);
    for (int i = 0; i < entries.size(); ++i) {
        // The caption is the index, a space and the compacted path, for example "2 " followed by a
        // path shortened to 250 pixels; the full path is kept in the action's data.
        const QString caption =
            QString::number(i) + QLatin1Char(' ') +
            CompactPath(PathForDisplay(entries[i].path), kRecentCaptionWidth, fontMetrics());
        QAction* element = m_menus.AddArrayElement(arrayName, i, caption);
        element->setData(entries[i].path);
        element->setVisible(true);
        element->setEnabled(entries[i].enabled);
        // Only elements from index 1 on are connected here; element 0 gets no handler in this
        // method.
        if (i > 0) {
            connect(element, &QAction::triggered, this, [this, arrayName, i] {
                // The array name captured by value picks the handler, so one lambda serves both
                // the file and the folder menus.
                if (arrayName == QLatin1String("mnuRecent")) {
                    mnuRecent_Click(i);
                } else {
                    mnuRecentFolders_Click(i);
                }
            });
        }
    }
}

void frmMain::LoadRecentMenu() {
    LoadRecentList(QStringLiteral("mnuRecent"), m_recentFilesIni, kRecentFilesSection,
                   IsChecked(QStringLiteral("mnuRecentFilesDisUnav")));
    LoadRecentList(QStringLiteral("mnuRecentFolders"), m_recentFoldersIni, kRecentFoldersSection,
                   IsChecked(QStringLiteral("mnuRecentFolderDisUnav")));
}

// Opens the path stored in the chosen entry's data; an index with no action does nothing.
void frmMain::mnuRecent_Click(int Index) {
    const QAction* element = m_menus.Action(QStringLiteral("mnuRecent(%1)").arg(Index));
    if (element == nullptr) {
        return;
    }
    m_currentFilePath = element->data().toString();
    m_currentFileName = FileNameOfPath(m_currentFilePath);
    SetListFileIndex(true);
}

void frmMain::mnuRecentFolders_Click(int Index) {
    const QAction* element = m_menus.Action(QStringLiteral("mnuRecentFolders(%1)").arg(Index));
    if (element == nullptr) {
        return;
    }
    // The first folder entry whose extension occurs in the load pattern (a case-insensitive
    // substring test) becomes the current file, and the search stops there.
    QString folder = element->data().toString();
    const QString pattern = m_picture->Formats().FreeImageLoadPatternExt();
    for (const QString& file : ListFolderEntries(folder, QStringLiteral("*.*"))) {
        if (pattern.contains(ExtensionOfPath(file, false), Qt::CaseInsensitive)) {
            // The separator is added only once, just before the matching file's name is joined to
            // the folder.
            if (!folder.endsWith(QLatin1Char('/'))) {
                folder += QLatin1Char('/');
            }
            m_currentFilePath = folder + file;
            m_currentFileName = file;
            SetListFileIndex(true);
            return;
        }
    }
    // Reached when no entry matches, including when the folder is empty or cannot be listed.
    MsgBox(QStringLiteral("Folder does not contain any supported files!"), kMbExclamation);
}

void frmMain::mnuClearRecentList_Click() {
    if (QFile::exists(m_recentFilesIni)) {
        // The file is made owner-readable and writable before removal. LoadRecentMenu then
        // rebuilds both menus, showing the cleared list as "Empty".
        QFile::setPermissions(m_recentFilesIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(m_recentFilesIni);
    }
    LoadRecentMenu();
}

void frmMain::mnuClearRecentFolders_Click() {
    if (QFile::exists(m_recentFoldersIni)) {
        QFile::setPermissions(m_recentFoldersIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(m_recentFoldersIni);
    }
    LoadRecentMenu();
}

// ---------------------------------------------------------------------------------------------
// Zoom

void frmMain::SetAutoZoom() {
    // Updates are locked for the zoom change unless a caller already locked them, and unlocked at
    // the end only if this method locked them and the startup lock is off.
    const bool wasLocked = m_picture->LockUpdate();
    if (!wasLocked) {
        m_picture->SetLockUpdate(true);
    }
    // A picture larger than the control in either dimension counts as big. For example, 4000×3000
    // in an 800×600 control switches to zoom-to-window, while 640×480 keeps zoom from original.
    const bool big = m_picture->OrgPictureWidth() > m_picture->width() ||
                     m_picture->OrgPictureHeight() > m_picture->height();
    if (big && m_picture->ZoomFromOriginal()) {
        m_picture->SetZoomFromOriginal(false);
        m_menus.Action(QStringLiteral("mnuZoomWindow"))->setChecked(true);
    } else if (!big && !m_picture->ZoomFromOriginal()) {
        m_picture->SetZoomFromOriginal(true);
        m_menus.Action(QStringLiteral("mnuZoomWindow"))->setChecked(false);
    }
    // Zoom 100 applies in both modes: 100 % of the original size, or of the window fit.
    m_picture->SetZoom(100);
    if (!m_startupLock && !wasLocked) {
        m_picture->SetLockUpdate(false);
    }
}

void frmMain::SetZoomIndex() {
    // Menu item i checks when the zoom equals zooms[i]. A zoom of 75 checks item 3, while 60
    // matches no preset and checks the custom item instead.
    const int16_t zooms[] = {1000, 500, 100, 75, 50, 25};
    bool found = false;
    for (int i = 0; i < 6; ++i) {
        const bool match = m_picture->Zoom() == zooms[i];
        m_menus.Action(QStringLiteral("mnuZoomIndex(%1)").arg(i))->setChecked(match);
        found = found || match;
    }
    m_menus.Action(QStringLiteral("mnuZoomCustom"))->setChecked(!found);
}

void frmMain::ZoomingHandler() {
    // A disabled picture control means no picture, so scroll bars, caption and zoom marks are left
    // untouched.
    if (m_picture->isEnabled()) {
        UpdateScrollBars();
        UpdateCaption();
        SetZoomIndex();
    }
}

} // namespace orv::viewer
