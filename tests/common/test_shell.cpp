// Starting programs, handing files to the desktop and the trash.

#include "common/Paths.h"
#include "common/Process.h"
#include "common/Shell.h"
#include "common/Trash.h"
#include "common/testing/RecordingDesktop.h"
#include "common/testing/ScriptedDialogService.h"
#include "tests/support/ByteNames.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// ASSERT_TRUE in a void helper only returns from this helper on failure, so the calling test goes
// on; the file is flushed and closed when QFile leaves scope.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty file both give an empty array, so checks that need absence use
// QFileInfo::exists instead.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The script's name holds a space and the arguments hold shell syntax, quotes and an empty string.
// The script prints each argument on its own line into "<script>.out" and exits 3, so the test
// sees the exit code and whether every argument arrived unchanged, with no shell reading it.
TEST(RunAndWait, PassesEachArgumentAsItIsAndWaitsForTheExitCode) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("show args"));
    Write(script,
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\nexit 3\n");
    // Owner read, write and execute; without the execute bit the start fails, as the next test
    // shows.
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Were these passed through a shell, $(touch injected) would create a file named injected in
    // the working folder.
    const QStringList arguments = {QStringLiteral("|file=/my pics/a.jpg|mode=dialog|"),
                                   QStringLiteral("$(touch injected); \"quoted\" 'x'"), QString()};
    EXPECT_EQ(RunAndWait(script, arguments), 3);
    // printf adds a newline after each argument, hence the join plus a final newline; the empty
    // QString must come out as an empty line, so it may not be dropped.
    EXPECT_EQ(QString::fromUtf8(Read(script + QStringLiteral(".out"))),
              arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Both the temporary folder and the current folder are checked, since either could be the
    // script's working folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("injected")));
}

// Three ways of not starting: a path that does not exist, an empty program name and a file without
// the execute bit. Each gives kRunNotStarted rather than an exit code.
TEST(RunAndWait, AProgramThatCannotStartReturnsAtOnce) {
    QTemporaryDir dir;
    EXPECT_EQ(RunAndWait(dir.filePath(QStringLiteral("tapetra")), {QStringLiteral("x")}),
              kRunNotStarted);
    EXPECT_EQ(RunAndWait(QString(), {}), kRunNotStarted);
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    // QFile creates the file without the execute bit, so it can be read but not run.
    Write(notExecutable, "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(RunAndWait(notExecutable, {}), kRunNotStarted);
}

// A relative name is looked up in the given folder. A missing file or an empty name gives
// kShellFileMissing. A verb other than open gives kShellNoAssociation before the desktop is asked.
// "Open" in mixed case with a parameter opens the absolute file URL.
TEST(ShellRun, OpensExistingFilesWithTheDesktopForKnownVerbsOnly) {
    RecordingDesktop desktop;
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.png")), "x");
    EXPECT_EQ(ShellRun(QStringLiteral("missing.png"), dir.path(), nullptr, {}, {}),
              kShellFileMissing);
    EXPECT_EQ(ShellRun(QString(), dir.path(), nullptr, {}, {}), kShellFileMissing);
    EXPECT_EQ(ShellRun(QStringLiteral("a.png"), dir.path(), nullptr, {}, QStringLiteral("print")),
              kShellNoAssociation);
    // The refused verb and the missing files reached the desktop not at all.
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(ShellRun(QStringLiteral("a.png"), dir.path(), nullptr, QStringLiteral("/x"),
                       QStringLiteral("Open")),
              kShellDone);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.png"))));
    // With the desktop refusing the open, an absolute path with no folder and no verb reports
    // kShellNoAssociation instead of kShellDone.
    desktop.openAnswers = false;
    EXPECT_EQ(ShellRun(dir.filePath(QStringLiteral("a.png")), {}, nullptr, {}, {}),
              kShellNoAssociation);
}

// When a file manager answers, the file goes to it as one percent-encoded file URL (the space as
// %20) and nothing is opened. When none answers, the containing folder is opened instead, and the
// result is still true.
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
    // The folder URL keeps its trailing slash.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QStringLiteral("/pics/")));
}

// A stand-in file manager on a private session bus: records the ShowItems calls it receives.
class FakeFileManager : public QDBusVirtualObject {
public:
    // The test needs no introspection data, so an empty answer is given.
    QString introspect(const QString&) const override { return {}; }
    // The member name and arguments are stored under the mutex, because the test thread reads
    // them. The lock is released before the reply is sent. The empty reply lets the blocking
    // caller return, and true marks the message handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            const QMutexLocker lock(&mutex);
            calls.append(message.member());
            arguments = message.arguments();
        }
        connection.send(message.createReply());
        return true;
    }

    // Guards calls and arguments between the service thread and the test thread.
    mutable QMutex mutex;
    QStringList calls;
    // Only the latest message's arguments are kept.
    QVariantList arguments;
};

