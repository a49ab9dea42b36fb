/*
 * Keeps a mimeapps.list text as a list of lines and edits only the default lines. FindDefault
 * finds a type's line in a "[Default Applications]" group; Default reads it, SetDefault replaces
 * it or adds one, and RemoveDefault deletes it. Text joins the lines and ends each one with a
 * newline. An empty input gives no lines and an empty Text.
 */
#include "viewer/desktop/MimeAppsList.h"

namespace orv::viewer {
namespace {

const QString kDefaultGroup = QStringLiteral("[Default Applications]");

} // namespace

MimeAppsList::MimeAppsList(const QByteArray& text) {
    if (text.isEmpty()) {
        return;
    }
    // "a\nb\n" splits into "a", "b" and "", so the last empty piece is removed here and Text's
    // final newline restores it.
    m_lines = QString::fromUtf8(text).split(u'\n');
    // A final newline leaves an empty last piece that is not a line of its own.
    if (m_lines.last().isEmpty()) {
        m_lines.removeLast();
    }
}

bool MimeAppsList::IsGroup(const QString& line) {
    // Leading blanks are allowed before "["; any such line ends the group being scanned.
    return line.trimmed().startsWith(u'[');
}

qsizetype MimeAppsList::FindDefault(const QString& mimeType) const {
    bool inDefaults = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        if (IsGroup(line)) {
            // Every "[Default Applications]" group is searched, not only the first, so the type's
            // first line in any of them is the one found.
            inDefaults = line.trimmed() == kDefaultGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inDefaults && equals > 0 &&
            line.left(equals).trimmed().compare(mimeType, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> MimeAppsList::Default(const QString& mimeType) const {
    const qsizetype index = FindDefault(mimeType);
    if (index < 0) {
        return std::nullopt;
    }
    const QString& line = m_lines[index];
    // FindDefault only returns lines with "=" after the type, so indexOf is never -1 here; "
    // orv.desktop; " reads as "orv.desktop;".
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

void MimeAppsList::SetDefault(const QString& mimeType, const QString& value) {
    const QString line = mimeType + u'=' + value;
    const qsizetype index = FindDefault(mimeType);
    if (index >= 0) {
        m_lines[index] = line;
        return;
    }
    qsizetype groupIndex = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].trimmed() == kDefaultGroup) {
            groupIndex = i;
            break;
        }
    }
    if (groupIndex < 0) {
        // A blank line goes before the new group only when the text's last line is not already
        // blank.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) {
            m_lines.append(QString());
        }
        m_lines.append(kDefaultGroup);
        m_lines.append(line);
        return;
    }
    // After the group's last line that is not blank, so that a blank line before the next
    // group stays where it is.
    qsizetype insertAt = groupIndex + 1;
    // With lines "[Default Applications]", "a=x", "", "[Added Associations]", insertAt ends at 2,
    // so the new line follows "a=x" and the blank line stays before the next group.
    for (qsizetype i = groupIndex + 1; i < m_lines.size() && !IsGroup(m_lines[i]); ++i) {
        if (!m_lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(insertAt, line);
}

void MimeAppsList::RemoveDefault(const QString& mimeType) {
    const qsizetype index = FindDefault(mimeType);
    if (index >= 0) {
        m_lines.removeAt(index);
    }
}

QByteArray MimeAppsList::Text() const {
    return m_lines.isEmpty() ? QByteArray() : (m_lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace orv::viewer
