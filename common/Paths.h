#pragma once
// Path and file-name parsing shared by every program. Paths use "/" as the only separator; a
// backslash is an ordinary character of a name. The string routines never fail.

#include <QByteArray>
#include <QString>

namespace orv {

// The file system's names are bytes and need not be valid UTF-8. LocalNameToPath turns a name's
// bytes into text without loss: each byte that is not part of a valid UTF-8 sequence becomes the
// private-use character U+EF00 + byte (U+EF80..U+EFFF), and so does each byte of a valid
// sequence that spells one of those characters. PathToLocalName gives back exactly the bytes.
// Every name handed to or taken from the system goes through this pair; the toolkit's own file
// classes would turn such bytes into U+FFFD and so lose the file.
QString LocalNameToPath(const QByteArray& Local);
QByteArray PathToLocalName(const QString& Path);

// Path for showing to the user: the bytes kept by LocalNameToPath appear as U+FFFD.
QString PathForDisplay(const QString& Path);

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

// The working folder of this process, by its bytes (see LocalNameToPath); "" when unknown.
QString CurrentFolder();

// The folder of the running executable, always ending with "/".
QString AppFolder();

// The text before the first NUL character, or all of Text.
QString TextBeforeNul(const QString& Text);

} // namespace orv
