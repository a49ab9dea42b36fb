/*
 * Builds the main window and connects its parts. It creates the picture control, the info bar, the
 * progress strip, the error label, the cover panel, the toolbar, the status bar and the menu
 * wiring. It routes the loader's deliveries to PictureArrived and the picture control's signals to
 * the window's handlers. Menu entries and toolbar buttons stay disabled until m_commands holds
 * their command. The destructor detaches the loader, and closeEvent asks about unsaved edits
 * before it unloads.
 */
#include "viewer/frmMain.h"

#include "common/DialogService.h"
#include "common/OleColor.h"
#include "picturebox/control/InputCodes.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/document/PictureLoader.h"
#include "scrollbar/ScrollBar.h"
#include "viewer/InfoBar.h"
#include "viewer/RecentFiles.h"
#include "viewer/ToolbarButtons.h"
#include "viewer/ViewerSettings.h"
#include "viewer/widgets/ProgressStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace orv::viewer {

frmMain::frmMain(const ViewerEnvironment& environment, QWidget* parent)
    : QMainWindow(parent), m_env(environment), m_menus(this) {
    setObjectName(QStringLiteral("frmMain"));
    // Guarantees the trailing "/" so that file and folder names can be appended to programFolder
    // directly.
    if (!m_env.programFolder.endsWith(QLatin1Char('/'))) {
        m_env.programFolder += QLatin1Char('/');
    }
    // The recent-files list and the recent-folders list are two ini files in the same folder.
    const QString listsFolder = RecentListsFolder(m_env.programFolder);
    m_recentFilesIni = listsFolder + QStringLiteral("rf.ini");
    m_recentFoldersIni = listsFolder + QStringLiteral("rff.ini");

    // The layout pass places the children itself (frmMainLayout.cpp); the strips that cover
    // the status bar or dock along the bottom edge are children of the window.
    auto* central = new QWidget(this);
    m_picture = new orv::OrvPicture(central);
    m_picture->setObjectName(QStringLiteral("OrvPicture"));
    m_picInfo = new InfoBar(this);
    m_picInfo->setObjectName(QStringLiteral("picInfo"));
    m_picInfo->hide();
    m_picProc = new ProgressStrip(this);
    m_picProc->setObjectName(QStringLiteral("PicProc"));
    setCentralWidget(central);

    // Made a child of the picture control so that it lies over the picture; it stays hidden until
    // a load fails.
    m_lbError = new QLabel(m_picture);
    m_lbError->setObjectName(QStringLiteral("lbError"));
    m_lbError->setAlignment(Qt::AlignCenter);
    m_lbError->setAutoFillBackground(true);
    m_lbError->hide();

    m_picHide = new QWidget(this);
    m_picHide->setObjectName(QStringLiteral("picHide"));
    m_picHide->setAutoFillBackground(true);
    m_picHide->hide();
    BuildLayoutControls();

    menuBar()->addMenu(m_menus.FileMenu());
    menuBar()->hide();

    BuildToolbar();
    BuildStatusBar();
    WireMenus();

    // The file list reports a click through this callback.
    m_file1.Click = [this] { File1_Click(); };
    // Takes the loader started before the window when the environment carries one; moving it
    // leaves m_env without it. Otherwise a new loader is made.
    m_loader = m_env.loader ? std::move(m_env.loader) : std::make_shared<orv::PictureLoader>();
    m_loader->SetWaitForDelivery(m_env.waitForPictures);
    // Each decoded picture, or a failure, comes back through this callback to PictureArrived.
    m_loader->SetDelivery([this](const QString& path, modFreeImage::DecodeResult result) {
        PictureArrived(path, std::move(result));
    });

    connect(m_picture, &orv::OrvPicture::LoadImage, this, &frmMain::PictureLoaded);
    connect(m_picture, &orv::OrvPicture::PictureChanged, this, &frmMain::PictureReplaced);
    connect(m_picture, &orv::OrvPicture::FileChange, this, &frmMain::FileChanged);
    // Marks that a zoom happened while a button was down, so a right-button zoom gesture does not
    // pop up the context menu on release.
    connect(m_picture, &orv::OrvPicture::Zooming, this, [this] {
        m_zoomedWhilePressed = true;
        ZoomingHandler();
    });
    connect(m_picture, &orv::OrvPicture::ProcessInit, m_picProc, &ProgressStrip::ProcessInit);
    connect(m_picture, &orv::OrvPicture::Process, m_picProc, &ProgressStrip::Process);
    connect(m_picture, &orv::OrvPicture::ProcessComplete, m_picProc,
            &ProgressStrip::ProcessComplete);
    connect(m_picture, &orv::OrvPicture::KeyDown, this, &frmMain::KeybHandler);
    connect(m_picture, &orv::OrvPicture::KeyUp, this, &frmMain::KeybHandlerUP);
    connect(m_picture, &orv::OrvPicture::OSDDraw, this, &frmMain::OnOSDDraw);
    // Pressing the right button clears the mark. If a Zooming signal follows, the mark is set
    // again and the MouseUp below shows no menu.
    connect(m_picture, &orv::OrvPicture::MouseDown, this,
            [this](int16_t& button, int16_t&, float&, float&) {
                if (button == kButtonRight) {
                    m_zoomedWhilePressed = false;
                }
            });
    connect(m_picture, &orv::OrvPicture::MouseUp, this,
            [this](int16_t& button, int16_t&, float& x, float& y) {
                if (button == kButtonRight && !m_zoomedWhilePressed) {
                    PopupContextMenu(static_cast<int>(x), static_cast<int>(y));
                }
            });

    // Each command restarts this single-shot timer. Several commands within 40 ms therefore hand
    // over the focus only once.
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(40);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] {
        // A window edge dragged meanwhile keeps the picture hidden; the layout pass at the end
        // of the drag shows it again.
        if (m_exiting || Sizing()) {
            return;
        }
        m_picture->setVisible(true);
        // setVisible(true) does not make the control visible while an ancestor is hidden, so
        // visibility is checked again before the focus moves.
        if (m_picture->isEnabled() && m_picture->isVisible()) {
            m_picture->setFocus();
        }
    });
    // Lifts the picture control's update lock 10 ms after it is started.
    m_unlockTimer.setSingleShot(true);
    m_unlockTimer.setInterval(10);
    connect(&m_unlockTimer, &QTimer::timeout, this, [this] { m_picture->SetLockUpdate(false); });
}