// A private dbus-daemon is started and DBUS_SESSION_BUS_ADDRESS is pointed at it, so the call
// reaches the fake service on that bus.
TEST(ShowInFileManager, CallsShowItemsOnTheSessionBus) {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted()) << "dbus-daemon is needed (scripts/setup installs it)";
    // With --print-address the daemon writes its address as one line once it listens. Waiting for
    // that line keeps the test from connecting before the bus exists.
    ASSERT_TRUE(daemon.waitForReadyRead());
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The service answers from its own thread, since the caller blocks until the reply.
    QThread serviceThread;
    serviceThread.start();
    FakeFileManager service;
    service.moveToThread(&serviceThread);
    // A named connection, so it can be closed by that name at the end.
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-fm"));
    ASSERT_TRUE(connection.isConnected());
    // The well-known name and object path of the freedesktop FileManager1 interface.
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                                 &service));

    EXPECT_TRUE(ShowInFileManager(QStringLiteral("/pics/a b.jpg")));
    {
        const QMutexLocker lock(&service.mutex);
        EXPECT_EQ(service.calls, QStringList{QStringLiteral("ShowItems")});
        // ShowItems carries two arguments, the URI list and a startup id; only the URI list is
        // checked.
        ASSERT_EQ(service.arguments.size(), 2);
        EXPECT_EQ(service.arguments[0].toStringList(),
                  QStringList{QStringLiteral("file:///pics/a%20b.jpg")});
    }
    // Teardown order: first unregister and disconnect, so no message reaches the service. Then
    // stop its thread and move the object back to this thread before it is destroyed. Last, stop
    // the daemon.
    connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    serviceThread.quit();
    serviceThread.wait();
    service.moveToThread(QThread::currentThread());
    daemon.kill();
    daemon.waitForFinished();
}

// Each test gets a temporary folder under the home folder. It also gets a dialog service that
// records message boxes and answers them from a queue.
class TrashTest : public ::testing::Test {
protected:
    // The freedesktop home trash: <data home>/Trash/, holding files/ and info/.
    QString TrashFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash/");
    }
    // QTemporaryDir replaces XXXXXX with random characters, so parallel runs get separate folders.
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/pics-XXXXXX")};
    ScriptedDialogService dialogs;
};

// With no confirmation asked, no dialog appears. The content moves to files/<name>. A record goes
// to info/<name>.trashinfo with the header, the absolute Path and a DeletionDate. Trashing the
// now-missing path gives kRecycleNotFound.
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

// With confirmation on, the No answer keeps the file and gives kRecycleDeclined. The single
// question quotes the file name and uses the Yes/No question style. A queued Yes then lets the
// file go to the trash.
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

