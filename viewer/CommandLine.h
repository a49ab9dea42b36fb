#pragma once
// The viewer's command line: one text holding an optional file name (bare, or in double
// quotes) and an optional switch block in square brackets, e.g.
//   "/home/me/My Pictures/a.jpg" [/menu /readonly]
// The program rebuilds that text from its argument vector, so a name with blanks arrives
// quoted whatever shell started it.

#include <QString>
#include <QStringList>

namespace orv::viewer {

// Joins the arguments with blanks, putting every argument that contains a blank between
// double quotes.
QString JoinArguments(const QStringList& arguments);

struct CommandLine {
    // The file named, made absolute against the working folder; empty when none.
    QString filePath;
    // From "[" to the first "]" after it, both included; empty without "[". An unclosed "["
    // takes the rest of the line.
    QString switchBlock;
};

// Reads the command text. A name is the text between the first pair of double quotes (an
// unclosed quote runs to the end of the line); otherwise the text before the switch block up
// to its first blank; a lone switch word outside the brackets is not a name.
CommandLine ParseCommandLine(const QString& text, const QString& workingFolder);

// Whether the switch block holds the switch (case-insensitive containment).
bool HasSwitch(const QString& switchBlock, const QString& switchWord);

// The help message of the "/?" switch.
QString HelpMessage();

} // namespace orv::viewer
