/*
 * Turns the print program's command line into a PrintRequest, expands the request into a list of
 * files and hands that list to the print dialog. ParseArguments reads an argument vector and
 * ParseCommandText reads a single text. RunPrintPicture calls FilesToPrint and reports an OrvError
 * from the dialog as a message box.
 */
#include "printpicture/PrintCommand.h"

#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "printing/PrintService.h"

#include <QDir>
#include <QRegularExpression>

namespace orv::printpicture {

QString CommandText(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' '));
}

PrintRequest ParseCommandText(const QString& text) {
    static const QRegularExpression kSwitch(QStringLiteral("(^|\\s)/all(?=\\s|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString unquoted = text;
    unquoted.remove(QLatin1Char('"'));
    PrintRequest request;
    // Example: "C:\p\a b.jpg" /ALL loses its quotes, the match starts at the blank before /ALL,
    // and the file is the trimmed text to its left. A path such as /all/x.jpg does not match,
    // because the lookahead wants a blank or the end.
    const QRegularExpressionMatch match = kSwitch.match(unquoted);
    request.All = match.hasMatch();
    request.File = (request.All ? unquoted.left(match.capturedStart()) : unquoted).trimmed();
    return request;
}

PrintRequest ParseArguments(const QStringList& arguments, const QString& workingFolder) {
    PrintRequest request;
    QStringList rest;
    for (const QString& argument : arguments) {
        if (argument.compare(QLatin1String("/all"), Qt::CaseInsensitive) == 0) {
            request.All = true;
            continue;
        }
        // Only the first argument that names an existing file is taken; any later ones go to rest.
        if (request.File.isEmpty() && !argument.isEmpty() &&
            FileExistsCheck(QDir(workingFolder).absoluteFilePath(argument))) {
            request.File = argument;
            continue;
        }
        rest << argument;
    }
    if (!rest.isEmpty()) {
        const PrintRequest text = ParseCommandText(CommandText(rest));
        // The text's file counts only when no argument named an existing file. For example, the
        // arguments My and Pic.jpg, neither existing on its own, join to My Pic.jpg.
        if (request.File.isEmpty()) {
            request.File = text.File;
        }
        request.All = request.All || text.All;
    }
    return request;
}

QStringList FilesToPrint(const PrintRequest& request, const QString& workingFolder) {
    QString file = request.File;
    if (!file.isEmpty() && QDir::isRelativePath(file)) {
        file = QDir(workingFolder).absoluteFilePath(file);
    }
    // With an empty File the list holds one empty string.
    QStringList files{file};
    if (request.All && !file.isEmpty()) {
        const QString folder = FolderOfPath(file);
        // Hidden files too, in the order the file system lists them, as asked for.
        for (const QString& name : ListFolderEntries(folder, QStringLiteral("*.*"), true)) {
            files.append(folder + name);
        }
    }
    return files;
}

int RunPrintPicture(const QString& text, const QString& workingFolder) {
    return RunPrintPicture(ParseCommandText(text), workingFolder);
}

int RunPrintPicture(const PrintRequest& request, const QString& workingFolder) {
    const QStringList files = FilesToPrint(request, workingFolder);
    try {
        printing::ShowPrintDialog(files, nullptr);
    } catch (const OrvError& error) {
        // Availability is asked only after a failure, to choose between the two messages.
        if (!printing::PrintingAvailable()) {
            MsgBox(QString::fromLatin1(printing::kTextNotAvailable), kMbExclamation);
        } else {
            MsgBox(WithCode(DescriptionOf(error), error.Number()), kMbCritical);
        }
    }
    return 0;
}

} // namespace orv::printpicture
