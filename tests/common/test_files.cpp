// File-system helpers on real files in a private temporary folder.

#include "common/Files.h"
#include "common/Paths.h"
#include "common/testing/ScriptedDialogService.h"
#include "tests/support/ByteNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// Each test works in its own temporary folder, and SetUp fails the test when that folder could not
// be made. Write asserts that the whole content was written.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString PathOf(const QString& name) const { return m_dir.path() + u'/' + name; }

    void Write(const QString& name, const QByteArray& content) const {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray Read(const QString& name) const {
        QFile file(PathOf(name));
        // A file that cannot be opened reads as "<missing>", so a missing file never compares
        // equal to an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

// FileExistsCheck is true for any entry that is not a folder: hidden files, files without
// permissions and named pipes. It is false for folders, missing names and an empty path.
// FolderExistsCheck also accepts a trailing slash.
TEST_F(FilesTest, ExistenceChecks) {
    Write(QStringLiteral(".hidden"), "x");
    Write(QStringLiteral("locked"), "x");
    // All permissions are removed, so existence must not depend on being able to open the file.
    QFile::setPermissions(PathOf(QStringLiteral("locked")), QFileDevice::Permissions());
    // A named pipe, which is not a regular file but must still count as existing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf(QStringLiteral("pipe"))).constData(), 0600), 0);
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));

    EXPECT_TRUE(FileExistsCheck(PathOf(QStringLiteral(".hidden"))));
    EXPECT_TRUE(FileExistsCheck(PathOf(QStringLiteral("locked"))));
    EXPECT_TRUE(FileExistsCheck(PathOf(QStringLiteral("pipe")))); // a "system" file
    EXPECT_FALSE(FileExistsCheck(PathOf(QStringLiteral("sub"))));
    EXPECT_FALSE(FileExistsCheck(PathOf(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExistsCheck(QString()));
    // A NUL character must not cut the path to an existing one.
    EXPECT_FALSE(FileExistsCheck(PathOf(QStringLiteral(".hidden")) + QChar(u'\0') + u'x'));
    EXPECT_FALSE(FolderExistsCheck(PathOf(QStringLiteral("sub")) + QChar(u'\0') + u'x'));

    EXPECT_TRUE(FolderExistsCheck(PathOf(QStringLiteral("sub"))));
    EXPECT_TRUE(FolderExistsCheck(PathOf(QStringLiteral("sub/"))));
    EXPECT_FALSE(FolderExistsCheck(PathOf(QStringLiteral(".hidden"))));
    EXPECT_FALSE(FolderExistsCheck(PathOf(QStringLiteral("missing"))));
    EXPECT_FALSE(FolderExistsCheck(QString()));
}

// An empty source must still produce a target and be removed, the same as one with content.
TEST_F(FilesTest, MoveFileFastOfAnEmptyFileLeavesAnEmptyTargetAndNoSource) {
    Write(QStringLiteral("empty"), QByteArray());
    EXPECT_TRUE(MoveFileFast(PathOf(QStringLiteral("empty")), PathOf(QStringLiteral("target"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("empty"))));
    EXPECT_EQ(Read(QStringLiteral("target")), QByteArray());
}

// After a move the source is gone, and moving from a name that no longer exists fails. An existing
// target is never overwritten, whether the source is empty or not, and the source stays where it
// was.
TEST_F(FilesTest, MoveFileFastMovesContentAndNeverReplacesATarget) {
    Write(QStringLiteral("data"), "content");
    EXPECT_TRUE(MoveFileFast(PathOf(QStringLiteral("data")), PathOf(QStringLiteral("moved"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("data"))));
    EXPECT_EQ(Read(QStringLiteral("moved")), QByteArray("content"));

    EXPECT_FALSE(MoveFileFast(PathOf(QStringLiteral("data")), PathOf(QStringLiteral("x"))));

    for (const QByteArray& source : {QByteArray(), QByteArray("new")}) {
        SCOPED_TRACE(source.isEmpty() ? "empty source" : "non-empty source");
        Write(QStringLiteral("src"), source);
        Write(QStringLiteral("keep"), "old");
        EXPECT_FALSE(MoveFileFast(PathOf(QStringLiteral("src")), PathOf(QStringLiteral("keep"))));
        EXPECT_EQ(Read(QStringLiteral("keep")), QByteArray("old"));
        EXPECT_EQ(Read(QStringLiteral("src")), source);
    }
    // Moving an empty file onto itself must not lose it.
    Write(QStringLiteral("self"), QByteArray());
    EXPECT_FALSE(MoveFileFast(PathOf(QStringLiteral("self")), PathOf(QStringLiteral("self"))));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("self"))));
}

// Folders are compared with letter case, so Sub and sub count as different. Different folders give
// true without moving anything. A rename within one folder onto an existing name fails and leaves
// that file's content as it was.
TEST_F(FilesTest, RenameInSameFolderOnlyActsWithinOneFolder) {
    QDir(m_dir.path()).mkdir(QStringLiteral("Sub"));
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
    Write(QStringLiteral("Sub/a.tmp"), "a");

    // Different folders (also when they differ only in letter case): true, nothing moves.
    EXPECT_TRUE(RenameInSameFolder(PathOf(QStringLiteral("Sub/a.tmp")),
                                   PathOf(QStringLiteral("sub/a.jpg"))));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("Sub/a.tmp"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("sub/a.jpg"))));

    EXPECT_TRUE(RenameInSameFolder(PathOf(QStringLiteral("Sub/a.tmp")),
                                   PathOf(QStringLiteral("Sub/a.jpg"))));
    EXPECT_EQ(Read(QStringLiteral("Sub/a.jpg")), QByteArray("a"));

    Write(QStringLiteral("Sub/b.tmp"), "b");
    EXPECT_FALSE(RenameInSameFolder(PathOf(QStringLiteral("Sub/b.tmp")),
                                    PathOf(QStringLiteral("Sub/a.jpg"))));
    EXPECT_EQ(Read(QStringLiteral("Sub/a.jpg")), QByteArray("a"));
}

