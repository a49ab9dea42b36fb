/*
 * Turns a registry command line into a desktop Exec value. SplitCommandLine breaks the line into
 * words. When no word holds "%1" inside other text, DesktopExec passes each word through ExecWord
 * and writes a bare "%1" as %f. Otherwise it builds a "sh -c" script from ShellWord words and
 * passes the program and %f as the script's $0 and $1. ExecWord also quotes that whole script, so
 * the escapes nest: ShellWord's escapes are for the shell, ExecWord's for the Exec format.
 */
#include "viewer/desktop/DesktopExec.h"

#include <algorithm>

namespace orv::viewer {
namespace {

const QString kFileArgument = QStringLiteral("%1");

// A word as the Exec value writes it: quoted when it holds a reserved character, with "%"
// doubled so that it is not read as a field code.
QString ExecWord(const QString& word) {
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = word;
    text.replace(u'%', QStringLiteral("%%"));
    // An empty word is quoted too, so that it stays an empty argument instead of disappearing
    // between the blanks.
    const bool quote = text.isEmpty() || std::any_of(text.begin(), text.end(),
                                                     [](QChar c) { return kReserved.contains(c); });
    if (!quote) {
        return text;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    return quoted + u'"';
}

// A word of a "sh -c" script inside double quotes, with each "%1" as the file parameter $1.
QString ShellWord(const QString& word) {
    QString out = QStringLiteral("\"");
    // Splitting on "%1" gives one more part than there are occurrences, and "$1" goes between each
    // pair of parts: "|file=%1|mode=dialog|" gives "|file=" and "|mode=dialog|", joined as
    // "|file=$1|mode=dialog|".
    const QStringList parts = word.split(kFileArgument);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += QStringLiteral("$1");
        }
        for (const QChar c : parts[i]) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                out += u'\\';
            }
            out += c;
        }
    }
    return out + u'"';
}

} // namespace

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        // A quote starts a word even when nothing follows inside it, so a quoted pair with nothing
        // between yields an empty word, not no word.
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

QString DesktopExec(const QString& commandLine) {
    const QStringList words = SplitCommandLine(commandLine);
    if (words.isEmpty()) {
        return QString();
    }
    const bool embedded = std::any_of(words.begin(), words.end(), [](const QString& w) {
        return w != kFileArgument && w.contains(kFileArgument);
    });
    QStringList exec;
    if (!embedded) {
        for (const QString& word : words) {
            exec.append(word == kFileArgument ? QStringLiteral("%f") : ExecWord(word));
        }
        return exec.join(u' ');
    }
    // Word 0, the program, is not part of the script; it arrives as $0, and "exec" replaces the
    // shell with it. For the wallpaper command the script reads: exec "$0"
    // "|file=$1|mode=dialog|".
    QString script = QStringLiteral("exec \"$0\"");
    for (qsizetype i = 1; i < words.size(); ++i) {
        script += u' ' + ShellWord(words[i]);
    }
    exec << QStringLiteral("/bin/sh") << QStringLiteral("-c") << ExecWord(script)
         << ExecWord(words.first()) << QStringLiteral("%f");
    return exec.join(u' ');
}

} // namespace orv::viewer
