#pragma once
// What a key or a toolbar button does in the main window: a menu command by name, or one of the
// window's own actions.

namespace orv::viewer {

enum class WindowAction {
    Run,         // the menu command named, whether or not its entry is usable
    RunIfUsable, // the menu command named, only while its entry is enabled and shown
    Trigger,     // the entry named, as a click on it (a checked entry toggles)
    ShowFirst,
    ShowLast,
    ShowNext,
    ShowPrevious,
    Exit,
    ActualSize,    // zoom to 100 %
    DeleteToTrash, // while Delete is usable
    DeleteForGood, // while Delete is usable
    ScrollLeft,    // scrolls while the key is held
    ScrollRight,
    ScrollUp,
    ScrollDown,
    StopScrolling,
    RereadFolder,     // the shown file's folder read again, its entry selected
    CopyToClipboard,  // the original picture
    CopyToSameTarget, // Copy To the folder used last, once the File menu is brought up to date
    FullScreen,
    ContextMenu,
    DropDownMenu, // the button's own menu
};

} // namespace orv::viewer
