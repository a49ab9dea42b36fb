#include "common/Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <filesystem>
#include <system_error>

namespace orv {

namespace {

constexpr QChar kSeparator = u'/';

// Undoes the octal escapes (\040 for a blank, \011, \012, \134) that mountinfo uses for
// characters that would break its space-separated fields.
QByteArray UnescapeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

// The mount points listed in a mountinfo text, as local paths without a trailing "/" (except
// the root itself).
QList<QString> MountPoints(const QByteArray& mountInfo) {
    QList<QString> points;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // Fields: mount ID, parent ID, major:minor, root, mount point, ...
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4) {
            points.append(QFile::decodeName(UnescapeMountField(fields[4])));
        }
    }
    return points;
}

// The path with symbolic links resolved as far as it exists: the deepest existing ancestor is
// made canonical and the part that does not exist yet is appended unchanged.
QString ResolveExistingPart(const QString& cleanAbsolute) {
    QString existing = cleanAbsolute;
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype cut = existing.lastIndexOf(kSeparator);
        rest.prepend(existing.mid(cut));
        existing = cut <= 0 ? QStringLiteral("/") : existing.left(cut);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    return QDir::cleanPath(base + rest);
}

bool IsUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == QStringLiteral("/")) {
        return true;
    }
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == kSeparator);
}

} // namespace

QString FolderOfPath(const QString& Path) {
    if (Path.endsWith(kSeparator)) {
        return Path;
    }
    const qsizetype last = Path.lastIndexOf(kSeparator);
    return last < 0 ? Path : Path.left(last + 1);
}

QString FileNameOfPath(const QString& Path) {
    if (Path.endsWith(kSeparator)) {
        return Path;
    }
    const qsizetype last = Path.lastIndexOf(kSeparator);
    return last < 0 ? Path : Path.mid(last + 1);
}

QString NameWithoutExtension(const QString& Name) {
    const qsizetype dot = Name.lastIndexOf(u'.');
    return dot < 0 ? QString() : Name.left(dot);
}

QString ExtensionOfPath(const QString& Path, bool IncludeDot) {
    // Positions are 1-based with 0 meaning absent, so that "s > d" also covers a folder
    // separator without any dot after it.
    const qsizetype s = Path.lastIndexOf(kSeparator) + 1;
    const qsizetype d = Path.lastIndexOf(u'.') + 1;
    if (s > d) {
        return QString();
    }
    const QString dot = IncludeDot ? QStringLiteral(".") : QString();
    if (d >= 1) {
        return dot + Path.mid(d);
    }
    return dot + Path;
}

QString MountPointOf(const QString& resolvedPath, const QByteArray& mountInfo) {
    QString best = QStringLiteral("/");
    for (const QString& point : MountPoints(mountInfo)) {
        if (point.size() > best.size() && IsUnder(resolvedPath, point)) {
            best = point;
        }
    }
    return best.endsWith(kSeparator) ? best : best + kSeparator;
}

QString DriveRootOfPath(const QString& Path) {
    if (!Path.startsWith(kSeparator)) {
        return QString();
    }
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // /proc files report a size of 0; readAll reads on until the end regardless.
    const QByteArray mountInfo = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return MountPointOf(ResolveExistingPart(QDir::cleanPath(Path)), mountInfo);
}

QString AppFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    QString folder;
    if (!error) {
        folder = QFileInfo(QFile::decodeName(QByteArray::fromStdString(exe.string()))).path();
    } else if (QCoreApplication::instance() != nullptr) {
        folder = QCoreApplication::applicationDirPath();
    } else {
        folder = QDir::currentPath();
    }
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

QString TextBeforeNul(const QString& Text) {
    const qsizetype nul = Text.indexOf(QChar(u'\0'));
    return nul < 0 ? Text : Text.left(nul);
}

} // namespace orv
