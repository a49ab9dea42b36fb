// The list the Print command hands over: the current picture once and first, then the folder's
// other entries in list order, one "/" between folder and name.

#include "viewer/PrintList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

class PrintList : public ::testing::Test {
protected:
    PrintList() {
        for (int i = 1; i <= 10; ++i) {
            QFile file(dir.filePath(QStringLiteral("p%1.png").arg(i)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        list.SetPattern(QStringLiteral("*.png"));
    }

    QString Path(int number) const { return dir.filePath(QStringLiteral("p%1.png").arg(number)); }

    QTemporaryDir dir;
    FileList list;
};

TEST_F(PrintList, FifthOfTenGoesFirstThenTheOthersInListOrder) {
    // With and without the trailing "/" (a folder such as a mount point given as "/media/x/").
    for (const QString& folder : {dir.path(), dir.path() + QLatin1Char('/')}) {
        list.SetPath(folder);
        ASSERT_EQ(list.ListCount(), 10);
        list.SetListIndex(4);
        QStringList expected{Path(5)};
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
            expected << Path(i);
        }
        EXPECT_EQ(PrintFileList(Path(5), list, false), expected) << folder.toStdString();
        EXPECT_EQ(PrintFileList(Path(5), list, false).count(Path(5)), 1);
        EXPECT_EQ(PrintFileList(Path(5), list, true), QStringList{Path(5)});
    }
}

TEST_F(PrintList, WithoutASelectionEveryEntryFollowsTheCurrentFile) {
    list.SetPath(dir.path());
    const QString elsewhere = QStringLiteral("/elsewhere/x.png");
    const QStringList files = PrintFileList(elsewhere, list, false);
    ASSERT_EQ(files.size(), 11);
    EXPECT_EQ(files.front(), elsewhere);
    EXPECT_EQ(files.back(), Path(10));
}

} // namespace
} // namespace orv::viewer
