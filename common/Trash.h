#pragma once
// Sending a file to the desktop's trash (the freedesktop trash of the file's own file system),
// from where the user can restore it.

#include <QString>
#include <cstdint>

namespace orv {

// Result codes of RecycleFile.
inline constexpr int32_t kRecycleOk = 0;
inline constexpr int32_t kRecycleNotFound = 2;
inline constexpr int32_t kRecycleFailed = 5; // the file system or the trash refused the move
inline constexpr int32_t kRecycleDeclined = 1223;

// Moves Path to the trash. With Confirm the user is asked first ("Yes"/"No", through the dialog
// service); Silent has no effect, since no progress window is ever shown. On kRecycleFailed,
// Reason (when given) says why. Never throws.
int32_t RecycleFile(const QString& Path, bool Confirm, bool Silent, QString* Reason = nullptr);

// The move itself, without a question. A file on the file system of the user's home trash
// ($XDG_DATA_HOME/Trash, made with its "files" and "info" folders when missing) goes there;
// a file on another mount goes to that mount's top-folder trash. The record in "info" holds
// the path percent-encoded (relative to the mount's top for a top-folder trash).
int32_t MoveToTrash(const QString& Path, QString* Reason = nullptr);

// The user's home trash folder, ending with "/".
QString HomeTrashFolder();

// The trash to use at the top folder of a mount, ending with "/", its "files" and "info"
// folders made: ".Trash/UID" when ".Trash" is a real folder with the sticky bit, otherwise
// ".Trash-UID" (refused when it exists and is not the user's own folder). Empty when neither
// can be used.
QString TopFolderTrash(const QString& top);

} // namespace orv