// XDG_DATA_HOME set for one test and put back afterwards.
class DataHomeScope {
public:
    explicit DataHomeScope(const QString& folder) : m_saved(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHomeScope() { qputenv("XDG_DATA_HOME", m_saved); }
    // Copying is deleted so the variable is put back exactly once.
    DataHomeScope(const DataHomeScope&) = delete;
    DataHomeScope& operator=(const DataHomeScope&) = delete;

private:
    QByteArray m_saved;
};

// The data home lies three levels below folders that do not exist yet. The test expects the whole
// chain to be made, Trash to get mode 0700, and no files/ or info/ folder to appear in the current
// folder.
TEST_F(TrashTest, ANewAccountGetsItsTrashMadeWhereTheDataHomeSays) {
    // The data folder does not exist yet, as on an account that has never trashed a file.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("not/yet/data"));
    const DataHomeScope scope(data);
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    Write(path, "picture");
    EXPECT_EQ(RecycleFile(path, false, false), kRecycleOk);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Read(data + QStringLiteral("/Trash/files/pic.png")), QByteArray("picture"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Trash/info/pic.png.trashinfo")));
    struct stat trash {};
    ASSERT_EQ(::stat(QFile::encodeName(data + QStringLiteral("/Trash")).constData(), &trash), 0);
    // Only the permission bits are compared; 0700 is owner-only access.
    EXPECT_EQ(trash.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("files"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("info"))));
}

// The same name is trashed twice. The second copy gets " (2)" before the extension. In the
// record's Path, the name's UTF-8 bytes, the space and the '#' are percent-encoded, while '.' and
// plain letters stay.
TEST_F(TrashTest, NamesArePercentEncodedInTheRecordAndEqualNamesGetTheirOwnSlot) {
    QTemporaryDir home;
    const DataHomeScope scope(home.path());
    const QString name = QStringLiteral("日本の写真 #1.png");
    const QString trash = home.path() + QStringLiteral("/Trash/");
    for (const char* content : {"first", "second"}) {
        const QString path = dir.filePath(name);
        Write(path, content);
        ASSERT_EQ(RecycleFile(path, false, false), kRecycleOk);
    }
    EXPECT_EQ(Read(trash + QStringLiteral("files/") + name), QByteArray("first"));
    EXPECT_EQ(Read(trash + QStringLiteral("files/日本の写真 #1 (2).png")), QByteArray("second"));
    const QByteArray info =
        Read(trash + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    const QByteArray encoded =
        QFile::encodeName(dir.path()) + "/%E6%97%A5%E6%9C%AC%E3%81%AE%E5%86%99%E7%9C%9F%20%231.png";
    EXPECT_TRUE(info.contains("\nPath=" + encoded + "\n")) << info.constData();
}

// The file is made and checked by byte names. Its name holds the single byte 0xE9, which the trash
// entries keep as raw bytes and the record writes as %E9.
TEST_F(TrashTest, ANameThatIsNotUtf8IsTrashedUnderItsBytes) {
    QTemporaryDir home;
    const DataHomeScope scope(home.path());
    const QByteArray folder = PathToLocalName(dir.path());
    const QByteArray trash = PathToLocalName(home.path()) + "/Trash/";
    const testing::RemoveByNameLater cleanup{folder + "/caf\xe9.png", trash + "files/caf\xe9.png",
                                             trash + "info/caf\xe9.png.trashinfo"};
    ASSERT_TRUE(testing::WriteByName(folder + "/caf\xe9.png", "picture"));
    EXPECT_EQ(RecycleFile(dir.filePath(LocalNameToPath("caf\xe9.png")), false, false), kRecycleOk);
    EXPECT_FALSE(testing::ExistsByName(folder + "/caf\xe9.png"));
    EXPECT_EQ(testing::ReadByName(trash + "files/caf\xe9.png"), QByteArray("picture"));
    const QByteArray info = testing::ReadByName(trash + "info/caf\xe9.png.trashinfo");
    EXPECT_TRUE(info.contains("\nPath=" + folder + "/caf%E9.png\n")) << info.constData();
}

// XDG_DATA_HOME points below a regular file, so no trash folder can be made. RecycleFile gives
// kRecycleFailed, fills reason, and leaves the file and its content in place.
TEST_F(TrashTest, ATrashThatCannotBeMadeIsReportedAndTheFileKept) {
    QTemporaryDir home;
    const QString blocker = home.filePath(QStringLiteral("file"));
    Write(blocker, "not a folder");
    const DataHomeScope scope(blocker + QStringLiteral("/data"));
    const QString path = dir.filePath(QStringLiteral("stay.png"));
    Write(path, "picture");
    QString reason;
    EXPECT_EQ(RecycleFile(path, false, false, &reason), kRecycleFailed);
    EXPECT_TRUE(reason.contains(QStringLiteral("cannot be made"))) << qPrintable(reason);
    EXPECT_EQ(Read(path), QByteArray("picture"));
}

// Each case uses a fresh top folder. The result is .Trash/<uid>/ only when .Trash is a real folder
// with the sticky bit; otherwise it is .Trash-<uid>/. In every case files/ and info/ must exist
// afterwards.
TEST(TopFolderTrash, TheSharedTrashCountsOnlyWithTheStickyBitAndNoLink) {
    const QString uid = QString::number(::getuid());
    struct Case {
        const char* what;
        int sharedMode; // 0: no .Trash; -1: .Trash is a link to a sticky folder
        const char* expected;
    };
    const Case cases[] = {
        {"no shared trash", 0, ".Trash-UID/"},
        {"sticky shared trash", 01777, ".Trash/UID/"},
        {"shared trash without the sticky bit", 0777, ".Trash-UID/"},
        {"shared trash that is a link", -1, ".Trash-UID/"},
    };
    for (const Case& c : cases) {
        QTemporaryDir top;
        if (c.sharedMode > 0) {
            // mkdir then chmod, because the umask trims mkdir's mode, while chmod sets the exact
            // bits including sticky.
            ASSERT_EQ(::mkdir(QFile::encodeName(top.filePath(QStringLiteral(".Trash"))).constData(),
                              0700),
                      0);
            ::chmod(QFile::encodeName(top.filePath(QStringLiteral(".Trash"))).constData(),
                    static_cast<mode_t>(c.sharedMode));
        } else if (c.sharedMode < 0) {
            // The link's target is sticky, so being a link is the only reason to refuse it.
            QDir(top.path()).mkdir(QStringLiteral("elsewhere"));
            ::chmod(QFile::encodeName(top.filePath(QStringLiteral("elsewhere"))).constData(),
                    01777);
            QFile::link(top.filePath(QStringLiteral("elsewhere")),
                        top.filePath(QStringLiteral(".Trash")));
        }
        // Example: uid 1000 with ".Trash/UID/" gives "<top>/.Trash/1000/".
        const QString expected =
            top.path() + u'/' + QString::fromLatin1(c.expected).replace(QStringLiteral("UID"), uid);
        EXPECT_EQ(TopFolderTrash(top.path()), expected) << c.what;
        EXPECT_TRUE(QFileInfo(expected + QStringLiteral("files")).isDir()) << c.what;
        EXPECT_TRUE(QFileInfo(expected + QStringLiteral("info")).isDir()) << c.what;
    }
    // A ".Trash-UID" that is not a folder of the user's own is refused.
    QTemporaryDir top;
    // A regular file named .Trash-<uid> makes TopFolderTrash give an empty string.
    Write(top.filePath(QStringLiteral(".Trash-") + uid), "a file");
    EXPECT_EQ(TopFolderTrash(top.path()), QString());
}

TEST_F(TrashTest, AFileOnAnotherMountGoesToThatMountsTrash) {
    // /dev/shm is a memory file system of its own on Linux machines; without one apart from
    // the home trash there is no other mount to try.
    struct stat shm {};
    struct stat data {};
    // The test is skipped when /dev/shm is missing or read-only, or when it shares a device number
    // with the home folder.
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(QFile::encodeName(QDir::homePath()).constData(), &data) != 0 ||
        shm.st_dev == data.st_dev) {
        GTEST_SKIP() << "no writable mount apart from the home folder";
    }
    const QString own = QStringLiteral("/dev/shm/.Trash-") + QString::number(::getuid());
    // Remembers whether this trash existed, so the test removes only what it made.
    const bool hadTrash = QFileInfo::exists(own);
    QTemporaryDir folder(QStringLiteral("/dev/shm/orv-trash-XXXXXX"));
    // A name of this run's own, so that an earlier run's leftovers cannot take its slot.
    const QString name = QFileInfo(folder.path()).fileName() + QStringLiteral(".png");
    const QString path = folder.filePath(name);
    Write(path, "picture");
    ASSERT_EQ(RecycleFile(path, false, false), kRecycleOk);
    // Example: /dev/shm/orv-trash-ab12/orv-trash-ab12.png is recorded as
    // Path=orv-trash-ab12/orv-trash-ab12.png.
    const QString trash = TopFolderTrash(QStringLiteral("/dev/shm"));
    const QString slot = trash + QStringLiteral("files/") + name;
    EXPECT_EQ(Read(slot), QByteArray("picture"));
    const QString infoPath = trash + QStringLiteral("info/") + name + QStringLiteral(".trashinfo");
    const QByteArray info = Read(infoPath);
    // The record is relative to the mount's top.
    EXPECT_TRUE(info.contains(
        "\nPath=" + QFile::encodeName(QDir(QStringLiteral("/dev/shm")).relativeFilePath(path)) +
        "\n"))
        << info.constData();
    // Only this run's entries are removed, and the trash folder only if this run made it.
    QFile::remove(slot);
    QFile::remove(infoPath);
    if (!hadTrash) {
        QDir(own).removeRecursively();
    }
}

} // namespace
} // namespace orv
