// The doors through which commands reach the main window: the command registry that the menu
// entries, the toolbar and the key map share, the key map itself, and the slide show.

#include "common/DialogService.h"
#include "picturebox/control/InputCodes.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/imaging/Stretch.h"
#include "viewer/KeyMap.h"
#include "viewer/ScrollMath.h"
#include "viewer/ToolbarButtons.h"
#include "viewer/ViewerSettings.h"
#include "viewer/dialogs/frmAbout.h"
#include "viewer/dialogs/frmSlideTime.h"
#include "viewer/frmMain.h"
#include "viewer/widgets/line3d.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace orv::viewer {

// The assignment replaces whatever m_commands held, so the Register*Commands calls below must run
// after it: each inserts its own names, and an insert made earlier would be wiped out here. A name
// inserted twice keeps only the later entry.
void frmMain::RegisterCommands() {
    m_commands = {
        {QStringLiteral("mnuOpen"), [this] { mnuOpen_Click(); }},
        {QStringLiteral("mnuClearRecentList"), [this] { mnuClearRecentList_Click(); }},
        {QStringLiteral("mnuClearRecentFolders"), [this] { mnuClearRecentFolders_Click(); }},
        {QStringLiteral("mnuRecentFilesDisUnav"), [this] { LoadRecentMenu(); }},
        {QStringLiteral("mnuRecentFolderDisUnav"), [this] { LoadRecentMenu(); }},
        {QStringLiteral("mnuAquire"),
         [] {
             // The acquire command only shows this message; it runs nothing else.
             MsgBox(QStringLiteral(
                        "Future versions of OrvView will support MS WIA Driver enabled devices "
                        "such as Digital Cameras, Scanners and other still image devices. "
                        "However, i don't own a wia device now, and is therefore not able to "
                        "debug a such implimentation."),
                    kMbInformation);
         }},
        {QStringLiteral("mnuShowInfoBar"), [this] { mnuShowInfoBar_Click(); }},
        // These two options only carry their check mark; other commands read it.
        {QStringLiteral("mnuRecycleBinConfirmation"), [] {}},
        {QStringLiteral("mnuAskDiscardEdits"), [] {}},
        {QStringLiteral("mnuFastWindowSizing"), [] {}},
        // Applies from the next picture loaded on.
        {QStringLiteral("mnuExifRotate"),
         [this] { m_picture->SetExifRotate(IsChecked(QStringLiteral("mnuExifRotate"))); }},
        {QStringLiteral("mnuHideToolbar"),
         [this] {
             // IsChecked reads the action's check mark as it stands when the command runs.
             const bool hide = IsChecked(QStringLiteral("mnuHideToolbar"));
             // In full screen the bars stay hidden and only the setting and check mark change.
             // HideAll(false) reads the same check mark when full screen ends, so the choice still
             // takes effect then.
             if (!m_fullScreen.On()) {
                 m_toolbar->setVisible(!hide);
                 m_tlb->setVisible(!hide);
             }
             WriteBoolSetting(kSectionGeneral, QStringLiteral("HideToolbar"), hide);
             // The layout pass gives the toolbar's height back to the picture, or takes it away,
             // because the toolbar height counts as 0 while the toolbar is hidden.
             LayoutPass();
         }},
        {QStringLiteral("mnuSmooth"),
         [this] {
             // Checked selects HALFTONE smoothing and unchecked selects DELETE_SCANS.
             // PopupContextMenu and window sizing switch to DELETE_SCANS for a while, then restore
             // HALFTONE only if this check mark is still set.
             m_picture->SetZoomType(IsChecked(QStringLiteral("mnuSmooth")) ? imaging::HALFTONE
                                                                           : imaging::DELETE_SCANS);
         }},
        {QStringLiteral("mnuZoomWindow"),
         [this] {
             // The sense is inverted: a checked "zoom window" means the zoom is not taken from the
             // original. ZoomingHandler then brings the rest of the view in line with the new
             // mode.
             m_picture->SetZoomFromOriginal(!IsChecked(QStringLiteral("mnuZoomWindow")));
             ZoomingHandler();
         }},
        {QStringLiteral("mnuAutomaticZoom"),
         [this] {
             // Unchecking does nothing at once; the current zoom stays until something else
             // changes it.
             if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
                 SetAutoZoom();
             }
         }},
        {QStringLiteral("mnuStartSlideShow"), [this] { mnuStartSlideShow_Click(); }},
        {QStringLiteral("mnuSlideShowDelay"),
         [this] {
             // An empty optional (the dialog was dismissed) leaves the interval as it was.
             if (const auto interval = frmSlideTime::Ask(this, m_slideShow.Interval())) {
                 m_slideShow.SetInterval(*interval);
             }
         }},
        {QStringLiteral("mnuAbout"), [this] { frmAbout::ShowModal(this, m_picture); }},
        {QStringLiteral("mnuVisZoom"),
         [this] { m_picture->SetVisualZoom(IsChecked(QStringLiteral("mnuVisZoom"))); }},
        {QStringLiteral("mnuExit"),
         [this] {
             // m_exiting is set before close() so that handlers running during shutdown see it,
             // such as SlideTimer_Timer, PopupContextMenu and CursorTimer_Timer.
             m_exiting = true;
             close();
         }},
    };
    // These add to the table built above, so their order only matters if two of them register the
    // same name: the later insert wins.
    RegisterImageCommands();
    RegisterPluginCommand(0);
    RegisterFileCommands();
    RegisterPrintCommands();
    RegisterLayoutCommands();
    RegisterAssociationCommands();
}

