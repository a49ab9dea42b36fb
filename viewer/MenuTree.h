#pragma once
// The main window's menu tree: every entry by its name, with its caption, check mark,
// shortcut and place. The one top-level entry "File" is the menu bar (shown with "/menu") and
// the context menu. Entries of control arrays are named with their index, e.g. "mnuRecent(0)".

#include <QHash>
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace orv::viewer {

struct MenuEntry;

class MenuTree {
public:
    explicit MenuTree(QWidget* owner);

    // The menu of "mnuFile": its entries are the menu bar's "File" menu and the context menu.
    QMenu* FileMenu() const { return m_fileMenu; }
    // The entry with that name (separators included); nullptr when there is none.
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    // The submenu of a submenu entry, e.g. Menu("mnuZoom").
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    // Every entry's name, in the order of the tree.
    const QStringList& Names() const { return m_order; }

    // The shortcuts of the entries: active only while the menu is a menu bar.
    void SetShortcutsActive(bool active);

    // Adds an entry to a control array (recent lists, plug-ins) at the end of its run of
    // elements; returns it.
    QAction* AddArrayElement(const QString& arrayName, int index, const QString& caption);
    // Removes every element of a control array except element 0.
    void TrimArray(const QString& arrayName);

private:
    void Add(const MenuEntry& entry);

    QWidget* m_owner;
    QMenu* m_fileMenu = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QKeySequence> m_shortcuts;
    QStringList m_order;
};

} // namespace orv::viewer
