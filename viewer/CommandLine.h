#pragma once
// The viewer's command line: an optional file name and an optional switch block in square
// brackets, e.g.
//   "/home/me/My Pictures/a.jpg" [/menu /readonly]
// The program reads its argument vector (ParseArguments): an argument that names an existing
// file is that file whatever characters it holds, an argument starting with "[" opens the
// switch block; whatever else is left is read as one command text (ParseCommandLine), as a
// launcher that hands over a single quoted text writes it.

#include <QString>
#include <QStringList>

namespace orv::viewer {

// Joins the arguments with blanks, putting every argument that contains a blank between
// double quotes, unless it holds quotes of its own (a whole command text in one argument).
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

// Reads the argument vector (without the program name) as above; relative names are taken
// against the working folder.
CommandLine ParseArguments(const QStringList& arguments, const QString& workingFolder);

// Whether the switch block holds the switch (case-insensitive containment).
bool HasSwitch(const QString& switchBlock, const QString& switchWord);

// The help message of the "/?" switch.
QString HelpMessage();

// The usage printed by "--help": the command forms and the switches.
QString UsageText();

} // namespace orv::viewer
