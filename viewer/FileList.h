#pragma once
// The hidden file list of the main window: the pictures of one folder in name order, with a
// selection whose change is what loads a picture. Setting ListIndex to a different value calls
// the click handler synchronously; setting the value it already has does nothing.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace orv::viewer {

class FileList {
public:
    // The folder listed (with or without a trailing "/").
    const QString& Path() const { return m_path; }
    // Points the list at a folder and reads it; a folder that cannot be read keeps the
    // previous folder and entries. Another folder starts without a selection, so that
    // selecting its entry at the old index still counts as a change.
    void SetPath(const QString& folder);

    // "*.ext" entries separated by ";", matched without regard to letter case.
    const QString& Pattern() const { return m_pattern; }
    void SetPattern(const QString& pattern);

    // Re-reads the folder. The selection stays on the same file (its index may change); when
    // that file is gone nothing is selected.
    void Refresh();

    int16_t ListCount() const { return static_cast<int16_t>(m_entries.size()); }
    int16_t ListIndex() const { return m_listIndex; }
    // Selects an entry (-1: none); out-of-range values are refused and change nothing.
    void SetListIndex(int16_t index);
    QString List(int16_t index) const;
    // The selected entry's name; "" without a selection.
    QString FileName() const;
    // The entry named exactly name; without one, the first entry equal to it but for letter
    // case (a folder on a file system that ignores case); -1 when none matches.
    int16_t IndexOf(const QString& name) const;

    // Called when the selection index changes.
    std::function<void()> Click;

    // Sort order of the entries: case-insensitive, numbers in names by value (img2 before
    // img10).
    static bool NameLess(const QString& a, const QString& b);

private:
    bool ReadFolder(const QString& folder);

    QString m_path;
    QString m_pattern;
    QStringList m_entries;
    int16_t m_listIndex = -1;
};

} // namespace orv::viewer
