#pragma once
// The viewer's main window: the picture control, the menu tree, the toolbar, the status bar,
// the hidden file list, the info bar, the cover panel and the error label, and the handlers
// that tie them together. Behaviour that needs no window lives in the plain classes beside it
// (command line, file list, recent lists, status texts, settings).

#include "picturebox/control/OrvPicture.h"
#include "viewer/FileList.h"
#include "viewer/MenuTree.h"
#include "viewer/dialogs/ResizeValues.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <cstdint>
#include <functional>

namespace orv::viewer {

// Where the viewer runs: its program folder (icons/, PAL/, plugins/ beside it, ending with
// "/"), the command text and the working folder that relative names are taken against.
struct ViewerEnvironment {
    QString programFolder;
    QString commandLine;
    QString workingFolder;
};

class InfoBar;
class ProgressStrip;

class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(const ViewerEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up sequence. False when the program must end at once (an icon is missing).
    bool Form_Load();

    // ---- Program-wide values ----
    QString CurrentFilePath;
    QString CurrentFileName;
    QString SwitchBlock;
    QString StartFilePath;
    QString LastFolderPath;
    bool StartupLock = false;
    bool LayoutHold = false;
    bool FullScreenOn = false;
    int32_t SlideInterval = 5000;
    bool ListNavigating = false;
    bool ListSelectOnly = false;
    // The repeat memory of the last filter or plug-in command.
    int32_t LastFilter = 0;
    bool LastFilterIsPlugin = false;
    ResizeDialogValues ResizeValues;

    // ---- Parts of the window (for handlers and tests) ----
    orv::OrvPicture* Picture() const { return m_picture; }
    FileList& File1() { return m_file1; }
    MenuTree& Menus() { return m_menus; }
    QToolBar* Toolbar1() const { return m_toolbar; }
    QToolButton* ToolbarButton(const QString& key) const;
    QString StatusPanelText(int panel) const;
    QLabel* ErrorLabel() const { return m_lbError; }
    const QString& InfoBarText() const;
    const QString& RecentFilesIni() const { return m_recentFilesIni; }
    const QString& RecentFoldersIni() const { return m_recentFoldersIni; }
    bool IsChecked(const QString& menuName) const;

    // ---- Commands and handlers ----
    void ProcessCMD();
    void ShowErrorPic(const QString& ErrPicturePath);
    bool LoadIcons();
    void SetListFileIndex(bool Execute);
    void OpenFile(const QString& StrPath);
    void File1_Click();
    void ShowNext();
    void ShowPrevious();
    void ShowFirst();
    void ShowLast();
    void mnuOpen_Click();
    void UpdateCaption();
    void PictureLoaded(const QString& StrPath, int32_t FIFType);
    void PictureReplaced();
    void FileChanged(const QString& NewFile);
    void LoadRecentMenu();
    void mnuRecent_Click(int Index);
    void mnuRecentFolders_Click(int Index);
    void mnuClearRecentList_Click();
    void mnuClearRecentFolders_Click();
    void mnuShowInfoBar_Click();
    void SetAutoZoom();
    void SetZoomIndex();
    void ZoomingHandler();
    // Key-down dispatch with a virtual-key code and the modifier mask (Shift 1, Ctrl 2, Alt 4).
    void KeybHandler(int16_t& KeyCode, int16_t& Shift);
    void KeybHandlerUP(int16_t& KeyCode, int16_t& Shift);
    // Runs a call into the picture control; an error it raises is shown as its description and
    // number (critical icon) and the program goes on. False when it raised one.
    bool RunControlCall(const std::function<void()>& call);
    void SetRepeatFilterMenu();
    void mnuRepeatLastFilter_Click();
    void mnuWebSafe_Click();
    void mnuResampleToZoom_Click();
    void mnuResize_Click();
    // Resizes the picture to width x height unless it has that size, with the restore on
    // failure and the zoom afterwards.
    void ResampleTo(int32_t width, int32_t height);
    // The picture control's OSDDraw: zoom texts say what the zoom is relative to.
    void OnOSDDraw(QString& OSDString, bool& Cancel);
    // The context menu, at client position (x, y) of the picture; (0, 0) means one third of
    // the client area.
    void PopupContextMenu(int x, int y);
    // Runs the command of a menu entry by the entry's name; false when it has none.
    bool RunCommand(const QString& menuName);
    void Toolbar1_ButtonClick(const QString& key);
    void mnuStartSlideShow_Click();
    bool SlideShowRunning() const;
    void SlideTimer_Timer();
    QTimer& SlideTimer() { return m_slideTimer; }
    // A layout pass: places the error label and the cover panel.
    void LayoutPass();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RegisterCommands();
    void RegisterImageCommands();
    void RegisterAssociationCommands();
    void BuildToolbar();
    void BuildStatusBar();
    void WireMenus();
    void Form_Unload();
    void ApplyWindowSettings();
    void ApplyGeneralSettings();
    void ApplySwitches();
    void SetBackColor(uint32_t color);
    void SetCommandEnabled(const QString& name, bool enabled);
    void SetToolbarEnabled(const QString& key, bool enabled);
    void LoadRecentList(const QString& arrayName, const QString& iniFile, const QString& section,
                        bool disableIfUnavailable);
    void RestartSlideTimer();
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    ViewerEnvironment m_env;
    QString m_recentFilesIni;
    QString m_recentFoldersIni;
    orv::OrvPicture* m_picture = nullptr;
    MenuTree m_menus;
    QToolBar* m_toolbar = nullptr;
    QHash<QString, QToolButton*> m_toolButtons;
    QHash<QString, QIcon> m_icons;
    std::array<QLabel*, 6> m_panels{};
    QLabel* m_lbError = nullptr;
    QWidget* m_picHide = nullptr;
    InfoBar* m_picInfo = nullptr;
    ProgressStrip* m_picProc = nullptr;
    FileList m_file1;
    QTimer m_focusTimer;
    QTimer m_unlockTimer;
    QTimer m_slideTimer;
    QHash<QString, std::function<void()>> m_commands;
    uint32_t m_backColor = 0x8000000C;
    bool m_clickGuard = false;
    bool m_exiting = false;
    bool m_loaded = false;
    bool m_zoomedWhilePressed = false;
    bool m_menuOpen = false;
};

} // namespace orv::viewer
