// The viewer program: one main window, started on the file named on the command line.
// "orvview --dde PATH" first hands PATH to a running viewer and ends; when none answers, it
// starts a viewer on PATH itself. "orvview --help" prints the usage.

#include "common/DialogService.h"
#include "common/Paths.h"
#include "common/VersionOption.h"
#include "common/ui/QtDialogService.h"
#include "picturebox/document/PictureLoader.h"
#include "viewer/CommandLine.h"
#include "viewer/FirstPicture.h"
#include "viewer/OutsideCommands.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMain.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <string_view>

namespace {

// How long a running viewer has to take a command before this process shows the file itself.
constexpr int kOutsideCommandTimeoutMs = 3000;

// True when a running viewer took the path. No display is needed for this.
bool HandToRunningViewer(int argc, char** argv, const QString& path) {
    QCoreApplication core(argc, argv);
    const QString socket =
        orv::viewer::OutsideCommandSocketPath(orv::viewer::kProgramTitle, QStringLiteral("System"));
    return orv::viewer::SendOutsideCommand(socket, QLatin1Char('"') + path + QLatin1Char('"'),
                                           kOutsideCommandTimeoutMs);
}

// The arguments after the program name as the file system's names (a name is carried as it
// came, whatever characters it holds).
QStringList FileArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << orv::LocalNameToPath(argv[i]);
    }
    return arguments;
}

// The arguments after the program name, without a leading "--dde"; the file named after
// "--dde" made absolute, since a running viewer has a working folder of its own.
QStringList ViewerArguments(QStringList arguments, bool& dde) {
    dde = !arguments.isEmpty() && arguments.first() == QLatin1String("--dde");
    if (dde) {
        arguments.removeFirst();
        if (!arguments.isEmpty()) {
            arguments.first() = QDir(orv::CurrentFolder()).absoluteFilePath(arguments.first());
        }
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    if (orv::AnswerVersionOption(argc, argv, "orvview")) {
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(orv::viewer::UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    bool dde = false;
    const QStringList handed = ViewerArguments(FileArguments(argc, argv), dde);
    if (dde && !handed.isEmpty() && HandToRunningViewer(argc, argv, handed.first())) {
        return 0;
    }

    // Before the toolkit, so that the decoder process gets ready while the toolkit starts and
    // the window is built; the first request follows as soon as the screen is known.
    const auto loader = std::make_shared<orv::PictureLoader>();
    QApplication app(argc, argv);
    QApplication::setApplicationName(orv::viewer::kProgramTitle);
    orv::SetProgramTitle(orv::viewer::kProgramTitle);
    orv::UseToolkitDialogs();

    orv::viewer::ViewerEnvironment environment;
    environment.loader = loader;
    environment.programFolder = orv::AppFolder();
    // The toolkit has taken its own options out of argv by now.
    environment.arguments = ViewerArguments(FileArguments(argc, argv), dde);
    environment.workingFolder = orv::CurrentFolder();
    orv::viewer::RequestFirstPicture(*environment.loader, environment.arguments,
                                     environment.workingFolder);

    orv::viewer::frmMain window(environment);
    if (!window.Form_Load()) {
        return 1;
    }
    return QApplication::exec();
}
