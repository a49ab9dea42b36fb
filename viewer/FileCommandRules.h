#pragma once
// The window-free rules of the file commands: the extension a Save As name gets, where a copy
// goes, when a target is the source itself, and which picture is selected after a delete.

#include <QString>
#include <cstdint>

namespace orv::viewer {

// Appends "." + saveExt to path unless path already ends with it (letters compared without
// regard to case). An existing other extension is never replaced: photo.png saved as JPG
// becomes photo.png.JPG. An empty saveExt adds nothing.
QString WithSaveExtension(const QString& path, const QString& saveExt);

// The full target of a copy of file into folder ("/" added between them when missing).
QString CopyTargetIn(const QString& folder, const QString& file);

// True when target names source itself: the same text, or the same file reached through
// another spelling (links, "." and ".." parts, letter case where the file system ignores it).
// a.png and A.png in one folder of a file system that tells case apart are two files.
bool IsCopyOntoItself(const QString& target, const QString& source);

// Selection after a delete, from the selected index before it and the list's count after the
// folder was read again: the index to select, or one of these.
inline constexpr int16_t kKeepSelection = -1; // nothing was selected: leave the list alone
inline constexpr int16_t kNoPicturesLeft = -2;
int16_t IndexAfterDelete(int16_t indexBefore, int16_t countAfter);

// The outside wallpaper program in the program folder, and its single argument.
inline constexpr const char* kWallpaperProgram = "tapetra";
QString WallpaperArgument(const QString& picturePath);
// False when the path holds "|", the argument's field separator.
bool IsWallpaperSafeName(const QString& picturePath);

} // namespace orv::viewer
