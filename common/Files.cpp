/*
 * File-system helpers made of POSIX calls on paths converted by PathToLocalName; a converted path
 * that is empty or holds a NUL is refused, and failures answer false, 0 or an empty list. Status
 * checks share one stat wrapper, so links are followed. Moves use a no-replace rename with
 * fallbacks, and temporary names are claimed by exclusive creation.
 */
#include "common/Files.h"

#include "common/DialogService.h"
#include "common/Paths.h"
#include "common/core/SteadyClock.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orv {

namespace {

// The path as the system calls take it. False for "" and for a path with a NUL character,
// which the system would silently cut to a different path.
bool LocalPath(const QString& path, QByteArray& local) {
    local = PathToLocalName(path);
    return !local.isEmpty() && !local.contains('\0');
}

bool StatPath(const QString& path, struct stat& info) {
    QByteArray local;
    // stat follows symbolic links, so every check built on this judges what a link points to;
    // false alike for an unusable path and a failed stat.
    return LocalPath(path, local) && ::stat(local.constData(), &info) == 0;
}

// Failures that only mean "there is no such place (for this user)"; they answer 0 quietly.
bool IsExpectedPathError(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG ||
           error == ELOOP;
}

// Renames From to To unless To exists. Across file systems the toolkit's rename copies, which
// it can only do for names that are valid UTF-8.
bool RenameNoReplace(const QString& From, const QString& To) {
    QByteArray from;
    QByteArray to;
    if (!LocalPath(From, from) || !LocalPath(To, to)) {
        return false;
    }
    // RENAME_NOREPLACE makes the existence test and the rename one atomic step, so a To that
    // appears meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EXDEV) {
        return QFile::rename(From, To);
    }
    // Only EINVAL, the flag being unsupported, goes on to the fallbacks below.
    if (errno != EINVAL) {
        return false;
    }
    // A file system without the no-replace rename: a hard link never replaces either; one
    // without hard links gets a check and a plain rename.
    if (::link(from.constData(), to.constData()) == 0) {
        // Both names now refer to the file; dropping the old one completes the move, and on
        // failure the new link is removed again.
        if (::unlink(from.constData()) == 0) {
            return true;
        }
        ::unlink(to.constData());
        return false;
    }
    struct stat existing {};
    // lstat rather than stat, so a dangling link at To also counts as existing; only ENOENT lets
    // the plain rename go ahead.
    return errno != EEXIST && ::lstat(to.constData(), &existing) != 0 && errno == ENOENT &&
           ::rename(from.constData(), to.constData()) == 0;
}

QString WithTrailingSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Matches name[ni..] against pattern[pi..]; iterative with one back-tracking point per "*", so
// a pattern of many stars cannot make it exponential.
bool MatchFrom(const QString& name, const QString& pattern) {
    qsizetype ni = 0;
    qsizetype pi = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (ni < name.size()) {
        if (pi < pattern.size() &&
            (pattern[pi] == u'?' || pattern[pi].toCaseFolded() == name[ni].toCaseFolded())) {
            ++ni;
            ++pi;
        } else if (pi < pattern.size() && pattern[pi] == u'*') {
            // A star first matches nothing; its position and the name position are kept for
            // back-tracking.
            starPattern = pi++;
            starName = ni;
        } else if (starPattern >= 0) {
            // On a mismatch the last star takes one more name character. Example: "ab.c" against
            // "*.c" lets it take "a", then "ab", before ".c" matches.
            pi = starPattern + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < pattern.size() && pattern[pi] == u'*') {
        ++pi;
    }
    return pi == pattern.size();
}

} // namespace

bool FolderExistsCheck(const QString& Path) {
    struct stat info {};
    return StatPath(Path, info) && S_ISDIR(info.st_mode);
}

bool FileExistsCheck(const QString& Path) {
    struct stat info {};
    return StatPath(Path, info) && !S_ISDIR(info.st_mode);
}

bool RegularFileCheck(const QString& Path) {
    struct stat info {};
    return StatPath(Path, info) && S_ISREG(info.st_mode);
}

qint64 FileSizeOf(const QString& Path) {
    struct stat info {};
    return StatPath(Path, info) ? static_cast<qint64>(info.st_size) : 0;
}

