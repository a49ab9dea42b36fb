// The main window's layout: the layout pass, the scroll bars, the line under the toolbar and
// the full-screen navigation panel as placed, full screen with its cursor timer, the window
// message reactions of fast resizing and the wheel, and the background colour.

#include "common/DialogService.h"
#include "common/OleColor.h"
#include "common/core/SteadyClock.h"
#include "picturebox/control/OleDataObject.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/imaging/Stretch.h"
#include "scrollbar/ScrollBar.h"
#include "viewer/InfoBar.h"
#include "viewer/ScrollMath.h"
#include "viewer/ViewerSettings.h"
#include "viewer/WindowLayout.h"
#include "viewer/frmMain.h"
#include "viewer/widgets/Ebutton.h"
#include "viewer/widgets/ProgressStrip.h"
#include "viewer/widgets/line3d.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <chrono>

namespace orv::viewer {
namespace {

// Standard scroll bar thickness: 255 twips.
constexpr int kBarThickness = 17;
// Navigation panel: three cells of kNavCell pixels, framed by a line on the left and below.
constexpr int kNavCell = 24;
// The panel is 2 + 3 × 24 = 74 pixels wide and 24 + 2 = 26 high.
constexpr int kNavFrame = 2;
// Each 16-pixel icon sits inset by (24 − 16) / 2 = 4 pixels in its cell.
constexpr int kNavIcon = 16;
// The system colour of button shadows, used for the bars' fill and pressed thumb.
constexpr uint32_t kColorButtonShadow = 0x80000010u;

} // namespace

QWidget* frmMain::PicProc() const {
    return m_picProc;
}

QWidget* frmMain::picInfo() const {
    return m_picInfo;
}

void frmMain::BuildLayoutControls() {
    QWidget* central = centralWidget();
    m_tlb = new line3d(central);
    m_tlb->setObjectName(QStringLiteral("tlb"));
    m_tlb->setGeometry(0, 0, 100, 2);

    // These geometries only set each bar's thickness; LayoutPass places the bars.
    m_hs = new orv::ScrollBar(central);
    m_hs->setObjectName(QStringLiteral("HS"));
    m_hs->SetOrientation(orv::gsbOrientation::Horisontal);
    m_hs->setGeometry(0, 0, 100, kBarThickness);
    m_vs = new orv::ScrollBar(central);
    m_vs->setObjectName(QStringLiteral("VS"));
    m_vs->setGeometry(0, 0, kBarThickness, 100);
    for (orv::ScrollBar* bar : {m_hs, m_vs}) {
        bar->SetEnabled(false);
        bar->SetShowFocus(false);
        bar->SetSetValueCauseEvent(false);
        // Arrow clicks move 5 and page clicks move 10, in the bar's own units.
        bar->SetSmallChange(5);
        bar->SetLargeChange(10);
        bar->SetRepeatSpeedDelay(10);
        bar->SetFillStyle(1);
        bar->SetFillColor(kColorButtonShadow);
        bar->SetBarDownColor(kColorButtonShadow);
        // Both Scroll and Change go to the same handler, and the bar pointer tells it which bar
        // moved.
        connect(bar, &orv::ScrollBar::Scroll, this, [this, bar](int v) { ScrollBarMoved(bar, v); });
        connect(bar, &orv::ScrollBar::Change, this, [this, bar](int v) { ScrollBarMoved(bar, v); });
        // The window takes the focus back, so keys keep reaching the key map.
        connect(bar, &orv::ScrollBar::nGotFocus, this, [this] {
            // When the picture can take the focus it gets it, so the picture's own keys keep
            // working; otherwise the window takes it.
            if (m_picture->isEnabled() && m_picture->isVisible()) {
                m_picture->setFocus();
            } else {
                setFocus();
            }
        });
    }

    // The panel is a child of the window rather than of the central widget, so it can be raised
    // above the picture in full screen.
    m_picButtons = new QWidget(this);
    m_picButtons->setObjectName(QStringLiteral("picButtons"));
    m_picButtons->setAutoFillBackground(true);
    m_picButtons->resize(kNavFrame + 3 * kNavCell, kNavCell + kNavFrame);
    m_picButtons->hide();
    for (int i = 0; i < 3; ++i) {
        auto* button = new Ebutton(m_picButtons);
        button->setObjectName(QStringLiteral("cmdNav(%1)").arg(i));
        const int inset = (kNavCell - kNavIcon) / 2;
        // Button i sits at x = 2 + 24·i + 4, y = 4; for example, the third button (i = 2) is at x
        // = 54.
        button->move(kNavFrame + i * kNavCell + inset, inset);
        connect(button, &Ebutton::MouseUp, this, [this, i](int16_t&, int16_t&, float&, float&) {
            // The order previous, play, next matches m_cmdNav[0..2] and the pictures that
            // LoadNavPictures assigns.
            static const char* const kActions[] = {"previous", "play", "next"};
            Toolbar1_ButtonClick(QString::fromLatin1(kActions[i]));
        });
        m_cmdNav[i] = button;
    }
    // The frame on the left and along the bottom, and the dividers between the buttons.
    const QRect lines[] = {{0, 0, kNavFrame, kNavCell + kNavFrame},
                           {0, kNavCell, kNavFrame + 3 * kNavCell, kNavFrame},
                           {kNavFrame + kNavCell - 1, 2, kNavFrame, kNavCell - 4},
                           {kNavFrame + 2 * kNavCell - 1, 2, kNavFrame, kNavCell - 4}};
    // Four lines: the frame on the left, the frame along the bottom and the two dividers.
    for (int i = 0; i < 4; ++i) {
        m_line3d[i] = new line3d(m_picButtons);
        m_line3d[i]->setObjectName(QStringLiteral("line3d%1").arg(i + 1));
        m_line3d[i]->setGeometry(lines[i]);
    }

    // m_clock supplies the millisecond times that the cursor idle logic compares.
    m_clock = SteadyMilliseconds;
    // The cursor timer polls every 50 ms while full screen is on.
    m_cursorTimer.setInterval(50);
    connect(&m_cursorTimer, &QTimer::timeout, this, &frmMain::CursorTimer_Timer);
    // The single-shot timer fires once, 500 ms after each start.
    m_hqTimer.setSingleShot(true);
    m_hqTimer.setInterval(500);
    connect(&m_hqTimer, &QTimer::timeout, this, &frmMain::HQTimer_Timer);
    // 20 ms a tick: 10 pixels a tick scrolls 500 pixels a second.
    m_offsetRepeater.setTimerType(Qt::PreciseTimer);
    m_offsetRepeater.setInterval(20);
    connect(&m_offsetRepeater, &QTimer::timeout, this, &frmMain::OffsetRepeater_Timer);

    connect(m_picture, &orv::OrvPicture::OffsetChanged, this, &frmMain::OrvPicture_OffsetChanged);
    connect(&m_subclass, &WindowMessages::NewMessage, this, &frmMain::SUBCLASS_NewMessage);
    connect(&m_dde, &OutsideCommandServer::Execute, this, [this](const QString& command) {
        // The cancel flag is filled in but never read here.
        int16_t cancel = 0;
        Form_LinkExecute(command, cancel);
    });

    setAcceptDrops(true);
    // Drops on the picture are handled manually and forwarded to the window's own drag handlers
    // below.
    m_picture->SetOLEDropMode(orv::DropModeManual);
    connect(m_picture, &orv::OrvPicture::OLEDragOver, this,
            [this](OleDataObject& data, int32_t& effect, int16_t&, int16_t&, float&, float&,
                   int16_t&) { Form_OLEDragOver(data, effect); });
    connect(m_picture, &orv::OrvPicture::OLEDragDrop, this,
            [this](OleDataObject& data, int32_t& effect, int16_t&, int16_t&, float&, float&) {
                Form_OLEDragDrop(data, effect);
            });
}

void frmMain::RegisterLayoutCommands() {
    // The entry is made checkable here; ToggleFullscreen then sets its mark from the real
    // full-screen state.
    m_menus.Action(QStringLiteral("mnuFullScreen"))->setCheckable(true);
    m_commands.insert(QStringLiteral("mnuFullScreen"), [this] { ToggleFullscreen(false, false); });
    m_commands.insert(QStringLiteral("mnuSetBackcolor"), [this] { mnuSetBackcolor_Click(); });
}

QImage frmMain::NavPicture(const char* key) const {
    // A 16 x 16 toolbar icon drawn over the panel's colour, as the buttons show opaque pictures.
    QImage image(kNavIcon, kNavIcon, QImage::Format_RGB32);
    // The panel's window colour fills the image first, so the transparent parts of the icon blend
    // with the panel.
    image.fill(m_picButtons->palette().color(QPalette::Window));
    QPainter painter(&image);
    m_icons.value(QString::fromLatin1(key)).paint(&painter, image.rect());
    return image;
}

void frmMain::LoadNavPictures() {
    m_cmdNav[0]->SetOutPicture(NavPicture("left_green"));
    m_cmdNav[0]->SetOverPicture(NavPicture("left_green_over"));
    m_cmdNav[2]->SetOutPicture(NavPicture("right_green"));
    m_cmdNav[2]->SetOverPicture(NavPicture("right_green_over"));
    // The play button's picture follows the current slide show state, so a show already running
    // keeps showing pause.
    SetNavPlayPictures(SlideShowRunning());
}

void frmMain::SetNavPlayPictures(bool running) {
    m_cmdNav[1]->SetOutPicture(NavPicture(running ? "pause" : "play"));
    m_cmdNav[1]->SetOverPicture(NavPicture(running ? "pause_over" : "play_over"));
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // While m_layoutHold is set, a resize does not run the layout.
    if (!m_layoutHold) {
        LayoutPass();
    }
}

// rect is in client coordinates, below the menu bar. For example, with a 22-pixel menu bar, a rect
// top of 0 means window y 22, which is then mapped into the widget's parent.
void frmMain::PlaceInClient(QWidget* widget, const QRect& rect) {
    const QWidget* menu = menuWidget();
    const int clientTop = (menu != nullptr && !menu->isHidden()) ? menu->height() : 0;
    const QPoint at =
        widget->parentWidget()->mapFrom(this, QPoint(rect.left(), clientTop + rect.top()));
    // A window too small for the chrome gives negative sizes; those places stay empty.
    widget->setGeometry(at.x(), at.y(), std::max(0, rect.width()), std::max(0, rect.height()));
}

// The layout pass gathers the current sizes into LayoutMetrics, and ComputeWindowLayout picks the
// case and the rectangles. This function only places the widgets and does the follow-up for each
// case.
void frmMain::LayoutPass() {
    // Toolbar and status bar changes reach the window's own layout through a posted request;
    // settle it now so that the central area below is current.
    if (layout() != nullptr) {
        layout()->activate();
    }
    const QWidget* menu = menuWidget();
    const int clientTop = (menu != nullptr && !menu->isHidden()) ? menu->height() : 0;
    const QRect central = centralWidget()->geometry();

    LayoutMetrics metrics;
    metrics.clientWidth = width();
    metrics.clientHeight = height() - clientTop;
    metrics.fullScreen = m_fullScreen.On();
    metrics.startupLock = m_startupLock;
    metrics.toolbarVisible = !m_toolbar->isHidden();
    metrics.toolbarTop = 0;
    // The toolbar height is the distance from the client top to the central area. Example: a
    // central top of 60 with a 22-pixel menu bar gives 38.
    metrics.toolbarHeight = metrics.toolbarVisible ? central.top() - clientTop : 0;
    metrics.lineHeight = m_tlb->height();
    metrics.vsWidth = m_vs->width();
    metrics.hsHeight = m_hs->height();
    // QRect::bottom is top + height − 1, hence the extra 1. Example: a window 600 high with a
    // central bottom of 577 gives a status height of 22.
    metrics.statusHeight = statusBar()->isHidden() ? 0 : height() - central.bottom() - 1;
    metrics.buttonsWidth = m_picButtons->width();
    metrics.buttonsHeight = m_picButtons->height();
    metrics.procHeight = m_picProc->height();
    metrics.infoHeight = InfoBar::kHeight;
    const WindowLayout places = ComputeWindowLayout(metrics);

    switch (places.layoutCase) {
    case LayoutCase::FullScreen:
        PlaceInClient(m_picButtons, places.buttons);
        m_picButtons->raise();
        PlaceInClient(m_picture, places.picture);
        PlaceInClient(m_picProc, places.proc);
        PlaceInClient(m_picInfo, places.info);
        m_picInfo->raise();
        m_picProc->raise();
        UpdateCaption();
        break;
    // During start-up only the cover is placed. The early return skips the automatic zoom at the
    // end.
    case LayoutCase::Starting:
        PlaceInClient(m_picHide, places.cover);
        m_picHide->raise();
        UpdateScrollBars();
        return;
    case LayoutCase::WithToolbar:
    case LayoutCase::WithoutToolbar:
        PlaceInClient(m_picture, places.picture);
        // The line under the toolbar is placed only when the toolbar shows; otherwise it keeps its
        // last place.
        if (places.layoutCase == LayoutCase::WithToolbar) {
            PlaceInClient(m_tlb, places.line);
        }
        PlaceInClient(m_hs, places.hs);
        PlaceInClient(m_vs, places.vs);
        PlaceInClient(m_picProc, places.proc);
        m_picProc->raise();
        // With automatic zoom, the bars are left to SetAutoZoom at the end of the pass.
        if (!IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
            UpdateScrollBars();
        }
        if (!m_picHide->isHidden()) {
            m_picHide->hide();
        }
        // The error label is centred in the picture's render area. Example: 800 x 600 with a 200 x
        // 20 label gives (300, 290).
        if (!m_lbError->isHidden()) {
            m_lbError->adjustSize();
            m_lbError->move(m_picture->RenderScaleWidth() / 2 - m_lbError->width() / 2,
                            m_picture->RenderScaleHeight() / 2 - m_lbError->height() / 2);
        }
        UpdateCaption();
        break;
    }
    // m_layoutHold suppresses the automatic zoom here as well.
    if (!m_layoutHold && IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    }
}

void frmMain::HideAll(bool SetHidden) {
    if (SetHidden) {
        m_hs->hide();
        m_vs->hide();
        m_toolbar->hide();
        statusBar()->hide();
        m_tlb->hide();
        return;
    }
    m_hs->show();
    m_vs->show();
    statusBar()->show();
    // Leaving the hidden state brings the toolbar and its line back only if the Hide Toolbar mark
    // is off.
    const bool toolbar = !IsChecked(QStringLiteral("mnuHideToolbar"));
    m_toolbar->setVisible(toolbar);
    m_tlb->setVisible(toolbar);
}

// Toggle decides from the current state and, when entering full screen, keeps the maximised flag
// and the geometries so they can be restored on leaving.
void frmMain::ToggleFullscreen(bool ForceFullscreen, bool NoUnlockWNDUpdate) {
    const FullScreen::Change change =
        m_fullScreen.Toggle(ForceFullscreen, {windowState().testFlag(Qt::WindowMaximized),
                                              geometry(), normalGeometry()});
    // Painting is locked for the whole switch. SetOwnChange is set around it and is always cleared
    // at the end, on either path.
    setUpdatesEnabled(false);
    m_picture->SetLockUpdate(true);
    m_subclass.SetOwnChange(true);
    if (change != FullScreen::Change::Leave) {
        UpdateCaption();
        m_picInfo->setVisible(IsChecked(QStringLiteral("mnuShowInfoBar")));
        HideAll(true);
        showFullScreen();
        // Also placed by hand, for a desktop whose window manager does not take the
        // full-screen state (or a display without one).
        if (const QScreen* screen = this->screen()) {
            setGeometry(screen->geometry());
        }
        QCoreApplication::processEvents();
        raise();
        activateWindow();
        QCoreApplication::processEvents();
        LayoutPass();
        // The idle tracking starts from the current time and cursor position with the cursor
        // hidden, and the timer then polls it.
        m_cursorIdle.Start(m_clock(), QCursor::pos());
        SetCursorHidden(true);
        m_cursorTimer.start();
        // The panel stays hidden until the cursor idle logic reports movement.
        m_picButtons->hide();
    } else {
        m_picInfo->hide();
        m_picButtons->hide();
        m_cursorTimer.stop();
        SetCursorHidden(false);
        showNormal();
        QCoreApplication::processEvents();
        // processEvents lets the normal state take effect before the saved geometry is applied. A
        // maximised window is then maximised again on top of it.
        setGeometry(m_fullScreen.SavedGeometry());
        if (m_fullScreen.SavedMaximised()) {
            showMaximized();
        }
        HideAll(false);
        LayoutPass();
    }
    m_subclass.SetOwnChange(false);
    // With NoUnlockWNDUpdate, the window and the picture stay locked, and the caller must unlock
    // them itself.
    if (!NoUnlockWNDUpdate) {
        m_picture->SetLockUpdate(false);
        setUpdatesEnabled(true);
    }
    m_menus.Action(QStringLiteral("mnuFullScreen"))->setChecked(m_fullScreen.On());
}

// The override cursor is a stack. The flag keeps at most one blank cursor pushed, so a single
// restore always matches it.
void frmMain::SetCursorHidden(bool hidden) {
    if (hidden && !m_cursorOverridden) {
        QApplication::setOverrideCursor(Qt::BlankCursor);
        m_cursorOverridden = true;
    } else if (!hidden && m_cursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
}

void frmMain::CursorTimer_Timer() {
    if (m_exiting || !m_fullScreen.On()) {
        return;
    }
    const QPoint cursor = QCursor::pos();
    const QRect panel(m_picButtons->mapToGlobal(QPoint(0, 0)), m_picButtons->size());
    // The cursor counts as busy while another window is active, while it is over the panel, or
    // while a menu is open.
    const bool busy =
        QApplication::activeWindow() != this || CursorIdle::OverPanel(cursor, panel) || m_menuOpen;
    switch (m_cursorIdle.Tick(m_clock(), cursor, busy)) {
    case CursorIdle::Change::Hide:
        m_picButtons->hide();
        SetCursorHidden(true);
        break;
    case CursorIdle::Change::Show:
        m_picButtons->show();
        m_picButtons->raise();
        SetCursorHidden(false);
        break;
    case CursorIdle::Change::None:
        break;
    }
}

void frmMain::mnuSetBackcolor_Click() {
    ColourDialogColours colours;
    colours.CustomColours[0] = static_cast<int32_t>(m_backColor);
    const ColourDialogColours chosen = ChooseColorDialog(this, colours, 0);
    // −1 means the dialog was cancelled. The current colour is offered as the first custom colour.
    if (chosen.Colour == -1) {
        return;
    }
    SetBackColor(static_cast<uint32_t>(chosen.Colour));
    m_picture->Refresh(false);
}

void frmMain::StartWindowHooks() {
    m_subclass.Attach(this, true);
    // The window is kept at 320 x 150 or larger.
    setMinimumSize(320, 150);
    // Another viewer may serve outside commands already; this one then serves none.
    m_dde.Listen(OutsideCommandSocketPath(kProgramTitle, QStringLiteral("System")));
}

void frmMain::StopWindowHooks() {
    m_cursorTimer.stop();
    // The cursor is restored before the hooks go, so a hidden cursor cannot outlive full screen.
    SetCursorHidden(false);
    m_subclass.Attach(this, false);
    m_dde.Close();
}

void frmMain::SUBCLASS_NewMessage(uint32_t uMsg, int64_t wParam, int64_t, bool& Cancel) {
    const bool fast = IsChecked(QStringLiteral("mnuFastWindowSizing"));
    switch (uMsg) {
    case kWmEnterSizeMove:
        // Smoothing is dropped during a move or resize; the exit message restores it if mnuSmooth
        // is checked.
        if (m_picture->ZoomType() == imaging::HALFTONE) {
            m_picture->SetZoomType(imaging::DELETE_SCANS);
        }
        break;
    case kWmSizing:
        m_sizing = true;
        // With fast sizing on, the picture and the bars are hidden for the whole drag, so only the
        // frame is redrawn.
        if (fast && m_picture->isVisible()) {
            m_picture->SetLockUpdate(true);
            for (QWidget* part : std::initializer_list<QWidget*>{m_picture, m_hs, m_vs, m_toolbar,
                                                                 statusBar(), m_tlb}) {
                part->hide();
            }
        }
        break;
    case kWmSize:
        if (fast && m_sizing) {
            // Cancelling the size messages during a fast drag keeps the layout from running on
            // each step.
            Cancel = true;
        }
        break;
    case kWmExitSizeMove:
        // On release, the hidden parts come back, with the toolbar only if Hide Toolbar is off.
        // One layout pass then places them before painting resumes.
        if (m_sizing && fast) {
            setUpdatesEnabled(false);
            for (QWidget* part :
                 std::initializer_list<QWidget*>{m_picture, m_hs, m_vs, statusBar()}) {
                part->show();
            }
            const bool toolbar = !IsChecked(QStringLiteral("mnuHideToolbar"));
            m_toolbar->setVisible(toolbar);
            m_tlb->setVisible(toolbar);
            LayoutPass();
            m_picture->SetLockUpdate(false);
            setUpdatesEnabled(true);
        }
        if (IsChecked(QStringLiteral("mnuSmooth"))) {
            m_picture->SetZoomType(imaging::HALFTONE);
        }
        m_sizing = false;
        break;
    case kWmMouseWheel:
        // WheelZoom derives the new zoom from the current zoom, the wheel parameter and the
        // picture width.
        m_picture->SetZoom(
            WheelZoom(m_picture->Zoom(), static_cast<int32_t>(wParam), m_picture->PictureWidth()));
        break;
    default:
        break;
    }
}

} // namespace orv::viewer
