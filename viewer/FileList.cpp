/*
 * Reads one folder into a sorted list of names that match the pattern and keeps the selection tied
 * to a file name across re-reads. Only SetListIndex calls Click. SetPath and Refresh move the
 * index without calling it, so a re-read or a change of folder never loads a picture by itself.
 */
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

// A pattern set before any folder is only stored; once a folder is set, the list is read again at
// once with the new pattern.
void FileList::SetPattern(const QString& pattern) {
    m_pattern = pattern;
    if (!m_path.isEmpty()) {
        Refresh();
    }
}

void FileList::SetPath(const QString& folder) {
    const QString before = m_path;
    if (ReadFolder(folder)) {
        m_path = folder;
        // cleanPath drops a trailing "/", so "pics/" and "pics" count as the same folder and keep
        // their selection.
        if (QDir::cleanPath(before) != QDir::cleanPath(folder)) {
            m_listIndex = -1;
        }
    }
}

void FileList::Refresh() {
    ReadFolder(m_path);
}

bool FileList::ReadFolder(const QString& folder) {
    if (folder.isEmpty() || !FolderExistsCheck(folder)) {
        return false;
    }
    // Empty parts are skipped, so "*.jpg;;*.png" gives two patterns. An empty pattern gives none
    // and lists nothing.
    const QStringList patterns = m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList entries;
    for (const QString& name : ListFolderEntries(folder, QString())) {
        for (const QString& p : patterns) {
            if (WildcardMatch(name, p)) {
                entries << name;
                // A name is added once, even when several patterns match it.
                break;
            }
        }
    }
    std::sort(entries.begin(), entries.end(), &FileList::NameLess);
    // The list holds at most what a 16-bit index can address.
    if (entries.size() > std::numeric_limits<int16_t>::max()) {
        // With 40000 matching names, the first 32767 in sort order are kept, so ListCount and
        // every index fit in int16_t.
        entries.resize(std::numeric_limits<int16_t>::max());
    }
    // The selection stays on the same file, wherever the new listing puts it; a file that is
    // gone leaves nothing selected.
    const QString selected = FileName();
    m_entries = entries;
    m_listIndex =
        selected.isEmpty() ? int16_t{-1} : static_cast<int16_t>(m_entries.indexOf(selected));
    return true;
}

void FileList::SetListIndex(int16_t index) {
    // Re-selecting the current index returns without calling Click, so the shown picture is not
    // loaded again.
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

int16_t FileList::IndexOf(const QString& name) const {
    // An exact match wins: with both "A.jpg" and "a.jpg" listed, "a.jpg" finds its own entry. Only
    // without one does the first match in sort order count.
    const qsizetype exact = m_entries.indexOf(name);
    if (exact >= 0) {
        return static_cast<int16_t>(exact);
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

QString FileList::FileName() const {
    return List(m_listIndex);
}

} // namespace orv::viewer
