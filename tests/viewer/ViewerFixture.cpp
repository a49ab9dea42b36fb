/*
 * Builds what each viewer test starts from. The constructor copies the icon files found beside the
 * built programs into a temporary program folder. AddPicture writes plain PNGs into the pictures
 * folder. Start and StartWithArguments copy the fixture's fields into a ViewerEnvironment and open
 * a main window through Launch. A loader placed in startLoader goes to the next window started
 * only; later starts get none unless the test sets it again.
 */
#include "ViewerFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <utility>

namespace orv::viewer::testing {

ViewerTest::ViewerTest() {
    // The icons the build copies beside the programs.
    const QString icons = qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/icons");
    // The icons subfolder is made first because QFile::copy does not create missing folders; an
    // empty listing copies nothing and leaves the folder empty.
    QDir().mkpath(programDir.filePath(QStringLiteral("icons")));
    for (const QString& name : QDir(icons).entryList({QStringLiteral("*.ico")}, QDir::Files)) {
        QFile::copy(icons + QLatin1Char('/') + name,
                    programDir.filePath(QStringLiteral("icons/") + name));
    }
}

QString ViewerTest::AddPicture(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The red channel is (10 * width) mod 256, so pictures of different widths tell apart: width 8
    // gives 80, width 30 gives 300 mod 256 = 44.
    image.fill(QColor(10 * width % 256, 20, 30));
    const QString path = picturesDir.filePath(name);
    image.save(path, "PNG");
    return path;
}

namespace {

std::unique_ptr<frmMain> Launch(const ViewerEnvironment& environment) {
    auto window = std::make_unique<frmMain>(environment);
    // A false Form_Load means start-up ended the program, so the window is dropped and nullptr
    // returned.
    if (!window->Form_Load()) {
        return nullptr;
    }
    // Lets work queued during loading run before the test looks at the window.
    QApplication::processEvents();
    return window;
}

} // namespace

std::unique_ptr<frmMain> ViewerTest::Start(const QString& commandLine) {
    ViewerEnvironment environment;
    environment.programFolder = programDir.path();
    environment.commandLine = commandLine;
    environment.workingFolder = picturesDir.path();
    environment.waitForPictures = waitForPictures;
    // std::exchange hands the loader over and clears the field, so only this window gets it.
    environment.loader = std::exchange(startLoader, nullptr);
    return Launch(environment);
}

std::unique_ptr<frmMain> ViewerTest::StartWithArguments(const QStringList& arguments) {
    ViewerEnvironment environment;
    environment.programFolder = programDir.path();
    // The argument vector takes the place of commandLine; everything else matches Start.
    environment.arguments = arguments;
    environment.workingFolder = picturesDir.path();
    environment.waitForPictures = waitForPictures;
    environment.loader = std::exchange(startLoader, nullptr);
    return Launch(environment);
}

} // namespace orv::viewer::testing
