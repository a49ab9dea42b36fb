#pragma once
// Path and file-name parsing shared by every program. Paths use "/" as the only separator; a
// backslash is an ordinary character of a name. The string routines never fail.

#include <QString>

namespace orv {

// Path itself when it ends with "/"; otherwise the text up to and including the last "/";
// Path itself when it has no "/".
QString FolderOfPath(const QString& Path);

// Path itself when it ends with "/"; otherwise the text after the last "/"; Path itself when
// it has no "/".
QString FileNameOfPath(const QString& Path);

// The text before the last "."; "" when Name has no "." at all.
QString NameWithoutExtension(const QString& Name);

// The extension after the last ".", with a dot in front when IncludeDot. Empty when the last
// "." belongs to a folder ("/x.y/file"); a bare text without "." or "/" comes back as given
// (so "jpg" gives ".jpg" with IncludeDot). Letter case is kept.
QString ExtensionOfPath(const QString& Path, bool IncludeDot);

// The mount point of the file system that holds Path (or would hold it: the path need not
// exist), always ending with "/". Empty for an empty or relative path such as a bare name.
QString DriveRootOfPath(const QString& Path);

// The longest mount point of a /proc/self/mountinfo text that holds resolvedPath (absolute, clean,
// links resolved), ending with "/"; "/" when none does.
QString MountPointOf(const QString& resolvedPath, const QByteArray& mountInfo);

// The folder of the running executable, always ending with "/".
QString AppFolder();

// The text before the first NUL character, or all of Text.
QString TextBeforeNul(const QString& Text);

} // namespace orv