TEST_F(FilesTest, ListFolderEntriesListsVisibleRegularFilesByPattern) {
    for (const char* name : {"a.JPG", "b.jpg", ".hidden.jpg", "c.png", "noext", "b.jpgx"}) {
        Write(QString::fromUtf8(name), "x");
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("d.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf(QStringLiteral("e.jpg"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("b.jpg")), PathOf(QStringLiteral("f.jpg"))));

    // The listing order is not relied on, so results are sorted before comparing.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    const QStringList all{QStringLiteral("a.JPG"),  QStringLiteral("b.jpg"),
                          QStringLiteral("b.jpgx"), QStringLiteral("c.png"),
                          QStringLiteral("f.jpg"),  QStringLiteral("noext")};
    EXPECT_EQ(
        sorted(ListFolderEntries(m_dir.path(), QStringLiteral("*.jpg"))),
        (QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), QStringLiteral("f.jpg")}));
    EXPECT_EQ(sorted(ListFolderEntries(m_dir.path() + u'/', QString())), all);
    EXPECT_EQ(sorted(ListFolderEntries(m_dir.path(), QStringLiteral("*.*"))), all);
    EXPECT_EQ(ListFolderEntries(m_dir.path(), QStringLiteral("?.PNG")),
              QStringList{QStringLiteral("c.png")});
    EXPECT_TRUE(ListFolderEntries(PathOf(QStringLiteral("missing")), QString()).isEmpty());
}

