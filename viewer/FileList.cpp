#include "viewer/FileList.h"

#include "common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace orv::viewer {

bool FileList::NameLess(const QString& a, const QString& b) {
    // Walks both names in runs: a run of digits compares by value (then by length, so "02"
    // follows "2"), any other character compares without regard to letter case.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && a[ie].isDigit()) {
                ++ie;
            }
            while (je < b.size() && b[je].isDigit()) {
                ++je;
            }
            // Compare the values without leading zeros: longer is larger, else digit by digit.
            qsizetype is = i;
            qsizetype js = j;
            while (is + 1 < ie && a[is] == QLatin1Char('0')) {
                ++is;
            }
            while (js + 1 < je && b[js] == QLatin1Char('0')) {
                ++js;
            }
            if (ie - is != je - js) {
                return ie - is < je - js;
            }
            const int digits =
                QStringView(a).mid(is, ie - is).compare(QStringView(b).mid(js, je - js));
            if (digits != 0) {
                return digits < 0;
            }
            if (ie - i != je - j) {
                return ie - i < je - j;
            }
            i = ie;
            j = je;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb) {
            return ca < cb;
        }
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j;
    }
    // Names equal but for letter case keep a fixed order.
    return a < b;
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