frmMain::~frmMain() {
    // A window closed without its exit sequence still gives the cursor back.
    SetCursorHidden(false);
    // The loader may outlive the window (its starter holds it too).
    m_loader->Cancel();
    // The delivery lambda captures this. Clearing it keeps a picture decoded later from calling
    // PictureArrived on a destroyed window.
    m_loader->SetDelivery({});
}

void frmMain::BuildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    // A button's key is both its object name and its hash key. Buttons with a drop-down menu use
    // MenuButtonPopup: the arrow opens the menu and the main part still sends clicked.
    for (const ToolbarEntry& entry : ToolbarButtons()) {
        auto* button = new QToolButton(m_toolbar);
        const QString key = QString::fromLatin1(entry.key);
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(entry.tooltip));
        button->setAutoRaise(true);
        if (entry.dropDownMenu != nullptr) {
            button->setMenu(m_menus.Menu(QString::fromLatin1(entry.dropDownMenu)));
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        m_toolbar->addWidget(button);
        m_toolButtons.insert(key, button);
        connect(button, &QToolButton::clicked, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

QToolButton* frmMain::ToolbarButton(const QString& key) const {
    // The key is lowercased, so "Save" finds a button stored under "save". An unknown key gives
    // nullptr.
    return m_toolButtons.value(key.toLower());
}

void frmMain::BuildStatusBar() {
    // Six panels, named Panel1 to Panel6. StatusPanelText counts from 1, so panel 1 reads
    // m_panels[0]; at() throws for a panel outside 1 to 6.
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // Panel 1 takes the width the others leave; the path is shortened to fit it.
        statusBar()->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    statusBar()->setSizeGripEnabled(true);
    // addWidget moved the panels into the status bar, so this bold font reaches them too.
    QFont bold = statusBar()->font();
    bold.setBold(true);
    statusBar()->setFont(bold);
}

QString frmMain::StatusPanelText(int panel) const {
    return m_panels.at(panel - 1)->text();
}

const QString& frmMain::InfoBarText() const {
    return m_picInfo->Line();
}

bool frmMain::IsChecked(const QString& menuName) const {
    const QAction* action = m_menus.Action(menuName);
    // A name with no action counts as unchecked.
    return action != nullptr && action->isChecked();
}

void frmMain::WireMenus() {
    RegisterCommands();
    // The digit after the 13-character prefix "mnuZoomIndex(" selects the zoom. For example,
    // "mnuZoomIndex(2)" gives zooms[2], which is 100.
    const int16_t zooms[] = {1000, 500, 100, 75, 50, 25};
    for (const QString& name : m_menus.Names()) {
        QAction* action = m_menus.Action(name);
        // Separators, submenus and recent-list entries get no command here; entry 0 of each recent
        // list is connected below.
        if (action->isSeparator() || action->menu() != nullptr ||
            name.startsWith(QLatin1String("mnuRecent(")) ||
            name.startsWith(QLatin1String("mnuRecentFolders("))) {
            continue;
        }
        if (name.startsWith(QLatin1String("mnuZoomIndex("))) {
            const int index = name.mid(13, 1).toInt();
            connect(action, &QAction::triggered, this, [this, zoom = zooms[index]] {
                m_picture->SetZoom(zoom);
                SetZoomIndex();
            });
            continue;
        }
        if (!m_commands.contains(name)) {
            // Commands brought by other parts of the viewer: disabled until then.
            action->setEnabled(false);
            continue;
        }
        connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
    }
    // The custom zoom entry is turned off whatever the command table holds.
    m_menus.Action(QStringLiteral("mnuZoomCustom"))->setEnabled(false);
    connect(m_menus.Action(QStringLiteral("mnuRecent(0)")), &QAction::triggered, this,
            [this] { mnuRecent_Click(0); });
    connect(m_menus.Action(QStringLiteral("mnuRecentFolders(0)")), &QAction::triggered, this,
            [this] { mnuRecentFolders_Click(0); });
}

void frmMain::SetCommandEnabled(const QString& name, bool enabled) {
    // A submenu is always usable; an entry only once it has its command.
    QAction* action = m_menus.Action(name);
    // A name without an action is ignored.
    if (action != nullptr && (action->menu() != nullptr || m_commands.contains(name))) {
        action->setEnabled(enabled);
    }
}

void frmMain::SetToolbarEnabled(const QString& key, bool enabled) {
    // A button whose menu command another part of the viewer brings stays disabled until then.
    static const QHash<QString, QString> kButtonCommands = {
        {QStringLiteral("save"), QStringLiteral("mnuSave")},
        {QStringLiteral("saveas"), QStringLiteral("mnuSaveAs")},
        {QStringLiteral("print"), QStringLiteral("mnuPrint")},
        {QStringLiteral("rotate_left"), QStringLiteral("mnuRotateLeft")},
        {QStringLiteral("rotate_right"), QStringLiteral("mnuRotateRight")}};
    // An empty command means the button has no gating command. For example, "print" turns on only
    // once "mnuPrint" is registered; a key missing from this table follows enabled alone.
    const QString command = kButtonCommands.value(key);
    // Read-only mode keeps the save buttons off whatever else asks for them.
    const bool saving = key == QLatin1String("save") || key == QLatin1String("saveas");
    if (QToolButton* button = ToolbarButton(key)) {
        // Example: "save" in read-only mode gives enabled && !(true && true), which is false, so
        // the button stays off even when asked to turn on.
        button->setEnabled(enabled && !(saving && m_readOnly) &&
                           (command.isEmpty() || m_commands.contains(command)));
    }
}

void frmMain::SetBackColor(uint32_t color) {
    // The OLE colour is kept for BackColor() and applied to the central widget, the cover panel
    // and the picture control, so all three show the same background. autoFillBackground makes the
    // central widget paint the Window role at all.
    m_backColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OleColorToQColor(color));
    centralWidget()->setPalette(palette);
    centralWidget()->setAutoFillBackground(true);
    m_picHide->setPalette(palette);
    m_picture->SetBackColor(color);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!MayDiscardEdits()) {
        // A refused close clears m_exiting, so the focus timer works again.
        m_exiting = false;
        event->ignore();
        return;
    }
    // Set before Form_Unload so the focus timer, if it fires during the unload, leaves the picture
    // alone. Form_Unload runs only once m_loaded is set.
    m_exiting = true;
    if (m_loaded) {
        Form_Unload();
    }
    event->accept();
}

} // namespace orv::viewer
