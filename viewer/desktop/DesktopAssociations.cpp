#include "viewer/desktop/DesktopAssociations.h"

#include "common/Files.h"
#include "common/Registry.h"
#include "viewer/desktop/DesktopEntry.h"
#include "viewer/desktop/DesktopExec.h"
#include "viewer/desktop/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>
#include <vector>

namespace orv::viewer {
namespace {

const QString kClassPrefix = QStringLiteral("OrvViewImage.");
const QString kOwnTypePrefix = QLatin1String(kOwnMimeTypePrefix);
const QString kMemoryKey = QStringLiteral("Software\\Orv View\\Desktop Defaults");
const QString kPreviousValue = QStringLiteral("Previous");
// How long a database update may take before it is left to finish on its own.
constexpr int kToolTimeoutMs = 60000;

// What the registry's classes ask of the desktop.
struct Projection {
    QStringList extensions; // lower case, in the store's order
    DesktopVerb open;
    std::vector<DesktopVerb> actions;
};

// Extensions that make a sound glob and MIME subtype; anything else in the store is skipped.
bool UsableExtension(const QString& extension) {
    static const QRegularExpression kPattern(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    return kPattern.match(extension).hasMatch();
}

QString VerbCommand(const QString& cls, const QString& verb) {
    return RegReadValue(HKEY_CLASSES_ROOT,
                        cls + QStringLiteral("\\Shell\\") + verb + QStringLiteral("\\Command"),
                        QString());
}

Projection ReadProjection() {
    // One load of the store for the many reads below.
    const RegistryBatch snapshot;
    Projection projection;
    QString firstClass;
    for (const QString& key : RegSubKeyNames(HKEY_CLASSES_ROOT, QString())) {
        const QString extension = key.mid(1);
        if (!key.startsWith(u'.') || !UsableExtension(extension)) {
            continue;
        }
        const QString cls = RegReadValue(HKEY_CLASSES_ROOT, key, QString());
        if (cls.compare(kClassPrefix + extension, Qt::CaseInsensitive) != 0) {
            continue;
        }
        QString verb = RegReadValue(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell"), QString());
        if (verb.isEmpty()) {
            verb = QStringLiteral("Open");
        }
        const QString command = VerbCommand(cls, verb);
        if (command.isEmpty()) {
            continue;
        }
        if (firstClass.isEmpty()) {
            firstClass = cls;
            projection.open = {verb, DesktopExec(command)};
        }
        projection.extensions.append(extension.toLower());
    }
    if (firstClass.isEmpty()) {
        return projection;
    }
    // Every class of the viewer carries the same verbs; the first one's stand for all. A verb
    // that runs the open command again adds nothing to the desktop's menus.
    for (const QString& verb : RegSubKeyNames(HKEY_CLASSES_ROOT, firstClass + "\\Shell")) {
        const QString exec = DesktopExec(VerbCommand(firstClass, verb));
        if (!exec.isEmpty() && exec != projection.open.exec) {
            projection.actions.push_back({verb, exec});
        }
    }
    return projection;
}

// Replaces the file with content in one step unless it holds content already. Sets changed
// when the file was written; "" or what failed. The files written so are the viewer's own, so
// one that cannot be read (a named pipe, say, which is read without waiting) is replaced.
QString WriteIfDifferent(const QString& path, const QByteArray& content, bool& changed) {
    if (QByteArray current;
        ReadRegularTextFile(path, kTextFileMaxBytes, current) && current == content) {
        return QString();
    }
    QSaveFile out(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !out.open(QIODevice::WriteOnly) ||
        out.write(content) != content.size() || !out.commit()) {
        return QStringLiteral("Could not write ") + QDir::toNativeSeparators(path) +
               QStringLiteral(": ") + out.errorString();
    }
    changed = true;
    return QString();
}

QString RemoveIfPresent(const QString& path, bool& changed) {
    QFile file(path);
    if (!file.exists()) {
        return QString();
    }
    if (!file.remove()) {
        return QStringLiteral("Could not remove ") + path + QStringLiteral(": ") +
               file.errorString();
    }
    changed = true;
    return QString();
}

// Runs a database tool on folder when it is installed; the desktop reads the files themselves
// when a cache is missing or stale, so a tool that fails changes nothing that was written.
void RunTool(const QString& name, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty() || !QFileInfo::exists(folder)) {
        return;
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, {folder});
    tool.waitForFinished(kToolTimeoutMs);
}

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool IsOurDefault(const std::optional<QString>& value) {
    return value && value->split(u';').first().trimmed() == QLatin1String(kDesktopEntryFile);
}

// The change of one remembered default, made in the store after mimeapps.list was written.
struct Memory {
    QString type;
    bool remember = false; // true: start remembering previous; false: forget the type
    std::optional<QString> previous;
};

QString ProjectDefaults(const QStringList& mimeTypes) {
    const QString path = MimeAppsListPath();
    // The list holds the other programs' and the user's defaults: one that is there but cannot
    // be read (no permission, a folder, a named pipe, too large) is left alone rather than
    // replaced by a list of the viewer's lines only.
    QByteArray text;
    FileProblem problem = FileProblem::None;
    if (!ReadRegularTextFile(path, kTextFileMaxBytes, text, &problem) &&
        problem != FileProblem::Missing) {
        return QStringLiteral("Could not read ") + QDir::toNativeSeparators(path) +
               QStringLiteral(": ") + QString::fromLatin1(FileProblemText(problem)) +
               QStringLiteral(". It was left as it is, and the default applications were not "
                              "changed.");
    }
    MimeAppsList list(text);
    const QStringList remembered = RegSubKeyNames(HKEY_CURRENT_USER, kMemoryKey);
    const auto isRemembered = [&](const QString& type) {
        return remembered.contains(type, Qt::CaseInsensitive);
    };
    std::vector<Memory> memories;
    for (const QString& type : mimeTypes) {
        if (!isRemembered(type)) {
            memories.push_back({type, true, list.Default(type)});
        }
        list.SetDefault(type, QLatin1String(kDesktopEntryFile));
    }
    for (const QString& type : remembered) {
        if (mimeTypes.contains(type, Qt::CaseInsensitive)) {
            continue;
        }
        // A default the user has changed since is theirs now and stays.
        if (IsOurDefault(list.Default(type))) {
            const QString previous =
                RegReadValue(HKEY_CURRENT_USER, kMemoryKey + u'\\' + type, kPreviousValue);
            if (previous.isEmpty()) {
                list.RemoveDefault(type);
            } else {
                list.SetDefault(type, previous);
            }
        }
        memories.push_back({type, false, std::nullopt});
    }
    bool changed = false;
    if (const QString error = WriteIfDifferent(path, list.Text(), changed); !error.isEmpty()) {
        return error;
    }
    RegistryBatch batch;
    for (const Memory& memory : memories) {
        const QString key = kMemoryKey + u'\\' + memory.type;
        if (!memory.remember) {
            RegRemoveKey(HKEY_CURRENT_USER, key);
        } else if (memory.previous && !memory.previous->isEmpty()) {
            RegWriteValue(HKEY_CURRENT_USER, key, kPreviousValue, kRegSz, *memory.previous);
        } else {
            RegWriteValue(HKEY_CURRENT_USER, key, QString(), kRegSz, QString());
        }
    }
    if (batch.Commit() != kRegOk) {
        return QStringLiteral("Could not save the previous defaults in ") +
               QDir::toNativeSeparators(RegistryFilePath());
    }
    return QString();
}

} // namespace

QString DesktopMimeType(const QString& extension) {
    const QString lower = extension.toLower();
    const QMimeDatabase database;
    for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("file.") + lower)) {
        if (!IsOwnMimeType(type.name())) {
            return type.name();
        }
    }
    return kOwnTypePrefix + lower;
}

