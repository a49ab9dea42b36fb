#pragma once
// The defaults of a mimeapps.list text ("[Default Applications]" lines "type=entry.desktop;...").
// Only the lines that are asked to change change: every other line, group and comment keeps its
// place and spelling, so entries of other programs and of the user stay as they were.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv::viewer {

class MimeAppsList {
public:
    explicit MimeAppsList(const QByteArray& text = {});

    // The value of mimeType in the first "[Default Applications]" line that names it (the one
    // the desktop uses), or nothing when none does. Type names match regardless of case.
    std::optional<QString> Default(const QString& mimeType) const;
    // Replaces that line's value, or adds a line at the end of the first such group (creating
    // the group at the end of the text when there is none).
    void SetDefault(const QString& mimeType, const QString& value);
    // Removes the line Default reads; nothing when there is none.
    void RemoveDefault(const QString& mimeType);

    QByteArray Text() const;

private:
    static bool IsGroup(const QString& line);
    // Index of the line Default reads, or -1.
    qsizetype FindDefault(const QString& mimeType) const;

    QStringList m_lines;
};

} // namespace orv::viewer