bool SameFileCheck(const QString& A, const QString& B) {
    struct stat a {};
    struct stat b {};
    return StatPath(A, a) && StatPath(B, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ReadOnlyCheck(const QString& Path) {
    struct stat info {};
    return StatPath(Path, info) && (info.st_mode & S_IWUSR) == 0;
}

bool RemoveFile(const QString& Path) {
    QByteArray local;
    return LocalPath(Path, local) && ::unlink(local.constData()) == 0;
}

bool MakeFolders(const QString& Path, unsigned Mode) {
    struct stat info {};
    if (StatPath(Path, info)) {
        // errno is set here too, so a caller reading errno after false sees ENOTDIR rather than a
        // stale value.
        errno = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    const QString trimmed = Path.endsWith(u'/') ? Path.chopped(1) : Path;
    // Example: "a/b/c/" trims to "a/b/c" and makes "a/b" first; a slash at index 0, as in "/x",
    // stops the recursion at the root.
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash > 0 && !MakeFolders(trimmed.left(slash), Mode)) {
        return false;
    }
    QByteArray local;
    return LocalPath(Path, local) && (::mkdir(local.constData(), Mode) == 0 || errno == EEXIST);
}

double DiskFreeBytes(const QString& Root) {
    QByteArray local;
    struct statvfs info {};
    if (!LocalPath(Root, local)) {
        return 0;
    }
    if (::statvfs(local.constData(), &info) != 0) {
        const int error = errno;
        if (!IsExpectedPathError(error)) {
            MsgBox(QString::fromLocal8Bit(std::strerror(error)), kMbCritical);
        }
        return 0;
    }
    // f_bavail counts blocks free to unprivileged users in units of f_frsize: 1000 blocks of 4096
    // bytes give 4,096,000.
    return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

bool RenameInSameFolder(const QString& From, const QString& To) {
    // Folders are compared exactly: on this file system "Pictures" and "pictures" are two
    // different folders, and a rename between them would move the file.
    if (FolderOfPath(From) != FolderOfPath(To)) {
        return true;
    }
    return RenameNoReplace(From, To);
}

bool MoveFileFast(const QString& From, const QString& To) {
    struct stat info {};
    if (!StatPath(From, info) || S_ISDIR(info.st_mode)) {
        return false;
    }
    if (info.st_size != 0) {
        return RenameNoReplace(From, To);
    }
    QByteArray from;
    QByteArray to;
    if (!LocalPath(From, from) || !LocalPath(To, to)) {
        return false;
    }
    // An empty From is not renamed: O_EXCL creates the new empty To only when no file has that
    // name.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // If From cannot be removed, the new To is removed so nothing changed.
    if (::unlink(from.constData()) != 0) {
        ::unlink(to.constData());
        return false;
    }
    return true;
}

bool WildcardMatch(const QString& Name, const QString& Pattern) {
    // Handled here because MatchFrom alone would reject names without a dot for "*.*", and an
    // empty pattern matches only empty names.
    if (Pattern.isEmpty() || Pattern == QStringLiteral("*.*")) {
        return true;
    }
    return MatchFrom(Name, Pattern);
}

QStringList ListFolderEntries(const QString& Folder, const QString& Pattern, bool IncludeHidden) {
    QStringList names;
    const QString folder = WithTrailingSeparator(Folder);
    QByteArray local;
    DIR* dir = LocalPath(folder, local) ? ::opendir(local.constData()) : nullptr;
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = LocalNameToPath(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..") ||
            (!IncludeHidden && name.startsWith(u'.')) || !WildcardMatch(name, Pattern)) {
            continue;
        }
        struct stat info {};
        // stat follows links, so a link to a regular file is listed while one to a folder or
        // nowhere is not.
        if (StatPath(folder + name, info) && S_ISREG(info.st_mode)) {
            names.append(name);
        }
    }
    ::closedir(dir);
    return names;
}

bool TempFileName(const QString& Folder, const QString& Prefix, uint16_t Unique, QString& Path) {
    const QString folder = WithTrailingSeparator(Folder.isEmpty() ? QDir::tempPath() : Folder);
    const QString stem = folder + Prefix.left(3);
    if (Unique != 0) {
        // With a given Unique nothing is created or checked: Unique 418 gives the stem followed by
        // "1A2.TMP".
        Path = stem + QString::number(Unique, 16).toUpper() + QStringLiteral(".TMP");
        return true;
    }
    // Starting from the clock spreads concurrent callers; each number is tried once.
    uint16_t number = static_cast<uint16_t>(SteadyMilliseconds());
    // 0xFFFF attempts try every non-zero 16-bit number once: number wraps from 0xFFFF to 0, which
    // becomes 1, and goes on up to the starting value.
    for (int attempt = 0; attempt < 0xFFFF; ++attempt) {
        if (number == 0) {
            number = 1;
        }
        const QString candidate =
            stem + QString::number(number, 16).toUpper() + QStringLiteral(".TMP");
        QByteArray local;
        if (!LocalPath(candidate, local)) {
            return false;
        }
        // O_EXCL claims the name atomically, so two callers never get the same file; 0600 leaves
        // it to the owner alone.
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            Path = candidate;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        ++number;
    }
    return false;
}

bool ReadRegularTextFile(const QString& Path, qint64 MaxBytes, QByteArray& Content,
                         FileProblem* Problem) {
    Content.clear();
    // The answer when LocalPath fails, since ReadRegularFile then never sets a problem.
    FileProblem problem = FileProblem::Missing;
    QByteArray local;
    std::string content;
    const bool read =
        LocalPath(Path, local) &&
        ReadRegularFile(local.constData(), static_cast<uint64_t>(std::max<qint64>(MaxBytes, 0)),
                        content, problem);
    if (Problem != nullptr) {
        *Problem = problem;
    }
    if (read) {
        Content = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
    }
    return read;
}

} // namespace orv
