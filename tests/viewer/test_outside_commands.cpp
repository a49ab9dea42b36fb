// Outside commands across processes: the real program started as "orvview --dde PATH" hands
// the path to a viewer, which is either this test's own window or a second real program.

#include "ViewerFixture.h"
#include "common/Paths.h"
#include "tests/support/ByteNames.h"
#include "viewer/ViewerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

QString ViewerProgram() {
    return qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/orvview");
}

class OutsideCommandTest : public ViewerTest {
protected:
    // Runs "orvview --dde argument" in workingFolder while this process's event loop serves
    // the commands; returns its exit code, -1 when it did not end in time.
    int SendFromProgram(const QString& argument, const QString& workingFolder = {}) {
        QProcess client;
        client.setProgram(ViewerProgram());
        client.setArguments({QStringLiteral("--dde"), argument});
        client.setWorkingDirectory(workingFolder.isEmpty() ? picturesDir.path() : workingFolder);
        QSignalSpy finished(&client, &QProcess::finished);
        client.start();
        if (!finished.wait(20000)) {
            client.kill();
            client.waitForFinished();
            return -1;
        }
        // The command is carried out right after the acknowledgement.
        QApplication::processEvents();
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    }
};

TEST_F(OutsideCommandTest, TheStartFileIsIgnoredOnceThenCarriedOut) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->OutsideCommandPath().isEmpty());
    // Carrying a command out re-reads the folder, which now holds a second picture.
    AddPicture(QStringLiteral("b.png"));
    ASSERT_EQ(window->File1().ListCount(), 1);
    // Another letter case names another file, missing here: ignored, and the one exception for
    // the start file is used up.
    EXPECT_EQ(SendFromProgram(picturesDir.filePath(QStringLiteral("A.PNG"))), 0);
    EXPECT_EQ(window->File1().ListCount(), 1);
    EXPECT_TRUE(window->StartFilePath().isEmpty());
    EXPECT_EQ(SendFromProgram(a), 0);
    EXPECT_EQ(window->File1().ListCount(), 2);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
}

// Names with quotes and brackets reach the viewer whole through the real program.
TEST_F(OutsideCommandTest, NamesWithQuotesAndBracketsArriveWhole) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    for (const char* name : {"say \"cheese\".png", "a[b].png", "\"quoted\".png"}) {
        const QString path = AddPicture(QString::fromUtf8(name));
        EXPECT_EQ(SendFromProgram(path), 0) << name;
        EXPECT_EQ(window->Picture()->CurrentFile(), path) << name;
    }
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

// A name that is not valid UTF-8 reaches the viewer with its bytes: the shell's pattern hands
// the program the raw name, relative to a working folder that is itself such a name.
TEST_F(OutsideCommandTest, ANameThatIsNotUtf8ArrivesWithItsBytes) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    const QByteArray folder = PathToLocalName(picturesDir.path()) + "/d\xe9/";
    const orv::testing::RemoveByNameLater cleanup{folder.chopped(1), folder + "caf\xe9.png"};
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_TRUE(QFile::copy(AddPicture(QStringLiteral("a.png")),
                            picturesDir.filePath(QStringLiteral("copy.png"))));
    ASSERT_EQ(
        ::rename(PathToLocalName(picturesDir.filePath(QStringLiteral("copy.png"))).constData(),
                 (folder + "caf\xe9.png").constData()),
        0);
    QProcess client;
    client.setWorkingDirectory(picturesDir.path());
    QSignalSpy finished(&client, &QProcess::finished);
    client.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("cd d?/ && exec \"$0\" --dde caf?.png"),
                  ViewerProgram()});
    ASSERT_TRUE(finished.wait(20000));
    QApplication::processEvents();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(window->Picture()->CurrentFile(), LocalNameToPath(folder + "caf\xe9.png"));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

TEST(ExecuteCommand, ThePathIsInsideTheOnePairOfQuotes) {
    EXPECT_EQ(PathOfExecuteCommand(QStringLiteral("\"/p/a b.png\"")), QStringLiteral("/p/a b.png"));
    EXPECT_EQ(PathOfExecuteCommand(QStringLiteral("\"/p/say \"hi\".png\"")),
              QStringLiteral("/p/say \"hi\".png"));
    EXPECT_EQ(PathOfExecuteCommand(QStringLiteral(" /p/a.png ")), QStringLiteral("/p/a.png"));
    EXPECT_EQ(PathOfExecuteCommand(QStringLiteral("\"")), QStringLiteral("\""));
}

TEST_F(OutsideCommandTest, WithoutAStartFileTheFirstCommandIsCarriedOut) {
    const QString b = AddPicture(QStringLiteral("b.png"));
    auto window = Start(QString());
    ASSERT_TRUE(window);
    // A relative name is taken against the sender's working folder.
    EXPECT_EQ(SendFromProgram(QStringLiteral("b.png")), 0);
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
    EXPECT_EQ(window->CurrentFilePath(), b);
}

TEST_F(OutsideCommandTest, UnsupportedFilesAreReportedMissingOnesIgnored) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString notes = picturesDir.filePath(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    auto window = Start(a);
    ASSERT_TRUE(window);
    dialogs.ClearCalls();
    EXPECT_EQ(SendFromProgram(notes), 0);
    ASSERT_EQ(dialogs.MsgBoxTexts(),
              QStringList{QStringLiteral("File format not supported!\r\n") + notes});
    EXPECT_EQ(dialogs.Calls().at(0).style, kMbExclamation);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);

    dialogs.ClearCalls();
    EXPECT_EQ(SendFromProgram(picturesDir.filePath(QStringLiteral("gone.png"))), 0);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
}

TEST_F(OutsideCommandTest, WithNoViewerRunningTheProgramBecomesTheViewer) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    // A copy of the program in the fixture's program folder (icons beside it), so that its
    // recent list lands there; its libraries stay in the build's folder.
    const QString program = programDir.filePath(QStringLiteral("orvview"));
    ASSERT_TRUE(QFile::copy(ViewerProgram(), program));
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), qEnvironmentVariable("ORV_BIN_DIR"));
    viewer.setProcessEnvironment(environment);
    viewer.setProgram(program);
    viewer.setArguments({QStringLiteral("--dde"), a});
    viewer.start();
    ASSERT_TRUE(viewer.waitForStarted());
    const QString socket = OutsideCommandSocketPath(kProgramTitle, QStringLiteral("System"));
    const bool serving = QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 20000);
    const QString recent = programDir.filePath(QStringLiteral("rf.ini"));
    bool opened = false;
    if (serving) {
        EXPECT_EQ(viewer.state(), QProcess::Running);
        EXPECT_EQ(SendFromProgram(b), 0);
        opened = QTest::qWaitFor(
            [&] {
                QFile file(recent);
                return file.open(QIODevice::ReadOnly) && file.readAll().contains(b.toUtf8());
            },
            20000);
    }
    viewer.kill();
    viewer.waitForFinished();
    EXPECT_TRUE(serving);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace orv::viewer
