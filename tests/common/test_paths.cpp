// Path and name parsing, and the mount-point lookup on the real file systems of this machine.

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

// One path with the folder and file name that FolderOfPath and FileNameOfPath should return for
// it.
struct PathCase {
    const char* input;
    const char* folder;
    const char* fileName;
};

// Only '/' separates names. With no '/', or with the '/' at the end, FileNameOfPath returns the
// whole input. Without a '/', FolderOfPath does too, as "b.jpg" and the backslash path show.
TEST(Paths, FolderAndFileNameOfPath) {
    const PathCase cases[] = {
        {"/a/b.jpg", "/a/", "b.jpg"},
        {"b.jpg", "b.jpg", "b.jpg"},
        {"/a/", "/a/", "/a/"},
        {"/", "/", "/"},
        {"", "", ""},
        {"/x\\y/b.jpg", "/x\\y/", "b.jpg"}, // a backslash is part of a name
        {"C:\\a\\b.jpg", "C:\\a\\b.jpg", "C:\\a\\b.jpg"},
        {"rel/dir/c", "rel/dir/", "c"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FolderOfPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.folder));
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.fileName));
    }
}

// The name before the last dot is returned. A name with no dot, or whose only dot comes first
// (".hidden"), gives empty text.
TEST(Paths, NameWithoutExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"photo", ""}, {"a.b.jpg", "a.b"}, {"a.", "a"}, {".hidden", ""}, {"", ""}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NameWithoutExtension(QString::fromUtf8(name)), QString::fromUtf8(expected));
    }
}

// Only a dot in the final name counts. Input with no '/' and no dot is taken as a bare extension.
// The includeDot flag puts the dot in front, so empty input gives ".".
TEST(Paths, ExtensionOfPath) {
    struct Case {
        const char* path;
        bool includeDot;
        const char* expected;
    };
    const Case cases[] = {
        {"/x.y/file", true, ""},                             // the dot belongs to a folder
        {"/x.y/file", false, ""},     {"jpg", true, ".jpg"}, // a bare extension comes back as given
        {"jpg", false, "jpg"},        {"/a.JPG", false, "JPG"}, {"/a.JPG", true, ".JPG"},
        {"/p/a.b.png", true, ".png"}, {"/p/name.", true, "."},  {"/p/noext", false, ""},
        {"a.b\\c", false, "b\\c"},    {"", true, "."},
    };
    for (const Case& c : cases) {
        // The trace label carries the flag, since the same path appears twice with different
        // expectations.
        SCOPED_TRACE(std::string(c.path) + (c.includeDot ? " with dot" : ""));
        EXPECT_EQ(ExtensionOfPath(QString::fromUtf8(c.path), c.includeDot),
                  QString::fromUtf8(c.expected));
    }
}

// Valid UTF-8 is decoded. Every byte outside a valid sequence becomes the unit 0xEF00 plus that
// byte (0xE9 gives 0xEFE9), and PathToLocalName reverses this exactly. Overlong, surrogate,
// out-of-range and cut sequences count as invalid byte by byte.
TEST(Paths, LocalNamesKeepEveryByteAndValidUtf8StaysText) {
    // text builds a QString directly from UTF-16 units, so the escape units can be written without
    // going through any decoder.
    const auto text = [](std::initializer_list<char16_t> units) {
        return QString(reinterpret_cast<const QChar*>(units.begin()),
                       static_cast<qsizetype>(units.size()));
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString path;
    };
    const Case cases[] = {
        {"plain", "a b.png", QStringLiteral("a b.png")},
        {"valid two-byte", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"valid four-byte", "\xf0\x9f\x98\x80", QString::fromUtf8("\xf0\x9f\x98\x80")},
        {"Latin-1 byte", "caf\xe9.png", text({u'c', u'a', u'f', 0xEFE9, u'.', u'p', u'n', u'g'})},
        {"lone bytes", "\xff\x80", text({0xEFFF, 0xEF80})},
        {"overlong slash", "\xc0\xaf", text({0xEFC0, 0xEFAF})},
        {"encoded surrogate", "\xed\xa0\x80", text({0xEFED, 0xEFA0, 0xEF80})},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", text({0xEFF4, 0xEF90, 0xEF80, 0xEF80})},
        {"cut sequence", "\xe2\x82x", text({0xEFE2, 0xEF82, u'x'})},
        // The escape characters themselves, spelt validly in a name, are escaped too so that
        // they come back as the same bytes.
        {"escape character as UTF-8", "\xee\xbf\xa9", text({0xEFEE, 0xEFBF, 0xEFA9})},
    };
    // Each case is checked both ways, so the mapping must be lossless in both directions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalNameToPath(c.bytes), c.path);
        EXPECT_EQ(PathToLocalName(c.path), c.bytes);
    }
    // PathForDisplay shows each escaped byte as one U+FFFD character and leaves real text as it
    // is.
    EXPECT_EQ(PathForDisplay(LocalNameToPath("caf\xe9.png")), QStringLiteral("caf\ufffd.png"));
    EXPECT_EQ(PathForDisplay(QStringLiteral("caf\u00e9")), QStringLiteral("caf\u00e9"));
}

