#pragma once
// File-system helpers. None of them throws: a failure answers false, "", 0 or an empty list.
// A hidden file is one whose name starts with "."; a "system" file is anything that is not a
// regular file or folder (device, socket, pipe).

#include "common/core/RegularFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

// True when Path names an existing folder (a link to a folder counts).
bool FolderExistsCheck(const QString& Path);

// False when Path is empty or names a folder; otherwise true exactly when the file's status can
// be read (hidden, system and read-only files count).
bool FileExistsCheck(const QString& Path);

// True when Path names an existing regular file (a link to one counts).
bool RegularFileCheck(const QString& Path);

// The size in bytes of what Path names (a link is followed); 0 when its status cannot be read.
qint64 FileSizeOf(const QString& Path);

// True when A and B name one existing file (the same device and file number), whatever the
// spelling: links, "." and ".." parts.
bool SameFileCheck(const QString& A, const QString& B);

// True when the file Path names lacks its owner's write permission.
bool ReadOnlyCheck(const QString& Path);

// Removes the file Path names; true when it is gone.
bool RemoveFile(const QString& Path);

// Makes the folder Path and its missing parents, new ones with Mode (less the umask); true when
// it is a folder afterwards. On failure errno says why.
bool MakeFolders(const QString& Path, unsigned Mode = 0777);

// Free bytes available to this user on the file system that holds Root (normally a
// DriveRootOfPath result). 0 when the path does not exist or cannot be reached; any other
// failure of the system call is reported in a critical message box first, then 0.
double DiskFreeBytes(const QString& Root);

// When From and To are in the same folder (FolderOfPath equal): moves From to To and answers
// whether that worked; otherwise answers true and does nothing. An existing To is never
// replaced.
bool RenameInSameFolder(const QString& From, const QString& To);

// Moves From to To. False when From does not exist. An empty From becomes a new empty To and is
// deleted; any other file is moved (renamed on the same file system, copied then deleted
// across file systems). An existing To is never replaced: the move fails and From stays.
bool MoveFileFast(const QString& From, const QString& To);

// The names (without folder) of the visible regular files in Folder (with IncludeHidden also
// those whose names start with ".") that match Pattern, in the order the file system lists
// them. Pattern holds the wildcards "*" and "?" and matches regardless of letter case; "" and
// "*.*" match every name.
QStringList ListFolderEntries(const QString& Folder, const QString& Pattern,
                              bool IncludeHidden = false);

// True when Name matches the wildcard Pattern ("*" any run, "?" one character), ignoring
// letter case; "*.*" also matches names without a dot.
bool WildcardMatch(const QString& Name, const QString& Pattern);

// Forms a temporary file name in Folder ("" means the system's temporary folder): Folder, the
// first three characters of Prefix, Unique in hexadecimal and ".TMP". With a non-zero Unique
// the name is only formed; with 0 a number is chosen so that the file is new, and the empty file
// is created. True when Path was formed (and, for 0, created).
bool TempFileName(const QString& Folder, const QString& Prefix, uint16_t Unique, QString& Path);

// The cap of the small text files the programs read: settings, recent lists, the registry
// store, palettes and kernels.
inline constexpr qint64 kTextFileMaxBytes = 8 << 20;

// Reads the regular file Path whole when it holds at most MaxBytes, without waiting on a named
// pipe or device (see common/core/RegularFile.h). False otherwise, with Problem (when given)
// saying why; a missing file is FileProblem::Missing.
bool ReadRegularTextFile(const QString& Path, qint64 MaxBytes, QByteArray& Content,
                         FileProblem* Problem = nullptr);

} // namespace orv
