#include "viewer/FileList.h"
#include "viewer/FolderNavigation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace orv::viewer {
namespace {

struct StepCase {
    int16_t count;
    int16_t index;
    int16_t next;
    int16_t previous;
};

TEST(FolderNavigation, StepsWrapAroundTheEnds) {
    const StepCase cases[] = {
        {0, -1, -1, -1}, // an empty folder leads nowhere
        {3, -1, 0, -1},  // without a selection: forward starts at the first, back goes nowhere
        {3, 0, 1, 2},    // back from the first is the last
        {3, 1, 2, 0},    {3, 2, 0, 1}, // forward from the last is the first
        {1, 0, 0, 0},                  // a single picture steps onto itself
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
        EXPECT_EQ(FolderNavigation::NextIndex(c.count, c.index), c.next);
        EXPECT_EQ(FolderNavigation::PreviousIndex(c.count, c.index), c.previous);
    }
}

class FolderNavigationList : public testing::Test {
protected:
    void Touch(const char* name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void Fill(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Touch(name);
        }
        list.SetPattern(QStringLiteral("*.png"));
        list.SetPath(dir.path());
        list.Click = [this] {
            selected.push_back(list.ListIndex());
            navigatingAtClick.push_back(navigation.Navigating());
            selectOnlyAtClick.push_back(navigation.SelectingOnly());
        };
    }

    QTemporaryDir dir;
    FileList list;
    FolderNavigation navigation{list};
    std::vector<int16_t> selected;
    std::vector<bool> navigatingAtClick;
    std::vector<bool> selectOnlyAtClick;
};

TEST_F(FolderNavigationList, NextAndPreviousSelectAsNavigationFirstAndLastAsAJump) {
    Fill({"a.png", "b.png", "c.png"});
    EXPECT_TRUE(navigation.Next());     // no selection yet: the first
    EXPECT_TRUE(navigation.Previous()); // wraps to the last
    navigation.First();
    navigation.Last();
    navigation.Last(); // already there: no new load
    EXPECT_EQ(selected, (std::vector<int16_t>{0, 2, 0, 2}));
    EXPECT_EQ(navigatingAtClick, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(navigation.Navigating());
}

TEST_F(FolderNavigationList, AnEmptyFolderTakesNoStep) {
    Fill({});
    EXPECT_FALSE(navigation.Next());
    EXPECT_FALSE(navigation.Previous());
    navigation.First();
    navigation.Last();
    EXPECT_TRUE(selected.empty());
}

TEST_F(FolderNavigationList, SelectOnlyIsSeenByTheClick) {
    Fill({"a.png", "b.png"});
    navigation.SelectOnly(1);
    EXPECT_EQ(selected, (std::vector<int16_t>{1}));
    EXPECT_EQ(selectOnlyAtClick, (std::vector<bool>{true}));
    EXPECT_FALSE(navigation.SelectingOnly());
}

TEST_F(FolderNavigationList, NeighboursAreTheNextThenThePreviousEachOnce) {
    Fill({"a.png"});
    navigation.First();
    EXPECT_TRUE(navigation.Neighbours().empty()); // a single picture has none
    Touch("b.png");
    list.Refresh();
    EXPECT_EQ(navigation.Neighbours(), (std::vector<int16_t>{1})); // next and previous are one
    Touch("c.png");
    list.Refresh();
    EXPECT_EQ(navigation.Neighbours(), (std::vector<int16_t>{1, 2}));
    list.SetListIndex(-1);
    EXPECT_TRUE(navigation.Neighbours().empty());
}

} // namespace
} // namespace orv::viewer