// Names whose bytes are not valid UTF-8: LocalNameToPath gives a path that maps back to the same
// bytes, and every helper must reach the file through it. Files are created and checked by their
// raw bytes. The cleanup object holds the byte names of every entry the test may create.
TEST_F(FilesTest, NamesThatAreNotUtf8AreFoundAndHandledByTheirBytes) {
    using testing::ExistsByName;
    const QByteArray folder = PathToLocalName(m_dir.path()) + '/';
    const testing::RemoveByNameLater cleanup{folder + "caf\xe9.jpg", folder + "\xff.jpg",
                                             folder + "d\xe9", folder + "d\xe9/sub"};
    ASSERT_TRUE(testing::WriteByName(folder + "caf\xe9.jpg", "data"));
    const QString name = LocalNameToPath("caf\xe9.jpg");
    const QString path = PathOf(name);
    EXPECT_EQ(ListFolderEntries(m_dir.path(), QStringLiteral("*.jpg")), QStringList{name});
    EXPECT_TRUE(FileExistsCheck(path));
    EXPECT_TRUE(RegularFileCheck(path));
    EXPECT_FALSE(ReadOnlyCheck(path));
    EXPECT_EQ(FileSizeOf(path), 4);
    // The name the toolkit would make of the bytes names no file.
    EXPECT_FALSE(FileExistsCheck(PathOf(QFile::decodeName("caf\xe9.jpg"))));

    const QString moved = PathOf(LocalNameToPath("\xff.jpg"));
    EXPECT_TRUE(MoveFileFast(path, moved));
    EXPECT_FALSE(ExistsByName(folder + "caf\xe9.jpg"));
    EXPECT_EQ(testing::ReadByName(folder + "\xff.jpg"), QByteArray("data"));
    EXPECT_TRUE(RenameInSameFolder(moved, path));
    // SameFileCheck treats a path with an extra "/./" as the same file.
    EXPECT_TRUE(SameFileCheck(path, m_dir.path() + QStringLiteral("/./") + name));
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(ExistsByName(folder + "caf\xe9.jpg"));

    EXPECT_TRUE(MakeFolders(PathOf(LocalNameToPath("d\xe9/sub"))));
    EXPECT_TRUE(FolderExistsCheck(PathOf(LocalNameToPath("d\xe9/sub"))));
    // The raw bytes are passed to stat, which confirms that the nested folder was created under
    // exactly those bytes.
    struct stat info {};
    EXPECT_EQ(::stat((folder + "d\xe9/sub").constData(), &info), 0);
}

// Matching ignores letter case, and a star may match nothing, so "*.*" matches names without a
// dot. Brackets are literal characters, and the pattern must cover the whole name. The last case
// is a long name against many stars that must still give false.
TEST(Wildcard, MatchTable) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"a.dll", "*.dll", true},
        {"a.DLL", "*.dll", true},
        {"a.dll.bak", "*.dll", false},
        {"noext", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "a**c", true},
        {"x[1].jpg", "x[1].*", true},
        {"ab", "*b*b", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.match);
    }
}

// A nonzero unique value only forms the name and creates no file. The name is the first three
// characters of the prefix, the value in uppercase hexadecimal and .TMP: 0x1A2B gives pre1A2B.TMP,
// and 31999 (0x7CFF) with "Orv View" gives Orv7CFF.TMP. An empty folder means QDir::tempPath.
TEST_F(FilesTest, TempFileNameWithUniqueOnlyFormsTheName) {
    QString path;
    ASSERT_TRUE(TempFileName(m_dir.path(), QStringLiteral("prefix"), 0x1A2B, path));
    EXPECT_EQ(path, PathOf(QStringLiteral("pre1A2B.TMP")));
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(TempFileName(QString(), QStringLiteral("Orv View"), 31999, path));
    EXPECT_EQ(path, QDir::tempPath() + QStringLiteral("/Orv7CFF.TMP"));
}

// A unique value of zero creates a new empty file on each call, under a different name each time.
// The folder is accepted with or without its trailing slash, and a missing folder makes the call
// fail.
TEST_F(FilesTest, TempFileNameWithoutUniqueCreatesANewFile) {
    QString first;
    QString second;
    ASSERT_TRUE(TempFileName(m_dir.path() + u'/', QStringLiteral("t"), 0, first));
    ASSERT_TRUE(TempFileName(m_dir.path(), QStringLiteral("t"), 0, second));
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        EXPECT_EQ(FolderOfPath(path), m_dir.path() + u'/');
        EXPECT_TRUE(path.endsWith(QStringLiteral(".TMP")));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }
    QString none;
    EXPECT_FALSE(TempFileName(PathOf(QStringLiteral("missing")), QStringLiteral("t"), 0, none));
}

