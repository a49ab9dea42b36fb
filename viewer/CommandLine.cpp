/*
 * Splits the viewer's command line into a file path and a bracketed switch block, and builds the
 * help and usage texts. ParseArguments works on the argument vector. It first claims an argument
 * that names an existing file and one that opens the switch block. It then joins the leftovers
 * with JoinArguments and passes them to ParseCommandLine, whose results only fill fields still
 * empty. ParseCommandLine finds the block, then picks the file text by quotes or by position
 * before "[". NameOfFileText narrows that text to one name, which is made absolute against the
 * working folder.
 */
#include "viewer/CommandLine.h"

#include "common/Files.h"

#include <QDir>

namespace orv::viewer {
namespace {

// Words that, standing alone outside the brackets, are switches and not a file name.
const QStringList kSwitchWords = {QStringLiteral("/menu"), QStringLiteral("/notoolbar"),
                                  QStringLiteral("/readonly"), QStringLiteral("/fullscreen"),
                                  QStringLiteral("/?")};

// Whole-text match ignoring case: "/MENU" matches, "/menu x" does not.
bool IsSwitchWord(const QString& text) {
    for (const QString& word : kSwitchWords) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The name held by the file text: between a pair of double quotes, else before the first
// blank, else the whole text unless it is a switch word.
QString NameOfFileText(const QString& fileText) {
    // Quoted case: the name is the text between the quotes, so `"a b.jpg" x` gives `a b.jpg`.
    const qsizetype open = fileText.indexOf(QLatin1Char('"'));
    if (open >= 0) {
        const qsizetype close = fileText.indexOf(QLatin1Char('"'), open + 1);
        if (close > open) {
            return fileText.mid(open + 1, close - open - 1);
        }
        // An unclosed quote takes the rest of the text, trimmed: `"my pic.jpg ` gives `my
        // pic.jpg`.
        return fileText.mid(open + 1).trimmed();
    }
    // Without quotes the name stops at the first blank: `a.jpg /menu` gives `a.jpg`.
    const qsizetype blank = fileText.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        return fileText.left(blank);
    }
    // A lone "/menu" would otherwise become a file path in the working folder.
    return IsSwitchWord(fileText) ? QString() : fileText;
}

} // namespace

QString JoinArguments(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments) {
        // An argument that already holds quotes passes through untouched, so a launcher's whole
        // `"a b.jpg" [/menu]` is not wrapped a second time.
        parts << (argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('"'))
                      ? QLatin1Char('"') + argument + QLatin1Char('"')
                      : argument);
    }
    return parts.join(QLatin1Char(' '));
}

CommandLine ParseCommandLine(const QString& text, const QString& workingFolder) {
    CommandLine result;
    QString fileText;
    const bool hasQuote = text.contains(QLatin1Char('"'));
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open >= 0) {
        // The "]" is searched from the "[" on, so `x [/menu /readonly] y` gives `[/menu
        // /readonly]`.
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        result.switchBlock = close >= 0 ? text.mid(open, close - open + 1) : text.mid(open);
    }
    // The file text runs from the first quote to its mate, both kept; text before that quote is
    // ignored, so `[/menu] "a.jpg"` still yields a.jpg.
    if (hasQuote) {
        const qsizetype quote = text.indexOf(QLatin1Char('"'));
        const qsizetype end = text.indexOf(QLatin1Char('"'), quote + 1);
        fileText = end > quote ? text.mid(quote, end - quote + 1) : text.mid(quote);
    } else if (open >= 0) {
        // For `a.jpg [/menu]` this keeps `a.jpg `, which NameOfFileText cuts at the blank.
        fileText = text.left(open);
    } else {
        fileText = text;
        // Leading blanks go first, or the first-blank cut in NameOfFileText would yield an empty
        // name.
        while (fileText.startsWith(QLatin1Char(' '))) {
            fileText.remove(0, 1);
        }
    }
    const QString name = fileText.isEmpty() ? QString() : NameOfFileText(fileText);
    if (!name.isEmpty()) {
        // Absolute names are kept as given; relative ones are joined and cleaned, e.g. "../a.jpg"
        // in /home/me/x becomes /home/me/a.jpg.
        result.filePath = QDir::isAbsolutePath(name)
                              ? name
                              : QDir::cleanPath(QDir(workingFolder).absoluteFilePath(name));
    }
    return result;
}

