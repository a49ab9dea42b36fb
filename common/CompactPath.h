#pragma once
// Shortens a path for a label of limited width by replacing folders in its middle with "...".

#include <QString>

class QFont;
class QFontMetrics;

namespace orv {

// Path itself when it fits Width pixels in the metrics' font. Otherwise the file name is kept
// and the folders nearest to it are replaced by "..." one by one ("/home/ann/.../a.jpg"), then
// the leading folders too (".../a.jpg"); when even that is too wide, the file name itself is cut
// and ends with "...". The result is "..." at the least.
QString CompactPath(const QString& Path, int Width, const QFontMetrics& metrics);
QString CompactPath(const QString& Path, int Width, const QFont& font);

} // namespace orv
