/*
 * Tests FileList, which reads the visible files of a folder that match a semicolon-separated
 * pattern and keeps them in a natural, case-insensitive order. Each test builds files in a
 * temporary folder, sets the pattern and then the path, and counts Click calls to see when the
 * selected index really changes. The tests also cover how the selection follows its file across
 * Refresh and a change of folder, and NameLess's order on its own.
 */
#include "viewer/FileList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// ASSERT in a void helper returns only from the helper, not from the test; the file is closed when
// it goes out of scope.
void Touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The hidden file, notes.txt and the folder named folder.jpg are left out. Matching ignores case
// (img2.JPG passes *.jpg), and numbers compare by value, so img2 comes before img10.
TEST(FileList, ListsVisibleMatchingFilesInNaturalCaseInsensitiveOrder) {
    QTemporaryDir dir;
    for (const char* name : {"img10.jpg", "img2.JPG", "Beta.png", "alpha.png", ".hidden.jpg",
                             "notes.txt", "img1.jpeg"}) {
        Touch(dir, QString::fromLatin1(name));
    }
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    FileList list;
    list.SetPattern(QStringLiteral("*.jpg;*.jpeg;*.png"));
    list.SetPath(dir.path());
    QStringList names;
    for (int16_t i = 0; i < list.ListCount(); ++i) {
        names << list.List(i);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha.png"), QStringLiteral("Beta.png"),
                                  QStringLiteral("img1.jpeg"), QStringLiteral("img2.JPG"),
                                  QStringLiteral("img10.jpg")}));
}

// Click fires only on a real change: repeating index 1 and the out-of-range 5 add nothing, leaving
// one click with b.png selected.
TEST(FileList, ClickOnlyWhenTheIndexChanges) {
    QTemporaryDir dir;
    Touch(dir, QStringLiteral("a.png"));
    Touch(dir, QStringLiteral("b.png"));
    FileList list;
    list.SetPattern(QStringLiteral("*.png"));
    list.SetPath(dir.path());
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    list.SetListIndex(1);
    list.SetListIndex(1);
    list.SetListIndex(5); // refused
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.FileName(), QStringLiteral("b.png"));
}

// The selection names a file: a re-read keeps it on that file, another folder starts without
// one (so that its entry at the old index still loads), and names match exactly first.
TEST(FileList, TheSelectionFollowsItsFile) {
    QTemporaryDir dir;
    QTemporaryDir other;
    for (const char* name : {"b.png", "c.png"}) {
        Touch(dir, QString::fromLatin1(name));
        Touch(other, QString::fromLatin1(name));
    }
    FileList list;
    list.SetPattern(QStringLiteral("*.png"));
    list.SetPath(dir.path());
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    list.SetListIndex(0);
    Touch(dir, QStringLiteral("a.png"));
    // a.png sorts ahead of b.png, so Refresh moves the selection from 0 to 1 and keeps it on b.png
    // without a click.
    list.Refresh();
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.FileName(), QStringLiteral("b.png"));
    list.SetListIndex(list.IndexOf(QStringLiteral("a.png")));
    EXPECT_EQ(clicks, 2);
    QFile::remove(dir.filePath(QStringLiteral("a.png")));
    list.Refresh();
    EXPECT_EQ(list.ListIndex(), -1);

    list.SetListIndex(0);
    // Another folder clears the selection, so selecting index 0 again counts as a change and gives
    // the fourth click.
    list.SetPath(other.path() + u'/');
    EXPECT_EQ(list.ListIndex(), -1);
    list.SetListIndex(0);
    EXPECT_EQ(clicks, 4);
    // The same folder spelled without the slash keeps the selection, as a Refresh would.
    list.SetPath(other.path()); // the same folder spelled without the "/"
    EXPECT_EQ(list.ListIndex(), 0);

    Touch(other, QStringLiteral("B.png"));
    list.Refresh();
    // An exact-case name is found first when both B.png and b.png exist; otherwise case is
    // ignored, so C.PNG finds c.png.
    EXPECT_EQ(list.List(list.IndexOf(QStringLiteral("B.png"))), QStringLiteral("B.png"));
    EXPECT_EQ(list.List(list.IndexOf(QStringLiteral("b.png"))), QStringLiteral("b.png"));
    EXPECT_EQ(list.List(list.IndexOf(QStringLiteral("C.PNG"))), QStringLiteral("c.png"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("d.png")), -1);
}

TEST(FileList, AFolderThatCannotBeReadKeepsThePreviousOne) {
    QTemporaryDir dir;
    Touch(dir, QStringLiteral("a.png"));
    FileList list;
    list.SetPattern(QStringLiteral("*.png"));
    list.SetPath(dir.path());
    list.SetPath(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(list.Path(), dir.path());
    EXPECT_EQ(list.ListCount(), 1);
}

TEST(FileList, NameOrder) {
    // Example pairs: a before A1 (a prefix comes first), a10 before a10b, a10b before B (letters
    // ignore case), and img9z before img10 (9 is less than 10).
    const char* ordered[] = {"a", "A1", "a2", "a02", "a10", "a10b", "B", "img9z", "img10"};
    // Each adjacent pair is checked both ways, so NameLess must be strict for every pair.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(FileList::NameLess(QString::fromLatin1(ordered[i]),
                                       QString::fromLatin1(ordered[i + 1])))
            << ordered[i] << " < " << ordered[i + 1];
        EXPECT_FALSE(FileList::NameLess(QString::fromLatin1(ordered[i + 1]),
                                        QString::fromLatin1(ordered[i])));
    }
}

} // namespace
} // namespace orv::viewer
