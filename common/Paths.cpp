#include "common/Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace orv {

namespace {

constexpr QChar kSeparator = u'/';

// The private-use block that carries the bytes of a name that are not valid UTF-8.
constexpr char32_t kByteEscape = 0xEF00;
constexpr char32_t kFirstByteEscape = kByteEscape + 0x80;
constexpr char32_t kLastByteEscape = kByteEscape + 0xFF;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point of the valid UTF-8 sequence at bytes[at] (shortest form, no surrogates, at
// most U+10FFFF), with its length in `length`; false when the bytes there are not one, with
// `length` then undefined.
bool DecodeUtf8At(const QByteArray& bytes, qsizetype at, char32_t& code, qsizetype& length) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        length = 1;
        return true;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (at + length > bytes.size()) {
        return false;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) {
            return false;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

void AppendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(static_cast<char>(code));
    } else if (code < 0x800) {
        out.append(static_cast<char>(0xC0 | (code >> 6)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xE0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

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
            points.append(LocalNameToPath(UnescapeMountField(fields[4])));
        }
    }
    return points;
}

// The path with symbolic links resolved as far as it exists: the deepest existing ancestor is
// made canonical and the part that does not exist yet is appended unchanged.
QString ResolveExistingPart(const QString& cleanAbsolute) {
    QString existing = cleanAbsolute;
    QString rest;
    struct stat info {};
    while (::stat(PathToLocalName(existing).constData(), &info) != 0 &&
           existing != QStringLiteral("/")) {
        const qsizetype cut = existing.lastIndexOf(kSeparator);
        rest.prepend(existing.mid(cut));
        existing = cut <= 0 ? QStringLiteral("/") : existing.left(cut);
    }
    QString canonical;
    if (char* real = ::realpath(PathToLocalName(existing).constData(), nullptr)) {
        canonical = LocalNameToPath(QByteArray(real));
        std::free(real);
    }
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

QString LocalNameToPath(const QByteArray& Local) {
    std::u32string codes;
    codes.reserve(static_cast<size_t>(Local.size()));
    qsizetype at = 0;
    while (at < Local.size()) {
        char32_t code = 0;
        qsizetype length = 1;
        if (!DecodeUtf8At(Local, at, code, length)) {
            length = 1;
            codes.push_back(kByteEscape + static_cast<unsigned char>(Local[at]));
        } else if (code < kFirstByteEscape || code > kLastByteEscape) {
            codes.push_back(code);
        } else {
            // A valid sequence that spells an escape character is escaped byte by byte.
            for (qsizetype i = 0; i < length; ++i) {
                codes.push_back(kByteEscape + static_cast<unsigned char>(Local[at + i]));
            }
        }
        at += length;
    }
    return QString::fromUcs4(codes.data(), static_cast<qsizetype>(codes.size()));
}

QByteArray PathToLocalName(const QString& Path) {
    QByteArray out;
    out.reserve(Path.size());
    for (const char32_t code : Path.toUcs4()) {
        if (code >= kFirstByteEscape && code <= kLastByteEscape) {
            out.append(static_cast<char>(code - kByteEscape));
        } else {
            // A lone surrogate cannot be spelt in UTF-8; toUcs4 has made it U+FFFD already.
            AppendUtf8(out, code);
        }
    }
    return out;
}

QString PathForDisplay(const QString& Path) {
    QString shown = Path;
    for (QChar& c : shown) {
        if (c.unicode() >= kFirstByteEscape && c.unicode() <= kLastByteEscape) {
            c = QChar::ReplacementCharacter;
        }
    }
    return shown;
}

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

QString CurrentFolder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? QString() : LocalNameToPath(QByteArray::fromStdString(current.string()));
}

QString AppFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    QString folder;
    if (!error) {
        folder = QFileInfo(LocalNameToPath(QByteArray::fromStdString(exe.string()))).path();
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
