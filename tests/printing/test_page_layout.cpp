// The page layout: the grid a choice gives on portrait and landscape pages, the cells with
// their gaps, pictures fitted and centred, and which pictures land on which page.

#include "printing/PageLayout.h"

#include <gtest/gtest.h>

namespace orv::printing {
namespace {

// A landscape page swaps the portrait grid's columns and rows; a count outside the listed ones,
// such as 7, is expected to give a single cell.
TEST(PageLayout, GridFollowsThePageOrientation) {
    struct Case {
        int perPage;
        int portraitColumns, portraitRows;
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 2},  {4, 2, 2},  {6, 2, 3},
                          {9, 3, 3}, {12, 3, 4}, {20, 4, 5}, {7, 1, 1}};
    for (const Case& c : cases) {
        // The third argument is the gap between cells, none here, so only the count and the page
        // shape decide the grid.
        const PageLayout portrait(QSizeF(500, 700), c.perPage, 0);
        EXPECT_EQ(portrait.Columns(), c.portraitColumns) << c.perPage;
        EXPECT_EQ(portrait.Rows(), c.portraitRows) << c.perPage;
        const PageLayout landscape(QSizeF(700, 500), c.perPage, 0);
        EXPECT_EQ(landscape.Columns(), c.portraitRows) << c.perPage;
        EXPECT_EQ(landscape.Rows(), c.portraitColumns) << c.perPage;
    }
}

// The page count is the picture count divided by the pictures a page, rounded up: 5 pictures at 4
// a page take 2 pages, and no pictures take no page.
TEST(PageLayout, PageCountRoundsUp) {
    const PageLayout four(QSizeF(500, 700), 4, 0);
    EXPECT_EQ(four.PageCount(0), 0);
    EXPECT_EQ(four.PageCount(1), 1);
    EXPECT_EQ(four.PageCount(4), 1);
    EXPECT_EQ(four.PageCount(5), 2);
    EXPECT_EQ(PageLayout(QSizeF(500, 700), 1, 0).PageCount(3), 3);
}

TEST(PageLayout, CellsTileThePageRowByRowWithGaps) {
    const PageLayout layout(QSizeF(100, 200), 4, 10);
    // Two columns and two rows with a gap of 10 on a 100 x 200 page give cells (100 - 10) / 2 = 45
    // wide and (200 - 10) / 2 = 95 high; the second column starts at 45 + 10 = 55 and the second
    // row at 95 + 10 = 105.
    EXPECT_EQ(layout.Cell(0), QRectF(0, 0, 45, 95));
    EXPECT_EQ(layout.Cell(1), QRectF(55, 0, 45, 95));
    EXPECT_EQ(layout.Cell(2), QRectF(0, 105, 45, 95));
    EXPECT_EQ(layout.Cell(3), QRectF(55, 105, 45, 95));
    // A gap larger than the page leaves cells without area rather than negative ones.
    EXPECT_TRUE(PageLayout(QSizeF(10, 10), 4, 50).Cell(0).isEmpty());
}

TEST(PageLayout, PicturesAreFittedAndCentredInTheirCell) {
    struct Case {
        QSizeF picture;
        QRectF cell;
        QRectF expected;
    };
    const Case cases[] = {
        {{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},    // wide: fills the width
        {{100, 200}, {10, 20, 100, 100}, {35, 20, 50, 100}}, // tall: fills the height
        {{4, 3}, {0, 0, 400, 600}, {0, 150, 400, 300}},      // small: enlarged
        {{1000, 1000}, {0, 0, 300, 200}, {50, 0, 200, 200}}, // large: reduced
        {{0, 10}, {0, 0, 100, 100}, {}},                     // no area
        {{10, 10}, {0, 0, 0, 100}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageLayout::FitCentred(c.picture, c.cell), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(PageLayout, PlacementsTakeThePicturesOfTheirPageInOrder) {
    const PageLayout layout(QSizeF(100, 100), 4, 0);
    // The picture of size 0 x 0 at index 2 has no area, so it gets no placement, yet it keeps its
    // slot: index 3 still lands in the fourth cell, not the third.
    const std::vector<QSizeF> sizes = {{10, 10}, {10, 10}, {0, 0}, {10, 10}, {20, 10}};
    const std::vector<Placement> first = layout.PagePlacements(0, sizes);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].PictureIndex, 0);
    EXPECT_EQ(first[1].PictureIndex, 1);
    EXPECT_EQ(first[1].Target, QRectF(50, 0, 50, 50));
    EXPECT_EQ(first[2].PictureIndex, 3);
    EXPECT_EQ(first[2].Target, QRectF(50, 50, 50, 50));
    const std::vector<Placement> second = layout.PagePlacements(1, sizes);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].PictureIndex, 4);
    // On the second page index 4 (20 x 10) fills the 50 x 50 first cell as 50 x 25, centred at y =
    // (50 - 25) / 2 = 12.5.
    EXPECT_EQ(second[0].Target, QRectF(0, 12.5, 50, 25));
    // A page past the last one yields no placements.
    EXPECT_TRUE(layout.PagePlacements(2, sizes).empty());
}

} // namespace
} // namespace orv::printing