bool IsOwnMimeType(const QString& mimeType) {
    return mimeType.startsWith(kOwnTypePrefix, Qt::CaseInsensitive);
}

QString DesktopEntryPath() {
    return DataHome() + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryFile);
}

QString MimePackagePath() {
    return DataHome() + QStringLiteral("/mime/packages/") + QLatin1String(kMimePackageFile);
}

QString MimeAppsListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

QString ProjectDesktopAssociations() {
    const Projection projection = ReadProjection();
    const DesktopTypes types = DesktopTypesOf(projection.extensions);
    const QStringList& mimeTypes = types.mimeTypes;
    const QStringList& ownTypes = types.ownTypes;

    bool packageChanged = false;
    const QString packageError =
        ownTypes.isEmpty()
            ? RemoveIfPresent(MimePackagePath(), packageChanged)
            : WriteIfDifferent(MimePackagePath(), MimePackageText(ownTypes), packageChanged);
    if (!packageError.isEmpty()) {
        return packageError;
    }
    if (packageChanged) {
        RunTool(QStringLiteral("update-mime-database"), DataHome() + QStringLiteral("/mime"));
    }

    bool entryChanged = false;
    const QString entryError =
        mimeTypes.isEmpty()
            ? RemoveIfPresent(DesktopEntryPath(), entryChanged)
            : WriteIfDifferent(DesktopEntryPath(),
                               DesktopEntryText({projection.open, projection.actions, mimeTypes}),
                               entryChanged);
    if (!entryError.isEmpty()) {
        return entryError;
    }
    if (entryChanged) {
        RunTool(QStringLiteral("update-desktop-database"),
                DataHome() + QStringLiteral("/applications"));
    }
    return ProjectDefaults(mimeTypes);
}

} // namespace orv::viewer
