#include "common/Ini.h"

#include "common/Files.h"

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QTextStream>

namespace orv {

namespace {

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name; // section or key name, trimmed
    QString value;
};

ParsedLine Parse(const QByteArray& raw) {
    ParsedLine parsed;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
        parsed.kind = LineKind::Section;
        const qsizetype close = line.indexOf(u']');
        parsed.name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
    } else if (!line.startsWith(u';')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0) {
            parsed.kind = LineKind::Key;
            parsed.name = line.left(equals).trimmed();
            parsed.value = line.mid(equals + 1).trimmed();
        }
    }
    return parsed;
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// The file as raw lines split at "\n" (a "\r" before it stays part of the line), so that lines
// this code does not change are written back exactly as they were, whatever their encoding.
class IniLines {
public:
    // False when the file exists but cannot be read, is no regular file (a pipe or device
    // would stall or flood the program) or is larger than any INI file of this program; a
    // missing file is an empty one.
    bool Load(const QString& file) {
        QByteArray content;
        FileProblem problem = FileProblem::None;
        if (!ReadRegularTextFile(file, kTextFileMaxBytes, content, &problem)) {
            return problem == FileProblem::Missing;
        }
        if (content.startsWith("\xEF\xBB\xBF")) {
            m_bom = "\xEF\xBB\xBF";
            content.remove(0, 3);
        }
        if (!content.isEmpty()) {
            m_lines = content.split('\n');
        }
        if (!m_lines.isEmpty() && m_lines.constFirst().endsWith('\r')) {
            m_crlf = true;
        }
        return true;
    }

    bool Save(const QString& file) const {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            return false;
        }
        QByteArray content = m_bom + m_lines.join('\n');
        if (!content.endsWith('\n') && !m_lines.isEmpty()) {
            content.append('\n');
        }
        return out.write(content) == content.size() && out.commit();
    }

    // The index of the first matching section's header, or -1.
    qsizetype FindSection(const QString& section) const {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const ParsedLine parsed = Parse(m_lines[i]);
            if (parsed.kind == LineKind::Section && SameName(parsed.name, section)) {
                return i;
            }
        }
        return -1;
    }

    // The index just past the last line of the section whose header is at `header`.
    qsizetype SectionEnd(qsizetype header) const {
        qsizetype i = header + 1;
        while (i < m_lines.size() && Parse(m_lines[i]).kind != LineKind::Section) {
            ++i;
        }
        return i;
    }

    qsizetype FindKey(qsizetype header, const QString& key, ParsedLine* found = nullptr) const {
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const ParsedLine parsed = Parse(m_lines[i]);
            if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
                if (found != nullptr) {
                    *found = parsed;
                }
                return i;
            }
        }
        return -1;
    }

    void Set(const QString& section, const QString& key, const QString& value) {
        const qsizetype header = FindSection(section);
        if (header < 0) {
            AppendSection(section, key, value);
            return;
        }
        ParsedLine existing;
        const qsizetype line = FindKey(header, key, &existing);
        if (line >= 0) {
            // The stored key keeps its own spelling; only the value changes.
            m_lines[line] = Encode(existing.name + u'=' + value);
            return;
        }
        // After the section's last non-blank line, so that a blank separator stays below it.
        qsizetype insertAt = header + 1;
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (!m_lines[i].trimmed().isEmpty()) {
                insertAt = i + 1;
            }
        }
        m_lines.insert(insertAt, Encode(key + u'=' + value));
    }

    bool RemoveKey(const QString& section, const QString& key) {
        const qsizetype header = FindSection(section);
        const qsizetype line = header < 0 ? -1 : FindKey(header, key);
        if (line < 0) {
            return false;
        }
        m_lines.removeAt(line);
        return true;
    }

    bool RemoveSection(const QString& section) {
        const qsizetype header = FindSection(section);
        if (header < 0) {
            return false;
        }
        m_lines.remove(header, SectionEnd(header) - header);
        return true;
    }

private:
    QByteArray Encode(const QString& line) const {
        QByteArray bytes = line.toUtf8();
        if (m_crlf) {
            bytes.append('\r');
        }
        return bytes;
    }

    void AppendSection(const QString& section, const QString& key, const QString& value) {
        // A file that ends with a line break splits into a last empty element; new lines go
        // before it so that the break stays at the end.
        const bool endsWithBreak = !m_lines.isEmpty() && m_lines.constLast().isEmpty();
        if (endsWithBreak) {
            m_lines.removeLast();
        }
        bool hasContent = false;
        for (const QByteArray& line : m_lines) {
            hasContent = hasContent || !line.trimmed().isEmpty();
        }
        if (hasContent) {
            m_lines.append(Encode(QString()));
        }
        m_lines.append(Encode(u'[' + section + u']'));
        m_lines.append(Encode(key + u'=' + value));
        m_lines.append(QByteArray());
    }

    QList<QByteArray> m_lines;
    QByteArray m_bom;
    bool m_crlf = false;
};

bool ValidNames(const QString& section, const QString& key) {
    return !HasLineBreak(section) && !section.contains(u']') && !key.isEmpty() &&
           !HasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

} // namespace

std::optional<QString> IniLookup(const QString& File, const QString& Section, const QString& Key) {
    IniLines lines;
    if (!lines.Load(File)) {
        return std::nullopt;
    }
    const qsizetype header = lines.FindSection(Section.trimmed());
    if (header < 0) {
        return std::nullopt;
    }
    ParsedLine found;
    if (lines.FindKey(header, Key.trimmed(), &found) < 0) {
        return std::nullopt;
    }
    return found.value.left(kIniValueMaxChars);
}

QString IniReadValue(const QString& File, const QString& Section, const QString& Key) {
    return IniLookup(File, Section, Key).value_or(QString());
}

int32_t IniWriteValue(const QString& File, const QString& Section, const QString& Key,
                      const QString& Value, QTextStream* FileNumber) {
    if (FileNumber != nullptr) {
        *FileNumber << Key << '=' << Value << '\n';
        return 0;
    }
    const QString section = Section.trimmed();
    const QString key = Key.trimmed();
    if (File.isEmpty() || !ValidNames(section, key) || HasLineBreak(Value)) {
        return 0;
    }
    IniLines lines;
    if (!lines.Load(File)) {
        return 0;
    }
    lines.Set(section, key, Value);
    return lines.Save(File) ? 1 : 0;
}

bool IniRemoveKey(const QString& File, const QString& Section, const QString& Key) {
    IniLines lines;
    if (!lines.Load(File)) {
        return false;
    }
    return !lines.RemoveKey(Section.trimmed(), Key.trimmed()) || lines.Save(File);
}

bool IniRemoveSection(const QString& File, const QString& Section) {
    IniLines lines;
    if (!lines.Load(File)) {
        return false;
    }
    return !lines.RemoveSection(Section.trimmed()) || lines.Save(File);
}

} // namespace orv