// Returns false for a name that was never registered. It does not check whether the menu entry is
// enabled; callers that care use IsUsable first.
bool frmMain::RunCommand(const QString& menuName) {
    const auto command = m_commands.constFind(menuName);
    if (command == m_commands.constEnd()) {
        return false;
    }
    command.value()();
    return true;
}

// The key is lowercased before the lookup. An unknown key runs nothing, but the focus timer still
// restarts. The button found under the key goes along for the DropDownMenu action.
void frmMain::Toolbar1_ButtonClick(const QString& key) {
    const QString k = key.toLower();
    if (const ToolbarEntry* entry = FindToolbarButton(k.toLatin1().constData())) {
        RunWindowAction(entry->action, entry->command, m_toolButtons.value(k));
    }
    m_focusTimer.start();
}

// VirtualKeyCode gives 0 for keys it cannot map. Such keys reach no binding, but the event is
// still accepted.
void frmMain::keyPressEvent(QKeyEvent* event) {
    int16_t keyCode = VirtualKeyCode(event->key(), event->modifiers());
    int16_t shift = ShiftState(event->modifiers());
    if (keyCode != 0) {
        KeybHandler(keyCode, shift);
    }
    // The window has the key only while the picture is not focused (at start without a
    // picture, or after a click on a bar); handing the focus on lets the picture's own keys
    // (keypad + and -) work from now on.
    m_focusTimer.start();
    event->accept();
}

void frmMain::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are dropped, so a key-up binding fires once per real release. A held
    // key therefore does not trigger it on every repeat.
    if (event->isAutoRepeat()) {
        return;
    }
    int16_t keyCode = VirtualKeyCode(event->key(), event->modifiers());
    int16_t shift = ShiftState(event->modifiers());
    if (keyCode != 0) {
        KeybHandlerUP(keyCode, shift);
    }
    event->accept();
}

// false selects the key-down bindings; KeybHandlerUP passes true for key-up ones. Key bindings
// pass no toolbar button.
void frmMain::KeybHandler(int16_t& KeyCode, int16_t& Shift) {
    if (const KeyBinding* binding = FindKeyBinding(Shift, KeyCode, false)) {
        RunWindowAction(binding->action, binding->command);
    }
}

