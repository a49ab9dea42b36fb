/*
 * Reads and updates the recent lists as INI keys "rFile0" to "rFile9" built by SlotKey, and picks
 * the folder that holds their file.
 */
#include "viewer/RecentFiles.h"

#include "common/Files.h"
#include "common/Ini.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

namespace orv::viewer {
namespace {

QString SlotKey(int slot) {
    return QStringLiteral("rFile") + QString::number(slot);
}

} // namespace

QList<RecentEntry> ReadRecentList(const QString& iniFile, const QString& section,
                                  bool disableIfUnavailable) {
    QList<RecentEntry> entries;
    for (int i = 0; i < kRecentSlots; ++i) {
        const QString value = IniReadValue(iniFile, section, SlotKey(i));
        // The first empty slot ends the list.
        if (value.isEmpty()) {
            break;
        }
        RecentEntry entry{value, true};
        if (disableIfUnavailable) {
            entry.enabled = FileExistsCheck(value) || FolderExistsCheck(value);
        }
        entries << entry;
    }
    return entries;
}

// Rebuilds the list in list[1..9] from slots 0 to 8, skipping any old copy, puts entry in list[0]
// and writes until the first empty element. Example: for A, B, C, adding B gives B, A, empty, so
// slots 0 and 1 become B and A and slot 2 keeps C.
void AddRecentEntry(const QString& iniFile, const QString& section, const QString& entry) {
    std::array<QString, kRecentSlots> list;
    for (int i = 0; i < kRecentSlots - 1; ++i) {
        const QString value = IniReadValue(iniFile, section, SlotKey(i));
        if (value.isEmpty()) {
            break;
        }
        if (value != entry) {
            list[i + 1] = value;
        }
    }
    list[0] = entry;
    for (int k = 0; k < kRecentSlots; ++k) {
        if (list[k].isEmpty()) {
            break;
        }
        IniWriteValue(iniFile, section, SlotKey(k), list[k]);
    }
}

QString RecentListsFolder(const QString& programFolder) {
    const QFileInfo info(programFolder);
    if (info.isDir() && info.isWritable()) {
        return programFolder;
    }
    // This fallback ends with a slash; the program folder is returned as given.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Orv View/");
    QDir().mkpath(folder);
    return folder;
}

} // namespace orv::viewer
