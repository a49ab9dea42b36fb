// The print program: prints the picture named on the command line (and with /all every file of
// its folder) through the print dialog, then ends. It has no window of its own.

#include "common/DialogService.h"
#include "common/Paths.h"
#include "common/VersionOption.h"
#include "common/ui/QtDialogService.h"
#include "printpicture/PrintCommand.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (orv::AnswerVersionOption(argc, argv, "orvprintpicture")) {
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(orv::printpicture::kProgramTitle));
    orv::SetProgramTitle(QString::fromLatin1(orv::printpicture::kProgramTitle));
    orv::UseToolkitDialogs();
    // The names as the file system's names; the toolkit has taken its own options out by now.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << orv::LocalNameToPath(argv[i]);
    }
    return orv::printpicture::RunPrintPicture(
        orv::printpicture::ParseArguments(arguments, orv::CurrentFolder()), orv::CurrentFolder());
}
