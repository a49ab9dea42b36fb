#include "viewer/FileList.h"

#include "common/Files.h"
#include "common/NaturalSort.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace orv::viewer {

bool FileList::NameLess(const QString& a, const QString& b) {
    return NaturalNameLess(a, b);
}

void FileList::SetPattern(const QString& pattern) {
    m_pattern = pattern;
    if (!m_path.isEmpty()) {
        Refresh();
    }
}

void FileList::SetPath(const QString& folder) {
    if (ReadFolder(folder)) {
        m_path = folder;
    }
}

void FileList::Refresh() {
    ReadFolder(m_path);
}

bool FileList::ReadFolder(const QString& folder) {
    if (folder.isEmpty() || !FolderExistsCheck(folder)) {
        return false;
    }
    const QStringList patterns = m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList entries;
    for (const QString& name : ListFolderEntries(folder, QString())) {
        for (const QString& p : patterns) {
            if (WildcardMatch(name, p)) {
                entries << name;
                break;
            }
        }
    }
    std::sort(entries.begin(), entries.end(), &FileList::NameLess);
    // The list holds at most what a 16-bit index can address.
    if (entries.size() > std::numeric_limits<int16_t>::max()) {
        entries.resize(std::numeric_limits<int16_t>::max());
    }
    m_entries = entries;
    if (m_listIndex >= ListCount()) {
        m_listIndex = -1;
    }
    return true;
}

void FileList::SetListIndex(int16_t index) {
    if (index < -1 || index >= ListCount() || index == m_listIndex) {
        return;
    }
    m_listIndex = index;
    if (Click) {
        Click();
    }
}

QString FileList::List(int16_t index) const {
    return index >= 0 && index < ListCount() ? m_entries.at(index) : QString();
}

QString FileList::FileName() const {
    return List(m_listIndex);
}

} // namespace orv::viewer
