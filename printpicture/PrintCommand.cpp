#include "printpicture/PrintCommand.h"

#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/Files.h"
#include "common/NaturalSort.h"
#include "common/Paths.h"
#include "printing/PrintService.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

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
    const QRegularExpressionMatch match = kSwitch.match(unquoted);
    request.All = match.hasMatch();
    request.File = (request.All ? unquoted.left(match.capturedStart()) : unquoted).trimmed();
    return request;
}

QStringList FilesToPrint(const PrintRequest& request, const QString& workingFolder) {
    QString file = request.File;
    if (!file.isEmpty() && QDir::isRelativePath(file)) {
        file = QDir(workingFolder).absoluteFilePath(file);
    }
    QStringList files{file};
    if (request.All && !file.isEmpty()) {
        const QString folder = FolderOfPath(file);
        QStringList names = ListFolderEntries(folder, QStringLiteral("*.*"));
        std::sort(names.begin(), names.end(), NaturalNameLess);
        for (const QString& name : names) {
            files.append(folder + name);
        }
    }
    return files;
}

int RunPrintPicture(const QString& text, const QString& workingFolder) {
    const QStringList files = FilesToPrint(ParseCommandText(text), workingFolder);
    try {
        printing::ShowPrintDialog(files, nullptr);
    } catch (const OrvError& error) {
        if (!printing::PrintingAvailable()) {
            MsgBox(QString::fromLatin1(printing::kTextNotAvailable), kMbExclamation);
        } else {
            MsgBox(DescriptionOf(error) + QStringLiteral("\r\nCode ") +
                       QString::number(error.Number()),
                   kMbCritical);
        }
    }
    return 0;
}

} // namespace orv::printpicture