// The scripted service is installed so that any message box would be recorded instead of shown.
// Free space must be a whole number close to what QStorageInfo reports for the same root. A
// missing path or an empty one gives 0.
TEST_F(FilesTest, DiskFreeBytesOfARealMount) {
    ScriptedDialogService dialogs;
    for (const QString& path : {m_dir.path(), QStringLiteral("/")}) {
        SCOPED_TRACE(path.toStdString());
        const QString root = DriveRootOfPath(path);
        const double free = DiskFreeBytes(root);
        const double expected = static_cast<double>(QStorageInfo(root).bytesAvailable());
        // Other processes write to the same disk meanwhile; the figures agree closely.
        EXPECT_NEAR(free, expected, 256.0 * 1024 * 1024);
        EXPECT_EQ(free, std::floor(free));
    }
    EXPECT_EQ(DiskFreeBytes(PathOf(QStringLiteral("missing/"))), 0.0);
    EXPECT_EQ(DiskFreeBytes(QString()), 0.0);
    EXPECT_TRUE(dialogs.Calls().isEmpty()); // a missing path is no unexpected error
}

// Every kind of name a reader may meet: only a regular file within the cap is read, and none of
// the others makes it wait (a pipe without a writer) or read without end (a device).
TEST_F(FilesTest, ReadRegularTextFileReadsOnlyRegularFilesWithinTheCap) {
    Write(QStringLiteral("small.ini"), "[General]\n");
    Write(QStringLiteral("empty.ini"), "");
    // One byte more than the cap of 100 passed below, so this file is refused as too large.
    Write(QStringLiteral("big.ini"), QByteArray(101, 'x'));
    const QByteArray pipe = QFile::encodeName(PathOf(QStringLiteral("pipe.ini")));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    // A link to a device, so the check must follow links and still refuse what they point to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), PathOf(QStringLiteral("zero.ini"))));
    // Two links pointing at each other, which must be reported as a loop rather than as a missing
    // file.
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("loop2")), PathOf(QStringLiteral("loop1"))));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("loop1")), PathOf(QStringLiteral("loop2"))));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    const struct {
        const char* name;
        bool read;
        FileProblem problem;
        QByteArray content;
    } cases[] = {
        {"small.ini", true, FileProblem::None, "[General]\n"},
        {"empty.ini", true, FileProblem::None, ""},
        {"big.ini", false, FileProblem::TooLarge, ""},
        {"missing.ini", false, FileProblem::Missing, ""},
        {"small.ini/below", false, FileProblem::Missing, ""},
        {"pipe.ini", false, FileProblem::NotRegular, ""},
        {"zero.ini", false, FileProblem::NotRegular, ""},
        {"loop1", false, FileProblem::LinkLoop, ""},
        {"folder.ini", false, FileProblem::NotRegular, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Content and problem are pre-filled with values no case expects. This proves that every
        // outcome overwrites both: the content becomes empty on failure and the problem becomes
        // None on success.
        QByteArray content = "stale";
        FileProblem problem = FileProblem::Unreadable;
        EXPECT_EQ(ReadRegularTextFile(PathOf(QString::fromUtf8(test.name)), 100, content, &problem),
                  test.read);
        EXPECT_EQ(problem, test.problem);
        EXPECT_EQ(content, test.content);
    }
    EXPECT_STREQ(FileProblemText(FileProblem::Missing), "File does not exist");
    EXPECT_STREQ(FileProblemText(FileProblem::NotRegular), "Not a regular file");
    EXPECT_STREQ(FileProblemText(FileProblem::Empty), "The file is empty");
}

} // namespace
} // namespace orv
