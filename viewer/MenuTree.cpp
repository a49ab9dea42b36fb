/*
 * Builds the viewer's menus from one constant table and keeps each entry findable by name. The
 * constructor makes the top "mnuFile" menu and walks kMenuEntries in order. Add turns each row
 * into a separator, a submenu or a command and records it in m_actions, any submenu in m_menus,
 * any shortcut in m_shortcuts and its name in m_order. SetShortcutsActive attaches or clears all
 * stored shortcuts together. Control arrays start from element 0 in the table and grow or shrink
 * through AddArrayElement and TrimArray, which rebuild element names as "array(index)".
 */
#include "viewer/MenuTree.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace orv::viewer {

// One entry of the tree: its parent menu, name, caption (none for a separator), MenuFlag bits and
// shortcut.
struct MenuEntry {
    // Name of the menu this entry goes into: "mnuFile" or a kSubmenu row earlier in the table,
    // since Add looks it up among the menus registered so far.
    const char* parent;
    // Key of the entry in every lookup and also its object name; array elements carry their index
    // in parentheses, which AddArrayElement and TrimArray rebuild from the array's name.
    const char* name;
    const char* caption;
    unsigned flags;
    // A default combination means no shortcut: its combined value is 0, which Add skips.
    QKeyCombination shortcut = {};
};

