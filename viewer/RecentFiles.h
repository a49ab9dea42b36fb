#pragma once
// The recent files and recent folders lists: ten entries each in an INI file, key "rFile0"
// (most recent) to "rFile9", ending at the first missing or empty key.

#include <QList>
#include <QString>

namespace orv::viewer {

inline constexpr int kRecentSlots = 10;

struct RecentEntry {
    QString path;
    bool enabled = true;
};

// The entries of a list in order. With disableIfUnavailable an entry is enabled only when it
// names an existing file or folder.
QList<RecentEntry> ReadRecentList(const QString& iniFile, const QString& section,
                                  bool disableIfUnavailable);

// Puts entry at the top: the entries above an old copy of it (the same text exactly, as
// a.png and A.png are two files) move down by one, the old copy's slot and those below it stay, so
// it is never listed twice; without an old copy the oldest of ten drops. An empty entry writes
// nothing.
void AddRecentEntry(const QString& iniFile, const QString& section, const QString& entry);

// Where the lists live: the program folder when it can be written, else the per-user
// configuration folder of the program.
QString RecentListsFolder(const QString& programFolder);

} // namespace orv::viewer
