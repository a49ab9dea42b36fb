#include "common/Trash.h"

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// The trash folders are private to their user.
constexpr unsigned kTrashMode = 0700;

QByteArray Local(const QString& path) {
    return PathToLocalName(path);
}

bool StatOf(const QString& path, struct stat& info) {
    return ::lstat(Local(path).constData(), &info) == 0;
}

// The nearest existing folder at or above path (the home trash may not exist yet).
QString ExistingAncestor(QString path) {
    struct stat info {};
    while (!StatOf(path, info) && path != QLatin1String("/")) {
        path = QFileInfo(path).absolutePath();
    }
    return path;
}

// The top folder of the mount that holds folder: the highest ancestor on the same device.
QString MountTop(const QString& folder, dev_t device) {
    QString top = folder;
    while (top != QLatin1String("/")) {
        const QString parent = QFileInfo(top).absolutePath();
        struct stat info {};
        if (!StatOf(parent, info) || info.st_dev != device) {
            break;
        }
        top = parent;
    }
    return top;
}

// A free name in the trash's files folder, reserved by creating its info file exclusively, so
// that two deletes of equal names never take the same slot. Empty when none could be made.
QString ReserveName(const QString& trash, const QString& name, const QByteArray& record) {
    const QFileInfo parts(name);
    const QString base = parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() ? QString() : u'.' + parts.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : base + QStringLiteral(" (%1)").arg(n) + suffix;
        struct stat taken {};
        if (StatOf(trash + QStringLiteral("files/") + candidate, taken)) {
            continue;
        }
        const QByteArray info =
            Local(trash + QStringLiteral("info/") + candidate + QStringLiteral(".trashinfo"));
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        const bool written =
            ::write(fd, record.constData(), static_cast<size_t>(record.size())) == record.size();
        if (::close(fd) != 0 || !written) {
            ::unlink(info.constData());
            return {};
        }
        return candidate;
    }
    return {};
}

} // namespace

QString HomeTrashFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data) + QStringLiteral("/Trash/");
}

QString TopFolderTrash(const QString& top) {
    const QString root = top.endsWith(u'/') ? top : top + u'/';
    const QString uid = QString::number(::getuid());
    // A shared ".Trash" counts only as a real folder (no link) with the sticky bit.
    struct stat shared {};
    if (StatOf(root + QStringLiteral(".Trash"), shared) && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        const QString own = root + QStringLiteral(".Trash/") + uid + u'/';
        if (MakeFolders(own + QStringLiteral("files"), kTrashMode) &&
            MakeFolders(own + QStringLiteral("info"), kTrashMode)) {
            return own;
        }
    }
    const QString own = root + QStringLiteral(".Trash-") + uid + u'/';
    struct stat info {};
    if (StatOf(own.chopped(1), info) && (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())) {
        return {};
    }
    if (MakeFolders(own + QStringLiteral("files"), kTrashMode) &&
        MakeFolders(own + QStringLiteral("info"), kTrashMode)) {
        return own;
    }
    return {};
}

int32_t MoveToTrash(const QString& Path, QString* Reason) {
    const auto fail = [Reason](const QString& why) {
        if (Reason != nullptr) {
            *Reason = why;
        }
        return kRecycleFailed;
    };
    const QString path = QFileInfo(Path).absoluteFilePath();
    struct stat file {};
    if (!StatOf(path, file)) {
        return kRecycleNotFound;
    }
    // The home trash takes files of its own file system; others go to the trash at the top of
    // their mount, so that the move is a rename and never a copy.
    const QString home = HomeTrashFolder();
    struct stat homeInfo {};
    QString trash;
    QString recorded = path;
    if (StatOf(ExistingAncestor(home), homeInfo) && homeInfo.st_dev == file.st_dev) {
        if (!MakeFolders(home + QStringLiteral("files"), kTrashMode) ||
            !MakeFolders(home + QStringLiteral("info"), kTrashMode)) {
            return fail(QStringLiteral("The trash folder ") + home +
                        QStringLiteral(" cannot be made: ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
        }
        trash = home;
    } else {
        const QString top = MountTop(QFileInfo(path).absolutePath(), file.st_dev);
        trash = TopFolderTrash(top);
        if (trash.isEmpty()) {
            return fail(QStringLiteral("The drive mounted at ") + top +
                        QStringLiteral(" has no trash folder that can be used."));
        }
        // A top-folder trash records the path relative to its mount.
        recorded = QDir(top).relativeFilePath(path);
    }
    const QByteArray record =
        "[Trash Info]\nPath=" + Local(recorded).toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        "\n";
    const QString slot = ReserveName(trash, FileNameOfPath(path), record);
    if (slot.isEmpty()) {
        return fail(QStringLiteral("The trash folder ") + trash +
                    QStringLiteral(" cannot be written: ") +
                    QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::rename(Local(path).constData(),
                 Local(trash + QStringLiteral("files/") + slot).constData()) != 0) {
        const int error = errno;
        ::unlink(Local(trash + QStringLiteral("info/") + slot + QStringLiteral(".trashinfo"))
                     .constData());
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    return kRecycleOk;
}

int32_t RecycleFile(const QString& Path, bool Confirm, bool Silent, QString* Reason) {
    Q_UNUSED(Silent);
    if (!FileExistsCheck(Path)) {
        return kRecycleNotFound;
    }
    if (Confirm &&
        MsgBox(QStringLiteral("Are you sure you want to move \"") + FileNameOfPath(Path) +
                   QStringLiteral("\" to the trash?"),
               kMbYesNo | kMbQuestion, QStringLiteral("Confirm File Delete")) != kIdYes) {
        return kRecycleDeclined;
    }
    return MoveToTrash(Path, Reason);
}

} // namespace orv