namespace {

// How an entry is made; an entry without kSubmenu or kSeparator is a plain command.
enum MenuFlag : unsigned {
    kPlain = 0,
    kSubmenu = 1u << 0,
    kSeparator = 1u << 1,
    kCheckable = 1u << 2,
    kChecked = 1u << 3,
    kDisabled = 1u << 4,
};

// The tree in display order; each entry's parent comes before it.
constexpr MenuEntry kMenuEntries[] = {
    {"mnuFile", "mnuOpen", "Open...", kPlain},
    {"mnuFile", "splopen2", nullptr, kSeparator},
    {"mnuFile", "mnuRecentFiles", "Recent Files", kSubmenu},
    {"mnuRecentFiles", "mnuRecent(0)", "Rec0", kPlain},
    {"mnuRecentFiles", "splrcclear", nullptr, kSeparator},
    {"mnuRecentFiles", "mnuClearRecentList", "Clear Recent Files", kPlain},
    {"mnuRecentFiles", "ResSpl01", nullptr, kSeparator},
    {"mnuRecentFiles", "mnuRecentFilesDisUnav", "Disable if Unavailable", kCheckable},
    {"mnuFile", "mnuRecentFolder", "Recent Folders", kSubmenu},
    {"mnuRecentFolder", "mnuRecentFolders(0)", "Rec0", kPlain},
    {"mnuRecentFolder", "splrecflds", nullptr, kSeparator},
    {"mnuRecentFolder", "mnuClearRecentFolders", "Clear Recent Folders", kPlain},
    {"mnuRecentFolder", "ResSpl02", nullptr, kSeparator},
    {"mnuRecentFolder", "mnuRecentFolderDisUnav", "Disable if Unavailable", kCheckable},
    {"mnuFile", "splwia", nullptr, kSeparator},
    {"mnuFile", "mnuAquire", "Aquire from WIA device...", kPlain},
    {"mnuFile", "splSave", nullptr, kSeparator},
    {"mnuFile", "mnuSave", "Save", kPlain},
    {"mnuFile", "mnuSaveAs", "Save As...", kPlain},
    {"mnuFile", "splopen", nullptr, kSeparator},
    {"mnuFile", "mnuCopyTo", "Copy To...", kPlain},
    {"mnuFile", "mnuCopyToSameTargetAsLast", "Repeat Copy To", kPlain},
    {"mnuFile", "splcpy", nullptr, kSeparator},
    {"mnuFile", "mnuDelete", "Delete...", kPlain},
    {"mnuFile", "spldel", nullptr, kSeparator},
    {"mnuFile", "mnuFindTarget", "Find target...", kPlain},
    {"mnuFile", "splft", nullptr, kSeparator},
    {"mnuFile", "mnuImage", "Image", kSubmenu},
    {"mnuImage", "mnuResize", "Resize Image...", kPlain},
    {"mnuImage", "splreszo", nullptr, kSeparator},
    {"mnuImage", "mnuResampleToZoom", "Resize to fix current zoom", kPlain},
    {"mnuImage", "splres", nullptr, kSeparator},
    {"mnuImage", "mnuRotate", "Rotate", kSubmenu},
    {"mnuRotate", "mnuRotateLeft", "Left", kPlain},
    {"mnuRotate", "mnuRotateRight", "Right", kPlain},
    {"mnuImage", "mnuFlip", "Flip", kSubmenu},
    {"mnuFlip", "mnuHorisontalFlip", "Horisontal", kPlain},
    {"mnuFlip", "mnuVerticalFlip", "Vertical", kPlain},
    {"mnuFlip", "mnuMirrorFlip", "Both", kPlain},
    {"mnuImage", "mnuColor", "Color", kSubmenu},
    {"mnuColor", "mnuGrayscale", "Grayscale", kPlain, Qt::CTRL | Qt::Key_G},
    {"mnuColor", "mnuBW", "Black && White", kPlain},
    {"mnuColor", "mnuColorize", "Colorize...", kPlain},
    {"mnuColor", "mnuInvert", "Invert", kPlain, Qt::CTRL | Qt::Key_I},
    {"mnuColor", "splpal", nullptr, kSeparator},
    {"mnuColor", "mnuSetPalette", "Set Palette", kSubmenu},
    {"mnuSetPalette", "mnuWebSafe", "Web (Indexed 256)", kPlain, Qt::CTRL | Qt::Key_W},
    {"mnuImage", "mnuBrightness", "Brightness", kSubmenu},
    {"mnuBrightness", "mnuLighten", "Lighten", kPlain},
    {"mnuBrightness", "mnuDarken", "Darken", kPlain},
    {"mnuImage", "mnuZoom", "Zoom", kSubmenu},
    {"mnuZoom", "mnuZoomIndex(0)", "1000 %", kCheckable},
    {"mnuZoom", "mnuZoomIndex(1)", "500 %", kCheckable},
    {"mnuZoom", "mnuZoomIndex(2)", "100 %", kCheckable},
    {"mnuZoom", "mnuZoomIndex(3)", "75 %", kCheckable},
    {"mnuZoom", "mnuZoomIndex(4)", "50 %", kCheckable},
    {"mnuZoom", "mnuZoomIndex(5)", "25 %", kCheckable},
    {"mnuZoom", "splcustzoom", nullptr, kSeparator},
    {"mnuZoom", "mnuZoomCustom", "Custom", kCheckable},
    {"mnuImage", "splfilter", nullptr, kSeparator},
    {"mnuImage", "mnuFilter", "Filter", kSubmenu},
    {"mnuFilter", "mnuSharpen", "Sharpen", kPlain},
    {"mnuFilter", "mnuBlur", "Blur", kPlain},
    {"mnuFilter", "mnuEmboss", "Emboss", kPlain},
    {"mnuFilter", "mnuSoften", "Soften", kPlain},
    {"mnuFilter", "mnuUnSharp", "Un-Sharp Comp.", kPlain},
    {"mnuImage", "mnuPlugins", "Plugins", kSubmenu},
    {"mnuPlugins", "mnuPlugin(0)", "plg", kPlain},
    {"mnuImage", "splrepfil", nullptr, kSeparator},
    {"mnuImage", "mnuRepeatLastFilter", "Repeat Last Filter/Plugin", kDisabled,
     Qt::CTRL | Qt::Key_F},
    {"mnuFile", "splpref", nullptr, kSeparator},
    {"mnuFile", "mnuOptions", "Preferences", kSubmenu},
    {"mnuOptions", "mnuSetFileAss", "Set File Associations", kPlain},
    {"mnuOptions", "mnuFastWindowSizing", "Fast Window Resize", kCheckable | kChecked,
     Qt::CTRL | Qt::Key_Y},
    {"mnuOptions", "mnuRecycleBinConfirmation", "Confirm (Recycle) Delete", kCheckable | kChecked},
    {"mnuOptions", "mnuAskDiscardEdits", "Ask before discarding edits", kCheckable | kChecked},
    {"mnuOptions", "mnuExifRotate", "Rotate by EXIF orientation", kCheckable | kChecked},
    {"mnuOptions", "mnuSlideShowDelay", "Slide Show Delay...", kPlain},
    {"mnuOptions", "mnuShowInfoBar", "Show Info-bar in fullscreen", kCheckable | kChecked},
    {"mnuOptions", "mnuHideToolbar", "Hide Toolbar", kCheckable},
    {"mnuOptions", "mnuSetBackcolor", "Set Background Color", kPlain},
    {"mnuOptions", "splprefzoom", nullptr, kSeparator},
    {"mnuOptions", "mnuSmooth", "High Quality Zoom", kCheckable | kChecked},
    {"mnuOptions", "mnuZoomWindow", "Zoom Relative To Window", kCheckable},
    {"mnuOptions", "mnuVisZoom", "Visual Zooming", kCheckable},
    {"mnuOptions", "splaz", nullptr, kSeparator},
    {"mnuOptions", "mnuAutomaticZoom", "Automatic Zoom", kCheckable | kChecked},
    {"mnuFile", "splfull", nullptr, kSeparator},
    {"mnuFile", "mnuSetAsWallPaper", "Set As Wallpaper...", kPlain},
    {"mnuFile", "splwp", nullptr, kSeparator},
    {"mnuFile", "mnuFullScreen", "Full Screen", kPlain},
    {"mnuFile", "splprint", nullptr, kSeparator},
    {"mnuFile", "mnuPrint", "Print...", kPlain, Qt::CTRL | Qt::Key_P},
    {"mnuFile", "splexit", nullptr, kSeparator},
    {"mnuFile", "mnuSlideShow", "Slide Show", kSubmenu},
    {"mnuSlideShow", "mnuStartSlideShow", "Start Slide Show", kPlain},
    {"mnuFile", "splabout", nullptr, kSeparator},
    {"mnuFile", "mnuAbout", "About...", kPlain},
    {"mnuFile", "splab", nullptr, kSeparator},
    {"mnuFile", "mnuExit", "Exit", kPlain},
};

} // namespace

