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
// service); Silent has no effect, since no progress window is ever shown. Never throws.
int32_t RecycleFile(const QString& Path, bool Confirm, bool Silent);

} // namespace orv
