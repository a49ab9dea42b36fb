#pragma once
// The viewer's main window: the picture control, the menu tree, the toolbar, the status bar,
// the hidden file list, the info bar, the cover panel and the error label, and the handlers
// that tie them together. Behaviour that needs no window lives in the plain classes beside it
// (command line, file list, folder navigation, slide show, full screen, file commands, recent
// lists, status texts, settings); the handlers forward to them.

#include "common/ui/BusyPointer.h"
#include "picturebox/format/PictureDecoder.h"
#include "viewer/CursorIdle.h"
#include "viewer/FileCommands.h"
#include "viewer/FileList.h"
#include "viewer/FolderNavigation.h"
#include "viewer/FullScreen.h"
#include "viewer/MenuTree.h"
#include "viewer/OutsideCommands.h"
#include "viewer/SlideShow.h"
#include "viewer/WindowMessages.h"
#include "viewer/dialogs/ResizeValues.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolBar;
class QToolButton;

namespace orv {
class OleDataObject;
class OrvPicture;
class PictureLoader;
class ScrollBar;
} // namespace orv

namespace orv::viewer {

// Where the viewer runs: its program folder (icons/, PAL/, plugins/ beside it, ending with
// "/"), the program's arguments (or, when there are none, a command text) and the working
// folder that relative names are taken against.
struct ViewerEnvironment {
    QString programFolder;
    QStringList arguments;
    QString commandLine;
    QString workingFolder;
    // The loader of the window's pictures, started before the window so that its decoder
    // processes get ready meanwhile; none makes the window start its own.
    std::shared_ptr<orv::PictureLoader> loader;
    // Navigation waits for each picture before it returns (for tests of the window's other
    // behaviour); otherwise the window goes on and shows the picture when it arrives.
    bool waitForPictures = false;
};

class Ebutton;
enum class WindowAction;
class InfoBar;
class line3d;
class ProgressStrip;

class frmMain : public QMainWindow, private FileCommands::Host {
    Q_OBJECT

public:
    explicit frmMain(const ViewerEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up sequence. False when the program must end at once (an icon is missing).
    bool Form_Load();

    // ---- Program-wide values ----
    // The file the window is on, and its name.
    const QString& CurrentFilePath() const { return m_currentFilePath; }
    const QString& CurrentFileName() const { return m_currentFileName; }
    // The switches of the command line ("[/menu /readonly]").
    const QString& SwitchBlock() const { return m_switchBlock; }
    // The file named on the command line, until the first outside command (which may repeat it).
    const QString& StartFilePath() const { return m_startFilePath; }
    // The folder the open dialog starts in.
    const QString& LastFolderPath() const { return m_lastFolderPath; }
    void SetLastFolderPath(const QString& folder) { m_lastFolderPath = folder; }
    // The repeat memory of the last filter or plug-in command.
    int32_t LastFilter() const { return m_lastFilter; }
    bool LastFilterIsPlugin() const { return m_lastFilterIsPlugin; }
    void SetLastFilter(int32_t filter, bool isPlugin) {
        m_lastFilter = filter;
        m_lastFilterIsPlugin = isPlugin;
    }

    // ---- Parts of the window (for handlers and tests) ----
    orv::OrvPicture* Picture() const { return m_picture; }
    FileList& File1() { return m_file1; }
    orv::PictureLoader& Loader() const { return *m_loader; }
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
    void mnuPrint_Click();
    // Hands the current picture and, unless CurrentOnly, the folder's other pictures to the
    // print dialog.
    void PrintPictures(bool CurrentOnly = false);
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
    const QTimer& SlideTimer() const { return m_slideShow.Timer(); }
    QTimer& SlideTimer() { return m_slideShow.Timer(); }
    // The slide show's delay in milliseconds.
    int32_t SlideInterval() const { return m_slideShow.Interval(); }
    void SetSlideInterval(int32_t interval) { m_slideShow.SetInterval(interval); }
    // Hands the focus to the picture shortly after a command (tests wait for it).
    QTimer& FocusTimer() { return m_focusTimer; }
    // The layout pass (Form_Resize): places the picture, the bars, the line under the
    // toolbar, the progress strip, the navigation panel, the info bar, the cover panel and the
    // error label for the current client size, full-screen state and toolbar.
    void LayoutPass();
    // ---- Plug-ins (frmMainPlugins.cpp) ----
    // Fills the Plugins submenu from the plug-in folder; safe to run again.
    void LoadPlugins();
    QString GetPluginName(const QString& DLLPath);
    void mnuPlugin_Click(int16_t Index);

    // ---- File commands (frmMainFile.cpp) ----
    // The quality handed to the save; below 1 after the quality dialog means it was cancelled.
    int32_t SaveQuality() const { return m_fileCommands.SaveQuality(); }
    // The file the copy dialog copies, and the last copy's full target (reused by the repeat).
    const QString& CopySourcePath() const { return m_fileCommands.CopySource(); }
    const QString& CopyTargetPath() const { return m_fileCommands.CopyTarget(); }
    void mnuSave_Click();
    void mnuSaveAs_Click();
    // Asks "Save changes to NAME?" when the picture has unsaved edits (and the option is on);
    // false when the user cancelled or the save did not happen, so the edits must stay.
    bool MayDiscardEdits();
    // The file the file commands act on: the picture's file, or the file whose load failed
    // while its error is shown.
    QString CommandFile() const override;
    const QString& FailedFile() const { return m_failedFile; }
    bool ReadOnlyMode() const { return m_readOnly; }
    // Copies the current file: an empty strTo asks for a folder, else CopyTargetPath() is used.
    void CopyTo(QString& strTo);
    void mnuCopyTo_Click();
    void mnuCopyToSameTargetAsLast_Click();
    // The File menu's opening check: Repeat Copy To is usable while the last target's folder
    // exists.
    void mnuFile_Click();
    void DeleteCur(bool Recycle);
    void mnuFindTarget_Click();
    void mnuSetAsWallPaper_Click();
    // Outside steps that tests replace: the quality dialog and starting a program.
    void SetAskSaveQuality(FileCommands::AskQualityStep step) {
        m_fileCommands.SetAskSaveQuality(std::move(step));
    }
    void SetRunProgramAndWait(FileCommands::RunProgramStep step) {
        m_fileCommands.SetRunProgramAndWait(std::move(step));
    }

    // ---- Layout, full screen and window messages (frmMainLayout.cpp) ----
    orv::ScrollBar* HS() const { return m_hs; }
    orv::ScrollBar* VS() const { return m_vs; }
    line3d* tlb() const { return m_tlb; }
    QWidget* picButtons() const { return m_picButtons; }
    Ebutton* cmdNav(int Index) const { return m_cmdNav.at(Index); }
    QWidget* picHide() const { return m_picHide; }
    QWidget* PicProc() const;
    QWidget* picInfo() const;
    void ToggleFullscreen(bool ForceFullscreen, bool NoUnlockWNDUpdate);
    bool FullScreenOn() const { return m_fullScreen.On(); }
    void HideAll(bool SetHidden);
    void CursorTimer_Timer();
    QTimer& CursorTimer() { return m_cursorTimer; }
    bool CursorHidden() const { return m_cursorIdle.Hidden(); }
    // The clock of the cursor timer in milliseconds (a steady clock unless a test sets one).
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    void mnuSetBackcolor_Click();
    uint32_t BackColor() const { return m_backColor; }
    // The message event of the window (sizing, size, wheel), raised before its own handling.
    void SUBCLASS_NewMessage(uint32_t uMsg, int64_t wParam, int64_t lParam, bool& Cancel);
    WindowMessages& SUBCLASS() { return m_subclass; }
    bool Sizing() const { return m_sizing; }

    // ---- Zoom bars and scrolling (frmMainScroll.cpp) ----
    void OrvPicture_OffsetChanged(int32_t NewX, int32_t NewY);
    // A bar moved by the user (its Scroll or Change event).
    void ScrollBarMoved(orv::ScrollBar* bar, int32_t Value);
    void HQTimer_Timer();
    QTimer& HQTimer() { return m_hqTimer; }
    void OffsetRepeater_Timer();
    QTimer& OffsetRepeater() { return m_offsetRepeater; }
    int16_t ScrollDirection() const { return m_scrollDirection; }

    // ---- Outside commands and drops (frmMainOutside.cpp) ----
    // An execute command of the outside-command service: the quoted path to show.
    void Form_LinkExecute(const QString& CmdStr, int16_t& Cancel);
    void Form_OLEDragOver(OleDataObject& Data, int32_t& Effect);
    void Form_OLEDragDrop(OleDataObject& Data, int32_t& Effect);
    // Where the window serves outside commands; empty when another viewer serves them.
    QString OutsideCommandPath() const;
    // An outside command's error message; one that arrives while another is shown waits.
    void ShowOutsideCommandError(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The window's own background (the picture control takes its own mouse events): a right
    // release pops up the File menu there, a double click opens a picture.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Carries out what a key or a toolbar button is bound to: command names the menu entry of
    // the actions that have one, button the button whose menu drops down.
    void RunWindowAction(WindowAction action, const char* command, QToolButton* button = nullptr);

    void BuildLayoutControls();
    void RegisterLayoutCommands();
    void StartWindowHooks();
    void StopWindowHooks();
    void UpdateScrollBars();
    // The navigation buttons' pictures from the toolbar icons (after LoadIcons).
    void LoadNavPictures();
    QImage NavPicture(const char* key) const;
    void SetNavPlayPictures(bool running);
    void SetCursorHidden(bool hidden);
    // Moves a widget to a rectangle in client pixels of the window (below the menu bar).
    void PlaceInClient(QWidget* widget, const QRect& rect);
    void RegisterCommands();
    void RegisterImageCommands();
    void RegisterPluginCommand(int index);
    QString PluginFolder() const;
    void RegisterFileCommands();
    // True when the menu entry is enabled and shown (the keys of guarded commands test it).
    bool IsUsable(const QString& menuName) const;
    // The window's side of the file commands (frmMainFile.cpp).
    QWidget* DialogOwner() override;
    OrvPicture& PictureControl() override;
    FileCommands::Situation FileSituation() const override;
    bool OptionChecked(const QString& menuName) const override;
    QString ProgramFolder() const override;
    void PictureFileWritten() override;
    void PictureFileRenamed() override;
    void CommandFileRemoved() override;
    void ShowAfterDelete() override;
    // Commands that need a loaded picture off, those that act on the file on, while a failed
    // load is shown.
    void ApplyFailedLoadState();
    void RegisterPrintCommands();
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
    // The full path of the list's entry at index.
    QString ListEntryPath(int16_t index) const;
    // A picture of the navigation arrived from the loader (or failed to).
    void PictureArrived(const QString& path, modFreeImage::DecodeResult result);
    // After a navigation load: the error or the picture's folder, the zoom, the unlocked view,
    // and the neighbours preloaded.
    void ShowLoadOutcome(const QString& path, bool loaded);
    void FinishLoad();
    // The box a first frame of a navigation load is fitted into; empty when the view does not
    // fit the picture to the window.
    QSize FirstFrameBox() const;
    void PreloadNeighbours();
    // Stops waiting for a picture (another one replaces the shown one at once).
    void CancelPendingLoad();
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    ViewerEnvironment m_env;
    QString m_currentFilePath;
    QString m_currentFileName;
    QString m_switchBlock;
    QString m_startFilePath;
    QString m_lastFolderPath;
    // While the start-up sequence runs: the picture stays locked for drawing, and a resize
    // runs no layout pass (the sequence runs one at its end).
    bool m_startupLock = false;
    bool m_layoutHold = false;
    // The memory preloaded pictures may take, in MiB; below 0: a quarter of the memory
    // available at start, at most 1 GiB; 0: no preloading.
    int32_t m_preloadMemoryMB = -1;
    int32_t m_lastFilter = 0;
    bool m_lastFilterIsPlugin = false;
    ResizeDialogValues m_resizeValues;
    int16_t m_scrollDirection = -1;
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
    FolderNavigation m_navigation{m_file1};
    SlideShow m_slideShow{[this] { SlideTimer_Timer(); }};
    QTimer m_focusTimer;
    QTimer m_unlockTimer;
    orv::ScrollBar* m_hs = nullptr;
    orv::ScrollBar* m_vs = nullptr;
    line3d* m_tlb = nullptr;
    QWidget* m_picButtons = nullptr;
    std::array<Ebutton*, 3> m_cmdNav{};
    std::array<line3d*, 4> m_line3d{};
    QTimer m_cursorTimer;
    QTimer m_hqTimer;
    QTimer m_offsetRepeater;
    CursorIdle m_cursorIdle;
    bool m_cursorOverridden = false;
    std::function<int64_t()> m_clock;
    WindowMessages m_subclass;
    OutsideCommandServer m_dde;
    FoldedMessages m_outsideErrors;
    bool m_outsideErrorOpen = false;
    FullScreen m_fullScreen;
    bool m_sizing = false;
    QHash<QString, std::function<void()>> m_commands;
    uint32_t m_backColor = 0x8000000C;
    std::shared_ptr<orv::PictureLoader> m_loader;
    // While a navigation load waits: the busy pointer, whether it was a navigation step, and the
    // picture it was approved to replace (an edit made meanwhile is asked about again).
    std::optional<BusyPointer> m_loadBusy;
    bool m_pendingNavigating = false;
    qint64 m_approvedSource = 0;
    // The options of the navigation load's full decode.
    modFreeImage::DecodeOptions m_pendingOptions;
    FileCommands m_fileCommands{*this};
    // The file whose load failed, while its error is shown; empty otherwise.
    QString m_failedFile;
    // Started with /readonly: nothing writes the user's files.
    bool m_readOnly = false;
    bool m_exiting = false;
    bool m_loaded = false;
    bool m_zoomedWhilePressed = false;
    bool m_menuOpen = false;
};

} // namespace orv::viewer
