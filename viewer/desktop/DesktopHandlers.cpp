/*
 * Collects the MIME types some installed program opens. The constructor first reads every
 * applications folder, recording each .desktop file name and the MimeType list of each entry not
 * marked hidden. It then reads each mimeapps.list in the config and data folders. From those it
 * adds every type whose default or added association names one of the recorded file names. Types
 * are stored lower case, and Opens lowers its argument the same way, so the comparison ignores
 * case.
 */
#include "viewer/desktop/DesktopHandlers.h"

#include "common/Files.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace orv::viewer {
namespace {

// Desktop entries and lists are small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// A named pipe or device among them is skipped without waiting on it.
QStringList ReadLines(const QString& path) {
    QByteArray text;
    // When ReadRegularTextFile fails, the file counts as empty and contributes no types.
    if (!ReadRegularTextFile(path, kMaxEntryBytes, text)) {
        return {};
    }
    return QString::fromUtf8(text).split(u'\n');
}

QStringList ListValue(const QString& value) {
    QStringList items;
    // Empty items, such as the one after the closing ";" of "a;b;", are dropped, and the rest lose
    // surrounding blanks.
    for (const QString& item : value.split(u';', Qt::SkipEmptyParts)) {
        items << item.trimmed();
    }
    return items;
}

// The MIME types of the group "[Desktop Entry]" of an entry, unless it is hidden (removed).
QStringList EntryTypes(const QString& path) {
    QStringList types;
    bool inEntry = false;
    for (const QString& raw : ReadLines(path)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Any later group header, such as an action's, ends the main group, so keys of other
            // groups are ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QLatin1String("Hidden=")) &&
                   line.mid(7).trimmed() == QLatin1String("true")) {
            // Hidden=true discards the whole entry, including types already read from an earlier
            // MimeType line.
            return {};
        } else if (inEntry && line.startsWith(QLatin1String("MimeType="))) {
            types = ListValue(line.mid(9));
        }
    }
    return types;
}

} // namespace

DesktopHandlers::DesktopHandlers() {
    QSet<QString> installed;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QDir applications(data + QStringLiteral("/applications"));
        for (const QString& name :
             applications.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            // Only the bare file name is kept, so an association matches an entry of that name in
            // any of the data folders.
            installed.insert(name);
            for (const QString& type : EntryTypes(applications.filePath(name))) {
                m_handled.insert(type.toLower());
            }
        }
    }
    QStringList lists;
    for (const QString& config :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        lists << config + QStringLiteral("/mimeapps.list");
    }
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        lists << data + QStringLiteral("/applications/mimeapps.list");
    }
    for (const QString& list : lists) {
        bool inAssociations = false;
        for (const QString& raw : ReadLines(list)) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                inAssociations = line == QLatin1String("[Default Applications]") ||
                                 line == QLatin1String("[Added Associations]");
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            // Lines outside the two association groups, lines with no "=", and lines that start
            // with "=" (no type name) are all skipped.
            if (!inAssociations || equals <= 0) {
                continue;
            }
            for (const QString& entry : ListValue(line.mid(equals + 1))) {
                if (installed.contains(entry)) {
                    // One installed entry in the value is enough for the type; the rest of the
                    // list is not checked.
                    m_handled.insert(line.left(equals).trimmed().toLower());
                    break;
                }
            }
        }
    }
}

bool DesktopHandlers::Opens(const QString& mimeType) const {
    return m_handled.contains(mimeType.toLower());
}

} // namespace orv::viewer
