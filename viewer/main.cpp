// The viewer program: one main window, started on the file named on the command line.

#include "common/DialogService.h"
#include "common/Paths.h"
#include "viewer/CommandLine.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMain.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(orv::viewer::kProgramTitle);
    orv::SetProgramTitle(orv::viewer::kProgramTitle);

    orv::viewer::ViewerEnvironment environment;
    environment.programFolder = orv::AppFolder();
    environment.commandLine = orv::viewer::JoinArguments(QApplication::arguments().mid(1));
    environment.workingFolder = QDir::currentPath();

    orv::viewer::frmMain window(environment);
    if (!window.Form_Load()) {
        return 1;
    }
    return QApplication::exec();
}