// The button is used only by DropDownMenu; callers from the key map leave it at its default.
void frmMain::RunWindowAction(WindowAction action, const char* name, QToolButton* button) {
    const QString command = QString::fromLatin1(name);
    switch (action) {
    case WindowAction::Run:
        RunCommand(command);
        break;
    // RunIfUsable first checks that the entry is enabled and visible, so a key cannot run a
    // greyed-out or hidden command.
    case WindowAction::RunIfUsable:
        if (IsUsable(command)) {
            RunCommand(command);
        }
        break;
    // trigger() goes through the QAction. A checkable entry therefore flips its check mark before
    // whatever is connected to it runs, while Run calls the registry directly and leaves the mark
    // untouched.
    case WindowAction::Trigger:
        m_menus.Action(command)->trigger();
        break;
    case WindowAction::ShowFirst:
        ShowFirst();
        break;
    case WindowAction::ShowLast:
        ShowLast();
        break;
    case WindowAction::ShowNext:
        ShowNext();
        break;
    case WindowAction::ShowPrevious:
        ShowPrevious();
        break;
    case WindowAction::Exit:
        m_exiting = true;
        close();
        break;
    case WindowAction::ActualSize:
        m_picture->SetZoom(100);
        break;
    // Both delete actions depend on the Delete menu entry being usable. DeleteToTrash passes true,
    // which means recycle.
    case WindowAction::DeleteToTrash:
    case WindowAction::DeleteForGood:
        if (IsUsable(QStringLiteral("mnuDelete"))) {
            DeleteCur(action == WindowAction::DeleteToTrash);
        }
        break;
    case WindowAction::ScrollLeft:
    case WindowAction::ScrollRight:
    case WindowAction::ScrollUp:
    case WindowAction::ScrollDown:
        // The bars scroll while the key is held.
        m_scrollDirection = action == WindowAction::ScrollLeft    ? kScrollLeft
                            : action == WindowAction::ScrollRight ? kScrollRight
                            : action == WindowAction::ScrollUp    ? kScrollUp
                                                                  : kScrollDown;
        // Starting an active QTimer restarts its interval. The guard keeps repeated key presses
        // from pushing the next scroll tick back; a press in a new direction only changes
        // m_scrollDirection.
        if (!m_offsetRepeater.isActive()) {
            m_offsetRepeater.start();
        }
        break;
    case WindowAction::StopScrolling:
        // Clearing the direction and stopping the timer together end scrolling, even if a tick is
        // already queued.
        m_scrollDirection = kScrollNone;
        m_offsetRepeater.stop();
        break;
    case WindowAction::RereadFolder:
        SetListFileIndex(true);
        break;
    case WindowAction::CopyToClipboard:
        m_picture->SendToClipboard(OrginalImage);
        break;
    // mnuFile_Click recomputes whether the repeat-copy entry is enabled; otherwise that only
    // happens when the File menu opens. Without it, IsUsable could see a stale state.
    case WindowAction::CopyToSameTarget:
        mnuFile_Click();
        if (IsUsable(command)) {
            RunCommand(command);
        }
        break;
    case WindowAction::FullScreen:
        ToggleFullscreen(false, false);
        break;
    case WindowAction::ContextMenu:
        // (0, 0) means "no position", and PopupContextMenu then places the menu a third of the way
        // into the picture.
        PopupContextMenu(0, 0);
        break;
    case WindowAction::DropDownMenu:
        button->showMenu();
        break;
    }
}

// An unknown name gives a null action, so the result is false; a hidden entry also counts as
// unusable.
bool frmMain::IsUsable(const QString& menuName) const {
    const QAction* action = m_menus.Action(menuName);
    return action != nullptr && action->isEnabled() && action->isVisible();
}

