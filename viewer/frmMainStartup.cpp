// Start-up and exit of the main window: the command line, the settings, the icons.

#include "common/AppLayout.h"
#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/Files.h"
#include "common/OleColor.h"
#include "common/Paths.h"
#include "common/core/Rounding.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/document/PictureLoader.h"
#include "picturebox/imaging/Stretch.h"
#include "viewer/CommandLine.h"
#include "viewer/InfoBar.h"
#include "viewer/ToolbarButtons.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMain.h"
#include "viewer/widgets/line3d.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace orv::viewer {
namespace {

// A toolbar icon is a few kilobytes; a larger file is not one.
constexpr qint64 kMaxIconBytes = 1 << 20;

// The toolbar icons in the order of the image list.
constexpr const char* kIconKeys[] = {
    "open",        "save",  "saveas",      "left_blue",    "right_blue",      "left_green",
    "right_green", "play",  "rotate_left", "rotate_right", "magnify",         "options",
    "image",       "pause", "pause_over",  "play_over",    "left_green_over", "right_green_over",
    "print"};

// A widget with no screen yet falls back to the primary screen, so the twip conversions always
// have a screen.
QScreen* ScreenOf(const QWidget* widget) {
    QScreen* screen = widget->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

// 1440 twips make an inch, so at 96 logical dpi one pixel is 15 twips.
double frmMain::TwipsPerPixelX() const {
    return 1440.0 / ScreenOf(this)->logicalDotsPerInchX();
}

double frmMain::TwipsPerPixelY() const {
    return 1440.0 / ScreenOf(this)->logicalDotsPerInchY();
}

// A parsed argument list is preferred; only when it is empty is the raw command line parsed. A
// missing file still leaves m_currentFilePath set, but not the file name.
void frmMain::ProcessCMD() {
    const CommandLine line = m_env.arguments.isEmpty()
                                 ? ParseCommandLine(m_env.commandLine, m_env.workingFolder)
                                 : ParseArguments(m_env.arguments, m_env.workingFolder);
    m_switchBlock = line.switchBlock;
    if (!line.filePath.isEmpty()) {
        m_currentFilePath = line.filePath;
        if (!FileExistsCheck(m_currentFilePath)) {
            MsgBox(QStringLiteral("File does not exist!"), kMbCritical);
        } else {
            m_currentFileName = FileNameOfPath(m_currentFilePath);
        }
    }
    // Form_LinkExecute compares incoming commands with this path and ignores one repeat of it.
    m_startFilePath = m_currentFilePath;
}

bool frmMain::LoadIcons() {
    // Cleared first so that a reload keeps no icon from an earlier run.
    m_icons.clear();
    for (const char* key : kIconKeys) {
        const QString path = DataFolderOf(m_env.programFolder) + QStringLiteral("icons/") +
                             QString::fromLatin1(key) + QStringLiteral(".ico");
        int32_t number = 0;
        QString description;
        // Read without waiting, so that a named pipe or device in its place cannot stall the
        // start.
        QByteArray bytes;
        FileProblem problem = FileProblem::None;
        // The read stops at kMaxIconBytes; a missing file maps to kErrFileNotFound and any other
        // problem to kErrInvalidPicture.
        if (!ReadRegularTextFile(path, kMaxIconBytes, bytes, &problem)) {
            number = problem == FileProblem::Missing ? kErrFileNotFound : kErrInvalidPicture;
            description =
                problem == FileProblem::Missing
                    ? QStringLiteral("File not found: ") + path
                    : QString::fromLatin1(FileProblemText(problem)) + QStringLiteral(": ") + path;
        } else {
            QBuffer buffer(&bytes);
            // Decoded as ICO whatever the extension or content says.
            QImageReader reader(&buffer, "ico");
            const QImage image = reader.read();
            if (image.isNull()) {
                number = kErrInvalidPicture;
                description = QStringLiteral("Invalid picture: ") + path;
            } else {
                m_icons.insert(QString::fromLatin1(key), QIcon(QPixmap::fromImage(image)));
            }
        }
        // The first failing icon shows a message and ends the load with false, which makes
        // Form_Load return false too.
        if (number != 0) {
            MsgBox(QStringLiteral("Error loading graphics!\r\n[") + WithCode(description, number) +
                       QStringLiteral("]"),
                   kMbCritical);
            return false;
        }
    }
    for (const ToolbarEntry& button : ToolbarButtons()) {
        m_toolButtons.value(QString::fromLatin1(button.key))
            ->setIcon(m_icons.value(QString::fromLatin1(button.icon)));
    }
    // Runs only once every toolbar icon has loaded.
    LoadNavPictures();
    return true;
}

// Settings are in twips. For a 1920x1080 screen at 96 dpi, screenW is 28800 and screenH is 16200,
// so the defaults are height 8100, width 14400, left 7200 and top 4050, which gives a 960x540
// window at 480,270.
void frmMain::ApplyWindowSettings() {
    const QRect screen = ScreenOf(this)->geometry();
    const double tx = TwipsPerPixelX();
    const double ty = TwipsPerPixelY();
    const double screenW = screen.width() * tx;
    const double screenH = screen.height() * ty;
    // Each value is applied before the next is read, as the defaults depend on them.
    double height = ReadNumberSetting(kSectionWindow, QStringLiteral("Height"), screenH / 2);
    double width = ReadNumberSetting(kSectionWindow, QStringLiteral("Width"), screenW / 2);
    double left =
        ReadNumberSetting(kSectionWindow, QStringLiteral("Left"), screenW / 2 - width / 2);
    double top = ReadNumberSetting(kSectionWindow, QStringLiteral("Top"), screenH / 2 - height / 2);
    const int32_t state = ReadLongSetting(kSectionWindow, QStringLiteral("WindowState"), 0);
    // A stored position past the screen's edge goes back to 0, and a stored size larger than the
    // screen becomes half the screen.
    if (left > screenW) {
        left = 0;
    }
    if (top > screenH) {
        top = 0;
    }
    if (width > screenW) {
        width = screenW / 2;
    }
    if (height > screenH) {
        height = screenH / 2;
    }
    // Left and Top place the window's frame; Width and Height size the window.
    move(RoundToInt(left / tx), RoundToInt(top / ty));
    resize(RoundToInt(width / tx), RoundToInt(height / ty));
    // 2 is the value Form_Unload writes for a maximized window.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frmMain::ApplyGeneralSettings() {
    // Each call sets a menu item's check mark from a stored flag; the picture settings at the end
    // are read back from these marks, so they must come after them.
    const auto check = [this](const char* menu, const char* key, bool defaultValue) {
        m_menus.Action(QString::fromLatin1(menu))
            ->setChecked(ReadBoolSetting(kSectionGeneral, QString::fromLatin1(key), defaultValue));
    };
    check("mnuSmooth", "HQZoom", true);
    check("mnuZoomWindow", "ZoomWindow", false);
    check("mnuAutomaticZoom", "AutoZoom", true);
    check("mnuFastWindowSizing", "FastWindowSizing", true);
    check("mnuVisZoom", "VisualZoom", false);
    check("mnuRecycleBinConfirmation", "RecycleBinConfirmation", true);
    check("mnuAskDiscardEdits", "AskDiscardEdits", true);
    check("mnuExifRotate", "ExifRotate", true);
    m_picture->SetExifRotate(IsChecked(QStringLiteral("mnuExifRotate")));
    m_slideShow.SetInterval(
        ReadLongSetting(kSectionGeneral, QStringLiteral("SlideInterval"), 5000));
    m_preloadMemoryMB = ReadLongSetting(kSectionGeneral, QStringLiteral("PreloadMemoryMB"), -1);
    // A negative setting means the default budget; otherwise megabytes become bytes, e.g. 256
    // gives 268435456.
    m_loader->SetPreloadBudget(m_preloadMemoryMB < 0
                                   ? DefaultPreloadBudget()
                                   : static_cast<uint64_t>(m_preloadMemoryMB) << 20);
    check("mnuShowInfoBar", "ShowInfoBar", true);
    check("mnuRecentFilesDisUnav", "mnuRecentFilesDisUnav", false);
    check("mnuRecentFolderDisUnav", "mnuRecentFolderDisUnav", false);
    m_resizeValues.ResizeSameAsZoom =
        ReadBoolSetting(kSectionGeneral, QStringLiteral("ResizeSameAsZoom"), false);
    m_resizeValues.KeepAspect =
        ReadBoolSetting(kSectionGeneral, QStringLiteral("KeepAspect"), true);
    // Kept as 16-bit numbers; a stored value outside that range reads as 0.
    const auto readInteger = [](const char* key) {
        const int32_t value = ReadLongSetting(kSectionGeneral, QString::fromLatin1(key), 0);
        // For example, 40000 reads as 0 and -5 stays -5.
        return static_cast<int16_t>(value >= INT16_MIN && value <= INT16_MAX ? value : 0);
    };
    m_resizeValues.PreIndex = readInteger("PreIndex");
    m_resizeValues.UsePre = ReadBoolSetting(kSectionGeneral, QStringLiteral("UsePre"), false);
    m_resizeValues.ZH = readInteger("ZH");
    m_resizeValues.ZW = readInteger("ZW");

    m_picture->SetZoomType(IsChecked(QStringLiteral("mnuSmooth")) ? imaging::HALFTONE
                                                                  : imaging::DELETE_SCANS);
    m_picture->SetZoomFromOriginal(!IsChecked(QStringLiteral("mnuZoomWindow")));
    m_picture->SetVisualZoom(IsChecked(QStringLiteral("mnuVisZoom")));
}

void frmMain::ApplySwitches() {
    // /menu shows the menu bar and turns on the menu shortcuts.
    if (HasSwitch(m_switchBlock, QStringLiteral("/menu"))) {
        menuBar()->show();
        m_menus.SetShortcutsActive(true);
    }
    // /notoolbar takes precedence over the stored HideToolbar flag.
    if (HasSwitch(m_switchBlock, QStringLiteral("/notoolbar"))) {
        m_menus.Action(QStringLiteral("mnuHideToolbar"))->setChecked(true);
        m_toolbar->hide();
    } else {
        const bool hide = ReadBoolSetting(kSectionGeneral, QStringLiteral("HideToolbar"), false);
        m_menus.Action(QStringLiteral("mnuHideToolbar"))->setChecked(hide);
        m_toolbar->setVisible(!hide);
    }
    // The etched line under the toolbar goes with it.
    m_tlb->setVisible(!IsChecked(QStringLiteral("mnuHideToolbar")));
    // Read-only mode turns off saving on the toolbar and hides the menu items and separators for
    // saving, deleting, copying and finding the target.
    if (HasSwitch(m_switchBlock, QStringLiteral("/readonly"))) {
        m_readOnly = true;
        for (const char* key : {"save", "saveas"}) {
            SetToolbarEnabled(QString::fromLatin1(key), false);
        }
        for (const char* name :
             {"mnuSave", "mnuSaveAs", "mnuDelete", "mnuCopyTo", "mnuCopyToSameTargetAsLast",
              "mnuRecycleBinConfirmation", "mnuFindTarget", "splSave", "splft", "splcpy", "spldel",
              "splopen"}) {
            m_menus.Action(QString::fromLatin1(name))->setVisible(false);
        }
    }
    // Help is shown after every other switch has been applied.
    if (HasSwitch(m_switchBlock, QStringLiteral("/?"))) {
        MsgBox(HelpMessage(), kMbInformation, kProgramTitle);
    }
}

bool frmMain::Form_Load() {
    // The picture stays locked until FinishLoad or the end of start-up, and the start-up lock
    // keeps FinishLoad from unlocking it early.
    m_picture->SetLockUpdate(true);
    ProcessCMD();
    m_startupLock = true;
    m_layoutHold = true;
    // On failure the window is never marked loaded and nothing else is set up.
    if (!LoadIcons()) {
        return false;
    }
    m_loaded = true;
    m_picture->setEnabled(false);
    SetBackColor(static_cast<uint32_t>(ReadLongSetting(kSectionGeneral, QStringLiteral("BackColor"),
                                                       static_cast<int32_t>(kColorAppWorkspace))));
    setWindowTitle(kProgramTitle + QStringLiteral(" V") + ProgramVersion());
    ApplyWindowSettings();
    ApplyGeneralSettings();
    for (QLabel* panel : m_panels) {
        panel->clear();
    }
    ApplySwitches();

    // Full screen needs a file from the command line, together with either the /fullscreen switch
    // or a FullScreen setting of -1.
    const bool fullScreen =
        (HasSwitch(m_switchBlock, QStringLiteral("/fullscreen")) ||
         ReadNumberSetting(kSectionGeneral, QStringLiteral("FullScreen"), 0) == -1) &&
        !m_currentFilePath.isEmpty();
    if (fullScreen) {
        m_picHide->hide();
    } else {
        // The cover hides the window while its layout settles, and it is hidden again after the
        // layout passes below.
        m_picHide->setGeometry(rect());
        m_picHide->show();
        m_picHide->raise();
        show();
    }
    // The stored folder is used only when no file was given; the open dialog starts there.
    if (m_currentFilePath.isEmpty()) {
        m_lastFolderPath = ReadTextSetting(kSectionGeneral, QStringLiteral("LastFolder"), {});
    }
    StartWindowHooks();

    QString pattern = m_picture->Formats().FreeImageLoadPatternExt();
    // The trailing separator is dropped before the pattern filters the file list.
    if (pattern.endsWith(QLatin1Char(';'))) {
        pattern.chop(1);
    }
    m_file1.SetPattern(pattern);
    // With Execute true, the list points at the start file's folder and sets its list index rather
    // than only the selection; with no file loaded, the picture state is reported as empty.
    SetListFileIndex(true);
    if (m_picture->CurrentFile().isEmpty()) {
        PictureLoaded(QString(), -1);
    }
    LoadPlugins();
    m_focusTimer.start();
    // Cleared before the first layout, so that later loads unlock the picture again.
    m_startupLock = false;
    if (fullScreen) {
        ToggleFullscreen(true, true);
    } else {
        LayoutPass();
    }
    // In full screen the hold lasts through one more layout pass.
    if (!m_fullScreen.On()) {
        m_layoutHold = false;
    }
    LayoutPass();
    m_layoutHold = false;
    m_picHide->hide();

    // Loading the recent lists is timed, and more than a second brings up advice on unavailable
    // entries.
    QElapsedTimer timer;
    timer.start();
    LoadRecentMenu();
    if (timer.elapsed() > 1000) {
        MsgBox(QStringLiteral(
                   "Loading recent folders/files was slow. Ether Recent Files or Recent Folders "
                   "list might contain a unavailable resource or network path. To speed up "
                   "loading of OrvView, you can ether clear these lists, go to each recent list, "
                   "and uncheck the option \"Disable if unavailable\" option."),
               kMbExclamation);
    }
    setUpdatesEnabled(true);
    // The timer starts only after every start-up step has run.
    m_unlockTimer.start();
    return true;
}

void frmMain::Form_Unload() {
    m_slideShow.Stop();
    StopWindowHooks();
    WriteSetting(kSectionGeneral, QStringLiteral("LastFolder"), m_lastFolderPath);
    const bool normal =
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // Position and size are written only for a normal, non-full-screen window, so a maximized
    // window keeps the restored geometry from an earlier run; they are written in twips, as
    // ApplyWindowSettings reads them.
    if (normal && !m_fullScreen.On()) {
        WriteNumberSetting(kSectionWindow, QStringLiteral("Left"), pos().x() * TwipsPerPixelX());
        WriteNumberSetting(kSectionWindow, QStringLiteral("Top"), pos().y() * TwipsPerPixelY());
        WriteNumberSetting(kSectionWindow, QStringLiteral("Width"), width() * TwipsPerPixelX());
        WriteNumberSetting(kSectionWindow, QStringLiteral("Height"), height() * TwipsPerPixelY());
    }
    WriteSetting(kSectionWindow, QStringLiteral("WindowState"),
                 QString::number(windowState() & Qt::WindowMaximized ? 2 : 0));
    const auto mark = [this](const char* key, const char* menu) {
        WriteBoolSetting(kSectionGeneral, QString::fromLatin1(key),
                         IsChecked(QString::fromLatin1(menu)));
    };
    mark("HQZoom", "mnuSmooth");
    mark("ZoomWindow", "mnuZoomWindow");
    mark("AutoZoom", "mnuAutomaticZoom");
    mark("FastWindowSizing", "mnuFastWindowSizing");
    mark("VisualZoom", "mnuVisZoom");
    mark("RecycleBinConfirmation", "mnuRecycleBinConfirmation");
    mark("AskDiscardEdits", "mnuAskDiscardEdits");
    mark("ExifRotate", "mnuExifRotate");
    WriteBoolSetting(kSectionGeneral, QStringLiteral("FullScreen"), m_fullScreen.On());
    WriteBoolSetting(kSectionGeneral, QStringLiteral("ResizeSameAsZoom"),
                     m_resizeValues.ResizeSameAsZoom);
    WriteBoolSetting(kSectionGeneral, QStringLiteral("KeepAspect"), m_resizeValues.KeepAspect);
    WriteSetting(kSectionGeneral, QStringLiteral("PreIndex"),
                 QString::number(m_resizeValues.PreIndex));
    WriteBoolSetting(kSectionGeneral, QStringLiteral("UsePre"), m_resizeValues.UsePre);
    WriteSetting(kSectionGeneral, QStringLiteral("ZH"), QString::number(m_resizeValues.ZH));
    WriteSetting(kSectionGeneral, QStringLiteral("ZW"), QString::number(m_resizeValues.ZW));
    WriteSetting(kSectionGeneral, QStringLiteral("SlideInterval"),
                 QString::number(m_slideShow.Interval()));
    WriteSetting(kSectionGeneral, QStringLiteral("PreloadMemoryMB"),
                 QString::number(m_preloadMemoryMB));
    mark("ShowInfoBar", "mnuShowInfoBar");
    WriteSetting(kSectionGeneral, QStringLiteral("BackColor"),
                 QString::number(static_cast<int32_t>(m_backColor)));
    // These two flags are stored under their menu names, the keys that ApplyGeneralSettings reads.
    mark("mnuRecentFilesDisUnav", "mnuRecentFilesDisUnav");
    mark("mnuRecentFolderDisUnav", "mnuRecentFolderDisUnav");
    m_loaded = false;
}

void frmMain::ShowErrorPic(const QString& ErrPicturePath) {
    // A 1x1 picture in the background colour takes the failed picture's place.
    QImage blank(1, 1, QImage::Format_RGB32);
    blank.fill(OleColorToQColor(m_picture->BackColor()));
    m_picture->SetPicture(blank);
    // The stand-in is no edit, and from now on the file commands mean the file that failed.
    m_picture->SetEdited(false);
    m_failedFile = ErrPicturePath;
    ApplyFailedLoadState();
    UpdateCaption();
    // The error label takes the picture's background colour, so it blends in over the blank
    // picture.
    QPalette palette = m_lbError->palette();
    palette.setColor(QPalette::Window, OleColorToQColor(m_picture->BackColor()));
    m_lbError->setPalette(palette);
    m_lbError->setText(QStringLiteral("Error loading picture:\r\n") + ErrPicturePath);
    m_lbError->show();
    LayoutPass();
}

} // namespace orv::viewer
