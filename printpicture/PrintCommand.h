#pragma once
// The print program's work without its process: reading the command text, building the list
// of files, and handing it to the print dialog with the program's error messages.
//
// The command text is a file path, quoted or not, and optionally the switch /all. Every double
// quote is removed first. Paths contain "/", so the switch is the word /all on its own (any
// letter case, separated by blanks); the file name is the text before the first such word.

#include <QString>
#include <QStringList>

namespace orv::printpicture {

// The program's title: the caption of its message boxes.
inline constexpr const char* kProgramTitle = "OrvPrintPicture";

struct PrintRequest {
    QString File;
    bool All = false;
};

// The command text of a process: its arguments after the program name joined with blanks.
QString CommandText(const QStringList& arguments);

PrintRequest ParseCommandText(const QString& text);

// Reads the argument vector: an argument that names an existing file (against workingFolder)
// is the file whatever characters it holds (quotes included), "/all" in any letter case is the
// switch; what is left is read as command text.
PrintRequest ParseArguments(const QStringList& arguments, const QString& workingFolder);

// The files to print: the named file (taken against workingFolder when relative), then with All
// every file of its folder, hidden ones included, in the order the file system lists them, the
// named file among them again.
QStringList FilesToPrint(const PrintRequest& request, const QString& workingFolder);

// Parses text, shows the print dialog for the files and, when it cannot be shown, the error: the
// not-available message (exclamation icon) when printing is not possible here, otherwise the
// error's description and "Code " + its number (critical icon). The exit code: always 0.
int RunPrintPicture(const QString& text, const QString& workingFolder);
int RunPrintPicture(const PrintRequest& request, const QString& workingFolder);

} // namespace orv::printpicture