TEST(Paths, TextBeforeNul) {
    // fromUtf8 is given length 5 so that the NUL and "cd" really are in the string. A single NUL
    // gives empty text.
    EXPECT_EQ(TextBeforeNul(QString::fromUtf8("ab\0cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(TextBeforeNul(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(TextBeforeNul(QString(QChar(u'\0'))), QString());
}

// The folder of the executable is returned with a trailing '/'.
TEST(Paths, AppFolderIsTheExecutablesFolderWithSeparator) {
    EXPECT_EQ(AppFolder(), QCoreApplication::applicationDirPath() + u'/');
}

// A relative or empty path gives no mount point.
TEST(Paths, DriveRootOfPathOfRelativeOrEmptyPathIsEmpty) {
    EXPECT_EQ(DriveRootOfPath(QStringLiteral("photo.jpg")), QString());
    EXPECT_EQ(DriveRootOfPath(QStringLiteral("sub/photo.jpg")), QString());
    EXPECT_EQ(DriveRootOfPath(QString()), QString());
}

// The mount table is parsed: the fifth field is the mount point, "\040" stands for a space, and
// unreadable lines are skipped. The longest mount point equal to the path or followed by '/' wins,
// returned with a trailing '/'.
TEST(Paths, MountPointOfPicksTheLongestMountAtAFolderBoundary) {
    const QByteArray mountInfo = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                 "40 27 0:40 / /mnt/a rw - tmpfs tmpfs rw\n"
                                 "41 27 0:41 / /mnt/my\\040photos rw - tmpfs tmpfs rw\n"
                                 "42 40 0:42 / /mnt/a/b rw - tmpfs tmpfs rw\n"
                                 "garbage\n";
    const std::pair<const char*, const char*> cases[] = {
        {"/mnt/a/x.jpg", "/mnt/a/"},
        {"/mnt/a", "/mnt/a/"},
        {"/mnt/ab/x.jpg", "/"}, // "/mnt/a" is not a folder of "/mnt/ab"
        {"/mnt/a/b/c/x.jpg", "/mnt/a/b/"},
        {"/mnt/my photos/x.jpg", "/mnt/my photos/"},
        {"/home/x.jpg", "/"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(MountPointOf(QString::fromUtf8(path), mountInfo), QString::fromUtf8(expected));
    }
    // With no table data, every path falls back to "/".
    EXPECT_EQ(MountPointOf(QStringLiteral("/x"), QByteArray()), QStringLiteral("/"));
}

// The real mount table is used here. The expected root comes from QStorageInfo, with a '/' added
// because rootPath may lack one.
TEST(Paths, DriveRootOfPathFindsTheMountPoint) {
    EXPECT_EQ(DriveRootOfPath(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(DriveRootOfPath(QStringLiteral("/proc/self/status")), QStringLiteral("/proc/"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString expected = QStorageInfo(dir.path()).rootPath();
    if (!expected.endsWith(u'/')) {
        expected += u'/';
    }
    // The file need not exist: a.jpg was never created.
    EXPECT_EQ(DriveRootOfPath(dir.path() + QStringLiteral("/a.jpg")), expected);
    // A target that does not exist yet lies on the mount of its deepest existing folder.
    EXPECT_EQ(DriveRootOfPath(dir.path() + QStringLiteral("/new/deeper/b.jpg")), expected);
    // The ".." is resolved, so going up and back into the same folder gives the same mount.
    EXPECT_EQ(DriveRootOfPath(dir.path() + QStringLiteral("/../") + QDir(dir.path()).dirName()),
              expected);
}

// The link lies in the temporary folder, but the path is resolved through it, so the result is the
// mount of /proc.
TEST(Paths, DriveRootOfPathFollowsLinksToAnotherMount) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.path() + QStringLiteral("/toproc");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), link));
    EXPECT_EQ(DriveRootOfPath(link + QStringLiteral("/self/status")), QStringLiteral("/proc/"));
}

} // namespace
} // namespace orv