void frmMain::KeybHandlerUP(int16_t& KeyCode, int16_t& Shift) {
    if (const KeyBinding* binding = FindKeyBinding(Shift, KeyCode, true)) {
        RunWindowAction(binding->action, binding->command);
    }
}

// Only strings carrying a '%' (a zoom figure) get the suffix. For example, "150%" becomes "150%
// relative to Window." while mnuZoomWindow is checked, and "… Picture." otherwise.
void frmMain::OnOSDDraw(QString& OSDString, bool&) {
    if (OSDString.contains(QLatin1Char('%'))) {
        OSDString += QStringLiteral(" relative to ") + (IsChecked(QStringLiteral("mnuZoomWindow"))
                                                            ? QStringLiteral("Window.")
                                                            : QStringLiteral("Picture."));
    }
}

void frmMain::PopupContextMenu(int x, int y) {
    // While m_menuOpen is set, CursorTimer_Timer treats the cursor as busy, so full screen does
    // not hide it under the open menu.
    m_menuOpen = true;
    // Halftone smoothing is swapped for DELETE_SCANS while the menu is open. processEvents lets
    // that repaint happen before exec() blocks. Afterwards HALFTONE comes back only from the
    // current mnuSmooth mark, so a change made through the menu itself is kept.
    const bool halftone = m_picture->ZoomType() == imaging::HALFTONE;
    if (halftone) {
        m_picture->SetZoomType(imaging::DELETE_SCANS);
    }
    QCoreApplication::processEvents();
    // Example: a 900 x 600 picture with no position given shows the menu at (300, 200) in the
    // picture's coordinates.
    const QPoint at =
        (x == 0 && y == 0) ? QPoint(m_picture->width() / 3, m_picture->height() / 3) : QPoint(x, y);
    m_menus.FileMenu()->exec(m_picture->mapToGlobal(at));
    if (!m_exiting && IsChecked(QStringLiteral("mnuSmooth"))) {
        m_picture->SetZoomType(imaging::HALFTONE);
    }
    m_menuOpen = false;
}

void frmMain::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right-button release on the window opens the File menu at the cursor, without the
        // smoothing switch that PopupContextMenu makes.
        m_menus.FileMenu()->exec(event->globalPosition().toPoint());
    }
}

void frmMain::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        mnuOpen_Click();
    }
}

// ---------------------------------------------------------------------------------------------
// Slide show

bool frmMain::SlideShowRunning() const {
    return m_slideShow.Running();
}

void frmMain::mnuStartSlideShow_Click() {
    QAction* entry = m_menus.Action(QStringLiteral("mnuStartSlideShow"));
    QToolButton* play = ToolbarButton(QStringLiteral("play"));
    if (!m_slideShow.Running()) {
        // Start receives the file list's count and returns false when there is nothing to show.
        // The menu and buttons are then left as they were.
        if (!m_slideShow.Start(m_file1.ListCount())) {
            MsgBox(QStringLiteral("There is no files in the selected folder."), kMbExclamation);
            return;
        }
        // The text and data of the entry are swapped so that the same entry reads Stop while the
        // show runs. The play button and the full-screen panel follow the same state.
        entry->setText(QStringLiteral("Stop"));
        entry->setData(QStringLiteral("stop"));
        SetNavPlayPictures(true);
        play->setIcon(m_icons.value(QStringLiteral("pause")));
        play->setToolTip(QStringLiteral("Stop Slide Show"));
    } else {
        m_slideShow.Stop();
        SetNavPlayPictures(false);
        play->setIcon(m_icons.value(QStringLiteral("play")));
        play->setToolTip(QStringLiteral("Start Slide Show"));
        entry->setText(QStringLiteral("Start"));
        entry->setData(QStringLiteral("start"));
    }
}

void frmMain::SlideTimer_Timer() {
    // A tick that arrives after the exit has begun is ignored.
    if (!m_exiting) {
        m_navigation.Next();
    }
}

} // namespace orv::viewer
