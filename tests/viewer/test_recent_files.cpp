/*
 * Tests the recent-files list kept under the "RecentFiles" section of an ini file in a temporary
 * folder. Each Add goes through AddRecentEntry, and Paths reads the list back through
 * ReadRecentList with the availability check off, so the tests can compare plain order. The tests
 * check that a re-added entry moves to the top without a duplicate, that letter case counts, that
 * an empty entry is ignored and that the list keeps ten entries. They also check that entries
 * below a moved one keep their order, that a missing file reads as disabled, and that a name that
 * is not UTF-8 survives the round trip.
 */
#include "common/Ini.h"
#include "common/Paths.h"
#include "tests/support/ByteNames.h"
#include "viewer/RecentFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// Keeps only the paths, newest first as ReadRecentList returns them; false skips the availability
// check, so every entry is listed whether or not it exists.
QStringList Paths(const QString& ini) {
    QStringList paths;
    for (const RecentEntry& e : ReadRecentList(ini, QStringLiteral("RecentFiles"), false)) {
        paths << e.path;
    }
    return paths;
}

class RecentList : public ::testing::Test {
protected:
    void Add(const char* entry) {
        AddRecentEntry(ini, QStringLiteral("RecentFiles"), QString::fromLatin1(entry));
    }
    QTemporaryDir dir;
    // This initializer needs dir to be declared first, because members are initialized in
    // declaration order and dir must exist before filePath is called.
    QString ini = dir.filePath(QStringLiteral("rf.ini"));
};

TEST_F(RecentList, AnEntryIsListedOnceAtTheTop) {
    Add("/p/a.jpg");
    Add("/p/b.jpg");
    Add("/p/a.jpg");
    EXPECT_EQ(Paths(ini), (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
    // Another letter case is another file.
    Add("/p/A.JPG");
    EXPECT_EQ(Paths(ini), (QStringList{QStringLiteral("/p/A.JPG"), QStringLiteral("/p/a.jpg"),
                                       QStringLiteral("/p/b.jpg")}));
    Add("");
    EXPECT_EQ(Paths(ini).size(), 3);
}

// Adds /p/0 to /p/10, eleven entries; only ten are kept, newest on top, so /p/10 is first, /p/1 is
// last and /p/0, the first added, is gone.
TEST_F(RecentList, TheOldestOfElevenDrops) {
    for (int i = 0; i < 11; ++i) {
        Add(QStringLiteral("/p/%1.jpg").arg(i).toLatin1().constData());
    }
    const QStringList paths = Paths(ini);
    ASSERT_EQ(paths.size(), 10);
    EXPECT_EQ(paths.first(), QStringLiteral("/p/10.jpg"));
    EXPECT_EQ(paths.last(), QStringLiteral("/p/1.jpg"));
}

// Adding d, c, b and a in that order leaves a b c d; re-adding c lifts it to the top while a, b
// and d keep their relative order.
TEST_F(RecentList, MovingAnOldCopyUpKeepsTheSlotsBelowIt) {
    for (const char* e : {"/d", "/c", "/b", "/a"}) {
        Add(e); // list: a b c d
    }
    Add("/c");
    EXPECT_EQ(Paths(ini), (QStringList{QStringLiteral("/c"), QStringLiteral("/a"),
                                       QStringLiteral("/b"), QStringLiteral("/d")}));
}

// With the check on, the folder, added last and so listed first, reads as enabled; the missing
// file, second, reads as disabled.
TEST_F(RecentList, DisableIfUnavailable) {
    Add("/no/such/file.jpg");
    Add(dir.path().toLatin1().constData());
    const QList<RecentEntry> entries = ReadRecentList(ini, QStringLiteral("RecentFiles"), true);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[1].enabled);
}

TEST_F(RecentList, ANameThatIsNotUtf8IsKeptAndFound) {
    // The name is built as raw local bytes, not as a QString, so it can hold a byte that the test
    // name marks as not UTF-8.
    const QByteArray file = PathToLocalName(dir.path()) + "/caf\xe9.jpg";
    const orv::testing::RemoveByNameLater cleanup{file};
    ASSERT_TRUE(orv::testing::WriteByName(file, "x"));
    AddRecentEntry(ini, QStringLiteral("RecentFiles"), LocalNameToPath(file));
    const QList<RecentEntry> entries = ReadRecentList(ini, QStringLiteral("RecentFiles"), true);
    ASSERT_EQ(entries.size(), 1);
    // Converting the stored path back must give the same bytes, and the file must still be found.
    EXPECT_EQ(PathToLocalName(entries[0].path), file);
    EXPECT_TRUE(entries[0].enabled);
}

} // namespace
} // namespace orv::viewer