CommandLine ParseArguments(const QStringList& arguments, const QString& workingFolder) {
    CommandLine result;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only the first argument that names an existing file is taken whole, blanks, quotes or
        // "[" included; later ones go through the other branches.
        if (result.filePath.isEmpty() && !argument.isEmpty()) {
            const QString path =
                QDir::isAbsolutePath(argument)
                    ? argument
                    : QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
            if (FileExistsCheck(path)) {
                result.filePath = path;
                continue;
            }
        }
        // Only the first block counts; a second "[" argument goes to the leftovers.
        if (result.switchBlock.isEmpty() && argument.startsWith(QLatin1Char('['))) {
            // One argument ("[/menu /readonly]"), or spread over several by a shell.
            QString block = argument;
            // An unquoted `[/menu /readonly]` arrives as "[/menu" and "/readonly]"; parts are
            // joined with a blank until a "]" appears or the arguments run out.
            while (!block.contains(QLatin1Char(']')) && i + 1 < arguments.size()) {
                block += QLatin1Char(' ') + arguments.at(++i);
            }
            const qsizetype close = block.indexOf(QLatin1Char(']'));
            // Text after the "]" in the joined block is dropped: "[/menu]x" gives "[/menu]".
            result.switchBlock = close >= 0 ? block.left(close + 1) : block;
            continue;
        }
        rest << argument;
    }
    if (!rest.isEmpty()) {
        // E.g. one argument `"/p/a b.jpg" [/menu]` that is not a file: it reaches here unwrapped
        // and yields `/p/a b.jpg` and `[/menu]`.
        const CommandLine line = ParseCommandLine(JoinArguments(rest), workingFolder);
        if (result.filePath.isEmpty()) {
            result.filePath = line.filePath;
        }
        if (result.switchBlock.isEmpty()) {
            result.switchBlock = line.switchBlock;
        }
    }
    return result;
}

bool HasSwitch(const QString& switchBlock, const QString& switchWord) {
    // Plain substring test, so the word also matches inside a longer word in the block.
    return switchBlock.contains(switchWord, Qt::CaseInsensitive);
}

namespace {

// Shared by HelpMessage and UsageText, which differ only in heading and line ending.
const QStringList kSwitchLines = {
    QStringLiteral("/notoolbar = No Toolbar"),
    QStringLiteral("/menu = Show menu"),
    QStringLiteral("/readonly = Do not allow any save functions"),
    QStringLiteral("/fullscreen = Start in full screen (with a file)"),
    QStringLiteral("All switches must be within a [] block."),
    QStringLiteral("Example: orvview [/notoolbar /menu]"),
    QStringLiteral("Example 2 (with file): orvview \"/home/me/Pictures/my picture.gif\" "
                   "\"[/menu /notoolbar /readonly]\"")};

} // namespace

QString HelpMessage() {
    // Lines joined with CR LF after a heading line.
    return (QStringList{QStringLiteral("OrvView Switches:")} + kSwitchLines)
        .join(QStringLiteral("\r\n"));
}

QString UsageText() {
    // Lines joined with LF, with an empty entry giving a blank line and a final newline added.
    return (QStringList{QStringLiteral("Usage: orvview [FILE] [\"[SWITCHES]\"]"),
                        QStringLiteral("       orvview --dde FILE   (show FILE in the running "
                                       "viewer, or start one)"),
                        QStringLiteral("       orvview --help"), QString(),
                        QStringLiteral("Switches:")} +
            kSwitchLines)
               .join(QLatin1Char('\n')) +
           QLatin1Char('\n');
}

} // namespace orv::viewer
