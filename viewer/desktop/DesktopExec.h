#pragma once
// Turns a registry verb's command line into the Exec value of a desktop entry.

#include <QString>
#include <QStringList>

namespace orv::viewer {

// Splits a command line into its words: blanks separate words, double quotes group blanks into
// a word and are removed. A backslash is an ordinary character, as in every path here.
QStringList SplitCommandLine(const QString& commandLine);

// The Exec value (before the file's string escapes) that runs commandLine with the file in
// place of "%1". A word that is exactly "%1" becomes the field code %f. A word that holds "%1"
// among other text cannot carry a field code (the desktop entry format leaves a code inside a
// quoted word undefined), so the command then runs through "/bin/sh -c" with the program as
// $0 and the file as $1: the file name reaches the shell only as a parameter, never as script.
// Words are quoted where the format requires it and "%" is doubled.
QString DesktopExec(const QString& commandLine);

} // namespace orv::viewer
