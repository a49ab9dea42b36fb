// INI files and the settings store built on them.

#include "common/Files.h"
#include "common/Ini.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// IniTest gives each test a fresh temporary folder with the path rf.ini inside it. That file does
// not exist until a test writes it, so every test starts from nothing.
class IniTest : public ::testing::Test {
protected:
    // Every path in m_file lies inside m_dir, so a folder that could not be created stops the test
    // here instead of failing later with puzzling file errors.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // WriteFile writes raw bytes, not text through the INI routines, so tests can set up exact
    // line ends, stray encodings and comment lines. ASSERT_TRUE in a void helper only leaves the
    // helper, not the test.
    void WriteFile(const QByteArray& content) const {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened reads as "<missing>" rather than as empty bytes, so a check
    // against expected content fails instead of matching an absent file.
    QByteArray ReadFile() const {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Read and Write turn the UTF-8 literals of the tests into QString before calling the INI
    // routines. Write passes on their result code, 1 for success and 0 for a refusal.
    QString Read(const char* section, const char* key) const {
        return IniReadValue(m_file, QString::fromUtf8(section), QString::fromUtf8(key));
    }

    int32_t Write(const char* section, const char* key, const QString& value) const {
        return IniWriteValue(m_file, QString::fromUtf8(section), QString::fromUtf8(key), value);
    }

    // m_file is built from m_dir in its initialiser. Members are set up in declaration order, so
    // m_dir must stay declared before m_file.
    QTemporaryDir m_dir;
    const QString m_file = m_dir.path() + QStringLiteral("/rf.ini");
};

// Lines before any header (orphan) and lines starting with ';' are never found. Section and key
// names match regardless of letter case. The first matching line in the first matching section
// wins.
TEST_F(IniTest, ReadsCaseInsensitivelyFirstMatchWinsValuesTrimmed) {
    WriteFile("; comment=1\n"
              "orphan=0\n"
              "[RecentFiles]\n"
              "  File1 =  /a b/c.jpg  \r\n"
              "file1=second\n"
              "Empty=\n"
              ";File2=commented\n"
              "[other]\n"
              "File2=other\n"
              "[ recentfiles ]\n"
              "File2=in duplicate section\n");
    // "  File1 =  /a b/c.jpg  \r\n" reads as "/a b/c.jpg": the spaces around the key and the value
    // and the trailing CR are dropped, but inner spaces stay. The later "file1=second" is never
    // reached.
    EXPECT_EQ(Read("recentfiles", "FILE1"), QStringLiteral("/a b/c.jpg"));
    // File2 exists only in the later "[ recentfiles ]" section. The lookup stops in the first
    // section named RecentFiles, so it finds nothing.
    EXPECT_EQ(Read("RecentFiles", "File2"), QString()); // only the first section counts
    EXPECT_EQ(Read("Other", "file2"), QStringLiteral("other"));
    // An empty section name does not reach the key lines above the first header.
    EXPECT_EQ(Read("", "orphan"), QString());
    EXPECT_EQ(Read("RecentFiles", "comment"), QString());

    // IniLookup tells "present but empty" (an engaged optional holding an empty QString) from
    // "absent" (nullopt). IniReadValue gives empty text for both, and for a missing file.
    EXPECT_EQ(IniLookup(m_file, QStringLiteral("RecentFiles"), QStringLiteral("Empty")),
              std::optional<QString>(QString()));
    EXPECT_EQ(IniLookup(m_file, QStringLiteral("RecentFiles"), QStringLiteral("None")),
              std::nullopt);
    EXPECT_EQ(IniReadValue(m_dir.path() + QStringLiteral("/missing.ini"),
                           QStringLiteral("RecentFiles"), QStringLiteral("File1")),
              QString());
}

// 3000 characters are written in full, as the file check shows, but a read returns only the first
// kIniValueMaxChars of them.
TEST_F(IniTest, LongValuesAreCutWhenRead) {
    const QString value(3000, u'x');
    ASSERT_EQ(Write("S", "K", value), 1);
    EXPECT_EQ(Read("S", "K"), QString(kIniValueMaxChars, u'x'));
    EXPECT_TRUE(ReadFile().contains(value.toUtf8())); // stored in full
}

// The first write creates the file with a header and one key line, stored as UTF-8 bytes with "\n"
// line ends. A new section is appended after one blank line.
TEST_F(IniTest, FirstWriteCreatesTheFile) {
    ASSERT_FALSE(QFile::exists(m_file));
    EXPECT_EQ(Write("RecentFiles", "File1", QStringLiteral("/p/ä.jpg")), 1);
    EXPECT_EQ(ReadFile(), QByteArray("[RecentFiles]\nFile1=/p/\xC3\xA4.jpg\n"));
    EXPECT_EQ(Write("RecentFiles", "File2", QStringLiteral("b")), 1);
    EXPECT_EQ(Write("RecentFolders", "Folder1", QStringLiteral("/p/")), 1);
    EXPECT_EQ(ReadFile(), QByteArray("[RecentFiles]\nFile1=/p/\xC3\xA4.jpg\nFile2=b\n\n"
                                     "[RecentFolders]\nFolder1=/p/\n"));
    EXPECT_EQ(Read("RecentFiles", "File1"), QStringLiteral("/p/ä.jpg"));
}

// Only the first matching key line is rewritten, as "Zoom=150" with the spaces around '=' dropped.
// Its CRLF is kept, and every other line stays byte for byte, even the non-UTF-8 comment.
TEST_F(IniTest, WriteChangesOneLineAndKeepsTheOthersByteForByte) {
    // A Latin-1 byte, CRLF line ends, a comment, a blank line, no final line break.
    WriteFile("; kept \xE9\r\n"
              "[General]\r\n"
              "Zoom = 100\r\n"
              "zoom=200\r\n"
              "Other=1\r\n"
              "\r\n"
              "[Window]\r\n"
              "Top=5");
    // "Zoom = 100" matches "ZOOM" before "zoom=200" does, so the second spelling is left with its
    // old value.
    EXPECT_EQ(Write("general", "ZOOM", QStringLiteral("150")), 1);
    // The last line had no line break. After the rewrite it ends in "\n".
    EXPECT_EQ(ReadFile(), QByteArray("; kept \xE9\r\n"
                                     "[General]\r\n"
                                     "Zoom=150\r\n"
                                     "zoom=200\r\n"
                                     "Other=1\r\n"
                                     "\r\n"
                                     "[Window]\r\n"
                                     "Top=5\n"));
    // A new key goes after the last key line of its section, in front of the blank line that
    // separates the sections. The expected bytes show both added lines ending in CRLF.
    EXPECT_EQ(Write("General", "New", QStringLiteral("x")), 1);
    EXPECT_EQ(Write("Window", "Left", QStringLiteral("7")), 1);
    EXPECT_EQ(ReadFile(), QByteArray("; kept \xE9\r\n"
                                     "[General]\r\n"
                                     "Zoom=150\r\n"
                                     "zoom=200\r\n"
                                     "Other=1\r\n"
                                     "New=x\r\n"
                                     "\r\n"
                                     "[Window]\r\n"
                                     "Top=5\n"
                                     "Left=7\r\n"));
}

// Each refused call returns 0 and leaves the file untouched. The refused cases are a value with CR
// or LF, a section holding ']', and a key holding '=', starting with '[' or ';', or empty.
TEST_F(IniTest, RefusesTextThatWouldBreakTheFile) {
    ASSERT_EQ(Write("S", "K", QStringLiteral("v")), 1);
    const QByteArray before = ReadFile();
    EXPECT_EQ(Write("S", "K", QStringLiteral("a\nK2=injected")), 0);
    EXPECT_EQ(Write("S", "K", QStringLiteral("a\rb")), 0);
    EXPECT_EQ(Write("S]x", "K", QStringLiteral("v")), 0);
    EXPECT_EQ(Write("S", "K=2", QStringLiteral("v")), 0);
    EXPECT_EQ(Write("S", "[K", QStringLiteral("v")), 0);
    EXPECT_EQ(Write("S", ";K", QStringLiteral("v")), 0);
    EXPECT_EQ(Write("S", "", QStringLiteral("v")), 0);
    EXPECT_EQ(ReadFile(), before);
    // The folder of this path does not exist, and the write fails with 0 rather than creating it.
    EXPECT_EQ(IniWriteValue(m_dir.path() + QStringLiteral("/no/such/folder.ini"),
                            QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")),
              0);
}

// When a stream is passed, only the "key=value\n" line goes to that stream and the call returns 0.
// The file at m_file is neither read nor created.
TEST_F(IniTest, FileNumberFormWritesOneLineToTheOpenStream) {
    QString text;
    QTextStream stream(&text);
    EXPECT_EQ(IniWriteValue(m_file, QStringLiteral("S"), QStringLiteral("File1"),
                            QStringLiteral("/a.jpg"), &stream),
              0);
    // QTextStream buffers its text, so it must be flushed before the string holds the line.
    stream.flush();
    EXPECT_EQ(text, QStringLiteral("File1=/a.jpg\n"));
    EXPECT_FALSE(QFile::exists(m_file));
}

// Removal matches the section and key names regardless of letter case.
TEST_F(IniTest, RemoveKeyAndSection) {
    WriteFile("[A]\nk=1\nj=2\n[B]\nk=3\n");
    EXPECT_TRUE(IniRemoveKey(m_file, QStringLiteral("a"), QStringLiteral("K")));
    EXPECT_EQ(ReadFile(), QByteArray("[A]\nj=2\n[B]\nk=3\n"));
    // Removing a section drops its header and every line up to the next header.
    EXPECT_TRUE(IniRemoveSection(m_file, QStringLiteral("a")));
    EXPECT_EQ(ReadFile(), QByteArray("[B]\nk=3\n"));
    // Removing a key from a section that does not exist still reports success and changes no byte.
    EXPECT_TRUE(IniRemoveKey(m_file, QStringLiteral("none"), QStringLiteral("k")));
    EXPECT_EQ(ReadFile(), QByteArray("[B]\nk=3\n"));
}

// A settings file that is a link to a device, a named pipe or a folder, or that is far larger
// than any settings file: reading gives the defaults at once and writing leaves it as it is.
TEST(Settings, FilesThatAreNoSettingsAreNeitherWaitedOnNorReplaced) {
    // The application name selects the settings file. Each case below puts an object that is not a
    // settings file at that path.
    const QString app = QStringLiteral("Orv View Odd Files");
    const QString file = SettingsFilePath(app);
    // The folder of the settings file has to exist before a link, pipe or folder can be made at
    // the path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // The POSIX calls below need the path as local bytes, which QFile::encodeName gives.
    const QByteArray local = QFile::encodeName(file);
    // Each case pairs a label for the trace with a function that creates the object and reports
    // whether that worked.
    const struct {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"link to /dev/zero", [&] { return symlink("/dev/zero", local.constData()) == 0; }},
        {"named pipe", [&] { return mkfifo(local.constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(file); }},
        {"too large",
         [&] {
             QFile big(file);
             // The file starts with a valid Zoom=300 line. The resize then pads it past
             // kTextFileMaxBytes, so only its size can make the read fall back to "100".
             return big.open(QIODevice::WriteOnly) && big.write("[General]\nZoom=300\n") > 0 &&
                    big.resize(kTextFileMaxBytes + 1);
         }},
    };
    // Each pass creates its object, checks it, then deletes it, so the next case finds the path
    // free.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(test.make());
        // The read returns the default "100" in every case. For the pipe this also means the read
        // returned without waiting for a writer.
        EXPECT_EQ(GetSetting(app, QStringLiteral("General"), QStringLiteral("Zoom"),
                             QStringLiteral("100")),
                  QStringLiteral("100"));
        EXPECT_FALSE(SaveSetting(app, QStringLiteral("General"), QStringLiteral("Zoom"),
                                 QStringLiteral("250")));
        // lstat looks at the link itself, not at /dev/zero. Only the too-large file is a regular
        // file, so in every case the object was left as it was and not replaced.
        struct stat info {};
        ASSERT_EQ(lstat(local.constData(), &info), 0);
        EXPECT_EQ(S_ISREG(info.st_mode), std::string(test.what) == "too large");
        // The folder case needs removeRecursively. QFile::remove handles the link, the pipe and
        // the file, and each call does nothing when the other one applies.
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}

// The settings file is XDG_CONFIG_HOME/<app>/settings.ini. Names compare regardless of case, and
// DeleteSetting removes a key, or a whole section when no key is given.
TEST(Settings, RoundTripInTheApplicationsFile) {
    const QString app = QStringLiteral("Orv View Test");
    const QString expectedFile =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orv View Test/settings.ini");
    // Without XDG_CONFIG_HOME, expectedFile would be a relative path and the comparison would be
    // meaningless.
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    EXPECT_EQ(SettingsFilePath(app), expectedFile);

    EXPECT_EQ(
        GetSetting(app, QStringLiteral("General"), QStringLiteral("Zoom"), QStringLiteral("100")),
        QStringLiteral("100"));
    EXPECT_TRUE(
        SaveSetting(app, QStringLiteral("General"), QStringLiteral("Zoom"), QStringLiteral("250")));
    // Saving empty text succeeds and stores a key, as the read further down shows.
    EXPECT_TRUE(SaveSetting(app, QStringLiteral("General"), QStringLiteral("Empty"), QString()));
    EXPECT_TRUE(QFile::exists(expectedFile));
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("general"), QStringLiteral("zoom"), QStringLiteral("100")),
        QStringLiteral("250"));
    // A stored empty text is a value, not a missing key.
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("General"), QStringLiteral("Empty"), QStringLiteral("d")),
        QString());

    // After the key is deleted, the read falls back to the default "d".
    EXPECT_TRUE(DeleteSetting(app, QStringLiteral("General"), QStringLiteral("Zoom")));
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("General"), QStringLiteral("Zoom"), QStringLiteral("d")),
        QStringLiteral("d"));
    // Deleting the section removes its remaining keys too, so Empty now also reads as the default.
    EXPECT_TRUE(DeleteSetting(app, QStringLiteral("General")));
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("General"), QStringLiteral("Empty"), QStringLiteral("d")),
        QStringLiteral("d"));
    // The file is removed so that a later run of this test starts again from the defaults.
    QFile::remove(expectedFile);
}

TEST(Settings, FallsBackToDotConfigAndRefusesBadApplicationNames) {
    // The variable is saved before it is changed, so tests that run later see the environment as
    // it was.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(QStringLiteral("App")),
              QDir::homePath() + QStringLiteral("/.config/App/settings.ini"));
    // A relative XDG_CONFIG_HOME is ignored, exactly as if it were unset.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(SettingsFilePath(QStringLiteral("App")),
              QDir::homePath() + QStringLiteral("/.config/App/settings.ini"));
    qputenv("XDG_CONFIG_HOME", saved);

    // Empty, ".", "..", and any name with a '/' give no path. Saving then fails, and reading gives
    // the default without touching any file.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(SettingsFilePath(bad), QString());
        EXPECT_FALSE(
            SaveSetting(bad, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        EXPECT_EQ(GetSetting(bad, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                  QStringLiteral("d"));
    }
}

} // namespace
} // namespace orv
