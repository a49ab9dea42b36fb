// Starting programs, handing files to the desktop and the trash.

#include "common/Process.h"
#include "common/Shell.h"
#include "common/Trash.h"
#include "common/testing/RecordingDesktop.h"
#include "common/testing/ScriptedDialogService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace orv {
namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RunAndWait, PassesEachArgumentAsItIsAndWaitsForTheExitCode) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("show args"));
    Write(script,
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\nexit 3\n");
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList arguments = {QStringLiteral("|file=/my pics/a.jpg|mode=dialog|"),
                                   QStringLiteral("$(touch injected); \"quoted\" 'x'"), QString()};
    EXPECT_EQ(RunAndWait(script, arguments), 3);
    EXPECT_EQ(QString::fromUtf8(Read(script + QStringLiteral(".out"))),
              arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("injected")));
}

TEST(RunAndWait, AProgramThatCannotStartReturnsAtOnce) {
    QTemporaryDir dir;
    EXPECT_EQ(RunAndWait(dir.filePath(QStringLiteral("tapetra")), {QStringLiteral("x")}),
              kRunNotStarted);
    EXPECT_EQ(RunAndWait(QString(), {}), kRunNotStarted);
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    Write(notExecutable, "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(RunAndWait(notExecutable, {}), kRunNotStarted);
}

TEST(ShellRun, OpensExistingFilesWithTheDesktopForKnownVerbsOnly) {
    RecordingDesktop desktop;
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.png")), "x");
    EXPECT_EQ(ShellRun(QStringLiteral("missing.png"), dir.path(), nullptr, {}, {}),
              kShellFileMissing);
    EXPECT_EQ(ShellRun(QString(), dir.path(), nullptr, {}, {}), kShellFileMissing);
    EXPECT_EQ(ShellRun(QStringLiteral("a.png"), dir.path(), nullptr, {}, QStringLiteral("print")),
              kShellNoAssociation);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(ShellRun(QStringLiteral("a.png"), dir.path(), nullptr, QStringLiteral("/x"),
                       QStringLiteral("Open")),
              kShellDone);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.png"))));
    desktop.openAnswers = false;
    EXPECT_EQ(ShellRun(dir.filePath(QStringLiteral("a.png")), {}, nullptr, {}, {}),
              kShellNoAssociation);
}

TEST(ShowInFileManager, SelectsTheFileOrOpensItsFolderWhenNoFileManagerAnswers) {
    RecordingDesktop desktop;
    const QString path = QStringLiteral("/pics/my photo.jpg");
    EXPECT_TRUE(ShowInFileManager(path));
    ASSERT_EQ(desktop.shownItems.size(), 1);
    EXPECT_EQ(desktop.shownItems[0], QStringList{QStringLiteral("file:///pics/my%20photo.jpg")});
    EXPECT_TRUE(desktop.opened.isEmpty());
    desktop.fileManagerAnswers = false;
    EXPECT_TRUE(ShowInFileManager(path));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QStringLiteral("/pics/")));
}

// A stand-in file manager on a private session bus: records the ShowItems calls it receives.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            const QMutexLocker lock(&mutex);
            calls.append(message.member());
            arguments = message.arguments();
        }
        connection.send(message.createReply());
        return true;
    }

    mutable QMutex mutex;
    QStringList calls;
    QVariantList arguments;
};

TEST(ShowInFileManager, CallsShowItemsOnTheSessionBus) {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted()) << "dbus-daemon is needed (scripts/setup installs it)";
    ASSERT_TRUE(daemon.waitForReadyRead());
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The service answers from its own thread, since the caller blocks until the reply.
    QThread serviceThread;
    serviceThread.start();
    FakeFileManager service;
    service.moveToThread(&serviceThread);
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-fm"));
    ASSERT_TRUE(connection.isConnected());
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                                 &service));

    EXPECT_TRUE(ShowInFileManager(QStringLiteral("/pics/a b.jpg")));
    {
        const QMutexLocker lock(&service.mutex);
        EXPECT_EQ(service.calls, QStringList{QStringLiteral("ShowItems")});
        ASSERT_EQ(service.arguments.size(), 2);
        EXPECT_EQ(service.arguments[0].toStringList(),
                  QStringList{QStringLiteral("file:///pics/a%20b.jpg")});
    }
    connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    serviceThread.quit();
    serviceThread.wait();
    service.moveToThread(QThread::currentThread());
    daemon.kill();
    daemon.waitForFinished();
}

class TrashTest : public ::testing::Test {
protected:
    QString TrashFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash/");
    }
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/pics-XXXXXX")};
    ScriptedDialogService dialogs;
};

TEST_F(TrashTest, ATrashedFileCanBeFoundAndRestoredFromTheFreedesktopLayout) {
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    Write(path, "picture");
    EXPECT_EQ(RecycleFile(path, false, false), kRecycleOk);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(Read(TrashFolder() + QStringLiteral("files/pic.png")), QByteArray("picture"));
    const QByteArray info = Read(TrashFolder() + QStringLiteral("info/pic.png.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.constData();
    EXPECT_TRUE(info.contains("\nPath=" + QFile::encodeName(path) + "\n")) << info.constData();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.constData();
    EXPECT_EQ(RecycleFile(path, false, false), kRecycleNotFound);
}

TEST_F(TrashTest, TheConfirmationQuestionCanKeepTheFile) {
    const QString path = dir.filePath(QStringLiteral("keep.png"));
    Write(path, "picture");
    dialogs.QueueMsgBoxAnswer(kIdNo);
    EXPECT_EQ(RecycleFile(path, true, false), kRecycleDeclined);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(dialogs.Calls()[0].text.contains(QStringLiteral("\"keep.png\"")));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbYesNo | kMbQuestion);
    dialogs.QueueMsgBoxAnswer(kIdYes);
    EXPECT_EQ(RecycleFile(path, true, true), kRecycleOk);
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace orv