// "mnuFile" is registered before the table is walked because top-level rows name it as their
// parent, and each later row finds its parent because every submenu row precedes its entries.
// Shortcuts start off and are turned on only where the menu is shown as a menu bar.
MenuTree::MenuTree(QWidget* owner) : m_owner(owner) {
    m_fileMenu = new QMenu(QStringLiteral("File"), owner);
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    m_menus.insert(QStringLiteral("mnuFile"), m_fileMenu);
    for (const MenuEntry& entry : kMenuEntries) {
        Add(entry);
    }
    SetShortcutsActive(false);
}

// A separator or plain command is an action added to the parent menu. A submenu is a new QMenu
// whose menuAction stands for it, registered under the same name in both m_menus and m_actions.
// The flag bits apply to whichever action results, separators included.
void MenuTree::Add(const MenuEntry& entry) {
    const QString name = QString::fromLatin1(entry.name);
    QMenu* parentMenu = m_menus.value(QString::fromLatin1(entry.parent));
    const QString caption = QString::fromLatin1(entry.caption);
    QAction* action = nullptr;
    // kSeparator is tested first, so a row with both bits becomes a separator.
    if ((entry.flags & kSeparator) != 0) {
        action = parentMenu->addSeparator();
    } else if ((entry.flags & kSubmenu) != 0) {
        QMenu* menu = parentMenu->addMenu(caption);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        action = menu->menuAction();
    } else {
        action = parentMenu->addAction(caption);
    }
    action->setObjectName(name);
    action->setCheckable((entry.flags & kCheckable) != 0);
    // Comes after setCheckable because Qt ignores setChecked on an action that is not checkable,
    // so kChecked takes effect only together with kCheckable.
    action->setChecked((entry.flags & kChecked) != 0);
    action->setEnabled((entry.flags & kDisabled) == 0);
    // The sequence is only stored here and not set on the action; SetShortcutsActive attaches it.
    if (entry.shortcut.toCombined() != 0) {
        m_shortcuts.insert(name, QKeySequence(entry.shortcut));
    }
    m_actions.insert(name, action);
    // m_order lists every table row, separators included, in table order; elements added later by
    // AddArrayElement do not join it.
    m_order << name;
}

// Walks only entries that have a shortcut in the table. Turning off sets an empty sequence, while
// m_shortcuts keeps the table's sequence, so turning on again restores it.
void MenuTree::SetShortcutsActive(bool active) {
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        m_actions.value(it.key())->setShortcut(active ? it.value() : QKeySequence());
    }
}

// For array "mnuRecent" and index 2 the name is "mnuRecent(2)". An existing element only gets the
// new caption. A new one goes right after element index - 1 in that element's menu, so elements
// must be added in rising order from element 0, and nullptr comes back when the previous one is
// absent. The new action joins m_actions only.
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
    // Inserting before whatever follows the previous element keeps the run together: with
    // mnuRecent(0) followed by the separator splrcclear, mnuRecent(1) lands between them. When the
    // previous element is last, nullptr appends.
    menu->insertAction(at + 1 < actions.size() ? actions.at(at + 1) : nullptr, action);
    m_actions.insert(name, action);
    return action;
}

// Takes elements 1, 2, 3 and so on out of m_actions and deletes them until the first missing
// index; element 0 is never touched. A removed name can be made again by AddArrayElement, since
// element 0 remains to follow.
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
