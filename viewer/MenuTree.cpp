#include "viewer/MenuTree.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace orv::viewer {

MenuTree::MenuTree(QWidget* owner) : m_owner(owner) {
    m_fileMenu = new QMenu(QStringLiteral("File"), owner);
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    m_menus.insert(QStringLiteral("mnuFile"), m_fileMenu);

    // Flags: "sub" a submenu, "sep" a separator, "chk" checkable, "on" checked, "off" disabled.
    const QString file = QStringLiteral("mnuFile");
    Add(file, QStringLiteral("mnuOpen"), QStringLiteral("Open..."));
    Add(file, QStringLiteral("splopen2"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuRecentFiles"), QStringLiteral("Recent Files"),
        QStringLiteral("sub"));
    Add(QStringLiteral("mnuRecentFiles"), QStringLiteral("mnuRecent(0)"), QStringLiteral("Rec0"));
    Add(QStringLiteral("mnuRecentFiles"), QStringLiteral("splrcclear"), {}, QStringLiteral("sep"));
    Add(QStringLiteral("mnuRecentFiles"), QStringLiteral("mnuClearRecentList"),
        QStringLiteral("Clear Recent Files"));
    Add(QStringLiteral("mnuRecentFiles"), QStringLiteral("ResSpl01"), {}, QStringLiteral("sep"));
    Add(QStringLiteral("mnuRecentFiles"), QStringLiteral("mnuRecentFilesDisUnav"),
        QStringLiteral("Disable if Unavailable"), QStringLiteral("chk"));
    Add(file, QStringLiteral("mnuRecentFolder"), QStringLiteral("Recent Folders"),
        QStringLiteral("sub"));
    Add(QStringLiteral("mnuRecentFolder"), QStringLiteral("mnuRecentFolders(0)"),
        QStringLiteral("Rec0"));
    Add(QStringLiteral("mnuRecentFolder"), QStringLiteral("splrecflds"), {}, QStringLiteral("sep"));
    Add(QStringLiteral("mnuRecentFolder"), QStringLiteral("mnuClearRecentFolders"),
        QStringLiteral("Clear Recent Folders"));
    Add(QStringLiteral("mnuRecentFolder"), QStringLiteral("ResSpl02"), {}, QStringLiteral("sep"));
    Add(QStringLiteral("mnuRecentFolder"), QStringLiteral("mnuRecentFolderDisUnav"),
        QStringLiteral("Disable if Unavailable"), QStringLiteral("chk"));
    Add(file, QStringLiteral("splwia"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuAquire"), QStringLiteral("Aquire from WIA device..."));
    Add(file, QStringLiteral("splSave"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuSave"), QStringLiteral("Save"));
    Add(file, QStringLiteral("mnuSaveAs"), QStringLiteral("Save As..."));
    Add(file, QStringLiteral("splopen"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuCopyTo"), QStringLiteral("Copy To..."));
    Add(file, QStringLiteral("mnuCopyToSameTargetAsLast"), QStringLiteral("Repeat Copy To"));
    Add(file, QStringLiteral("splcpy"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuDelete"), QStringLiteral("Delete..."));
    Add(file, QStringLiteral("spldel"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuFindTarget"), QStringLiteral("Find target..."));
    Add(file, QStringLiteral("splft"), {}, QStringLiteral("sep"));

    const QString image = QStringLiteral("mnuImage");
    Add(file, image, QStringLiteral("Image"), QStringLiteral("sub"));
    Add(image, QStringLiteral("mnuResize"), QStringLiteral("Resize Image..."));
    Add(image, QStringLiteral("splreszo"), {}, QStringLiteral("sep"));
    Add(image, QStringLiteral("mnuResampleToZoom"), QStringLiteral("Resize to fix current zoom"));
    Add(image, QStringLiteral("splres"), {}, QStringLiteral("sep"));
    Add(image, QStringLiteral("mnuRotate"), QStringLiteral("Rotate"), QStringLiteral("sub"));
    Add(QStringLiteral("mnuRotate"), QStringLiteral("mnuRotateLeft"), QStringLiteral("Left"));
    Add(QStringLiteral("mnuRotate"), QStringLiteral("mnuRotateRight"), QStringLiteral("Right"));
    Add(image, QStringLiteral("mnuFlip"), QStringLiteral("Flip"), QStringLiteral("sub"));
    Add(QStringLiteral("mnuFlip"), QStringLiteral("mnuHorisontalFlip"),
        QStringLiteral("Horisontal"));
    Add(QStringLiteral("mnuFlip"), QStringLiteral("mnuVerticalFlip"), QStringLiteral("Vertical"));
    Add(QStringLiteral("mnuFlip"), QStringLiteral("mnuMirrorFlip"), QStringLiteral("Both"));
    const QString color = QStringLiteral("mnuColor");
    Add(image, color, QStringLiteral("Color"), QStringLiteral("sub"));
    Add(color, QStringLiteral("mnuGrayscale"), QStringLiteral("Grayscale"), {},
        QKeySequence(Qt::CTRL | Qt::Key_G));
    Add(color, QStringLiteral("mnuBW"), QStringLiteral("Black && White"));
    Add(color, QStringLiteral("mnuColorize"), QStringLiteral("Colorize..."));
    Add(color, QStringLiteral("mnuInvert"), QStringLiteral("Invert"), {},
        QKeySequence(Qt::CTRL | Qt::Key_I));
    Add(color, QStringLiteral("splpal"), {}, QStringLiteral("sep"));
    Add(color, QStringLiteral("mnuSetPalette"), QStringLiteral("Set Palette"),
        QStringLiteral("sub"));
    Add(QStringLiteral("mnuSetPalette"), QStringLiteral("mnuWebSafe"),
        QStringLiteral("Web (Indexed 256)"), {}, QKeySequence(Qt::CTRL | Qt::Key_W));
    Add(image, QStringLiteral("mnuBrightness"), QStringLiteral("Brightness"),
        QStringLiteral("sub"));
    Add(QStringLiteral("mnuBrightness"), QStringLiteral("mnuLighten"), QStringLiteral("Lighten"));
    Add(QStringLiteral("mnuBrightness"), QStringLiteral("mnuDarken"), QStringLiteral("Darken"));
    Add(image, QStringLiteral("mnuZoom"), QStringLiteral("Zoom"), QStringLiteral("sub"));
    const char* zoomCaptions[] = {"1000 %", "500 %", "100 %", "75 %", "50 %", "25 %"};
    for (int i = 0; i < 6; ++i) {
        Add(QStringLiteral("mnuZoom"), QStringLiteral("mnuZoomIndex(%1)").arg(i),
            QString::fromLatin1(zoomCaptions[i]), QStringLiteral("chk"));
    }
    Add(QStringLiteral("mnuZoom"), QStringLiteral("splcustzoom"), {}, QStringLiteral("sep"));
    Add(QStringLiteral("mnuZoom"), QStringLiteral("mnuZoomCustom"), QStringLiteral("Custom"),
        QStringLiteral("chk"));
    Add(image, QStringLiteral("splfilter"), {}, QStringLiteral("sep"));
    const QString filter = QStringLiteral("mnuFilter");
    Add(image, filter, QStringLiteral("Filter"), QStringLiteral("sub"));
    Add(filter, QStringLiteral("mnuSharpen"), QStringLiteral("Sharpen"));
    Add(filter, QStringLiteral("mnuBlur"), QStringLiteral("Blur"));
    Add(filter, QStringLiteral("mnuEmboss"), QStringLiteral("Emboss"));
    Add(filter, QStringLiteral("mnuSoften"), QStringLiteral("Soften"));
    Add(filter, QStringLiteral("mnuUnSharp"), QStringLiteral("Un-Sharp Comp."));
    Add(image, QStringLiteral("mnuPlugins"), QStringLiteral("Plugins"), QStringLiteral("sub"));
    Add(QStringLiteral("mnuPlugins"), QStringLiteral("mnuPlugin(0)"), QStringLiteral("plg"));
    Add(image, QStringLiteral("splrepfil"), {}, QStringLiteral("sep"));
    Add(image, QStringLiteral("mnuRepeatLastFilter"), QStringLiteral("Repeat Last Filter/Plugin"),
        QStringLiteral("off"), QKeySequence(Qt::CTRL | Qt::Key_F));

    Add(file, QStringLiteral("splpref"), {}, QStringLiteral("sep"));
    const QString options = QStringLiteral("mnuOptions");
    Add(file, options, QStringLiteral("Preferences"), QStringLiteral("sub"));
    Add(options, QStringLiteral("mnuSetFileAss"), QStringLiteral("Set File Associations"));
    Add(options, QStringLiteral("mnuFastWindowSizing"), QStringLiteral("Fast Window Resize"),
        QStringLiteral("chk on"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    Add(options, QStringLiteral("mnuRecycleBinConfirmation"),
        QStringLiteral("Confirm (Recycle) Delete"), QStringLiteral("chk on"));
    Add(options, QStringLiteral("mnuAskDiscardEdits"),
        QStringLiteral("Ask before discarding edits"), QStringLiteral("chk on"));
    Add(options, QStringLiteral("mnuExifRotate"), QStringLiteral("Rotate by EXIF orientation"),
        QStringLiteral("chk on"));
    Add(options, QStringLiteral("mnuSlideShowDelay"), QStringLiteral("Slide Show Delay..."));
    Add(options, QStringLiteral("mnuShowInfoBar"), QStringLiteral("Show Info-bar in fullscreen"),
        QStringLiteral("chk on"));
    Add(options, QStringLiteral("mnuHideToolbar"), QStringLiteral("Hide Toolbar"),
        QStringLiteral("chk"));
    Add(options, QStringLiteral("mnuSetBackcolor"), QStringLiteral("Set Background Color"));
    Add(options, QStringLiteral("splprefzoom"), {}, QStringLiteral("sep"));
    Add(options, QStringLiteral("mnuSmooth"), QStringLiteral("High Quality Zoom"),
        QStringLiteral("chk on"));
    Add(options, QStringLiteral("mnuZoomWindow"), QStringLiteral("Zoom Relative To Window"),
        QStringLiteral("chk"));
    Add(options, QStringLiteral("mnuVisZoom"), QStringLiteral("Visual Zooming"),
        QStringLiteral("chk"));
    Add(options, QStringLiteral("splaz"), {}, QStringLiteral("sep"));
    Add(options, QStringLiteral("mnuAutomaticZoom"), QStringLiteral("Automatic Zoom"),
        QStringLiteral("chk on"));

    Add(file, QStringLiteral("splfull"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuSetAsWallPaper"), QStringLiteral("Set As Wallpaper..."));
    Add(file, QStringLiteral("splwp"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuFullScreen"), QStringLiteral("Full Screen"));
    Add(file, QStringLiteral("splprint"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuPrint"), QStringLiteral("Print..."), {},
        QKeySequence(Qt::CTRL | Qt::Key_P));
    Add(file, QStringLiteral("splexit"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuSlideShow"), QStringLiteral("Slide Show"), QStringLiteral("sub"));
    Add(QStringLiteral("mnuSlideShow"), QStringLiteral("mnuStartSlideShow"),
        QStringLiteral("Start Slide Show"));
    Add(file, QStringLiteral("splabout"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuAbout"), QStringLiteral("About..."));
    Add(file, QStringLiteral("splab"), {}, QStringLiteral("sep"));
    Add(file, QStringLiteral("mnuExit"), QStringLiteral("Exit"));
    SetShortcutsActive(false);
}

void MenuTree::Add(const QString& parent, const QString& name, const QString& caption,
                   const QString& flags, const QKeySequence& shortcut) {
    QMenu* parentMenu = m_menus.value(parent);
    QAction* action = nullptr;
    if (flags.contains(QLatin1String("sep"))) {
        action = parentMenu->addSeparator();
    } else if (flags.contains(QLatin1String("sub"))) {
        QMenu* menu = parentMenu->addMenu(caption);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        action = menu->menuAction();
    } else {
        action = parentMenu->addAction(caption);
    }
    action->setObjectName(name);
    action->setCheckable(flags.contains(QLatin1String("chk")));
    action->setChecked(flags.contains(QLatin1String("on")));
    action->setEnabled(!flags.contains(QLatin1String("off")));
    if (!shortcut.isEmpty()) {
        m_shortcuts.insert(name, shortcut);
    }
    m_actions.insert(name, action);
    m_order << name;
}

void MenuTree::SetShortcutsActive(bool active) {
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        m_actions.value(it.key())->setShortcut(active ? it.value() : QKeySequence());
    }
}

QAction* MenuTree::AddArrayElement(const QString& arrayName, int index, const QString& caption) {
    const QString name = QStringLiteral("%1(%2)").arg(arrayName).arg(index);
    if (QAction* existing = m_actions.value(name)) {
        existing->setText(caption);
        return existing;
    }
    QAction* previous = m_actions.value(QStringLiteral("%1(%2)").arg(arrayName).arg(index - 1));
    if (previous == nullptr) {
        return nullptr;
    }
    QMenu* menu = qobject_cast<QMenu*>(previous->parent());
    QAction* action = new QAction(caption, menu);
    action->setObjectName(name);
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(previous);
    menu->insertAction(at + 1 < actions.size() ? actions.at(at + 1) : nullptr, action);
    m_actions.insert(name, action);
    return action;
}

void MenuTree::TrimArray(const QString& arrayName) {
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("%1(%2)").arg(arrayName).arg(i);
        QAction* action = m_actions.take(name);
        if (action == nullptr) {
            break;
        }
        delete action;
    }
}

} // namespace orv::viewer
