// The strip driver on areas too large to hold as pixels: the body only records what it is
// given, so the tests see how an area is cut and when each column is reported.

#include "picturebox/imaging/ConvolutionStrips.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <vector>

namespace orv::imaging {
namespace {

TEST(ColumnStrips, WholeRowsUpToTheBudgetThenFewestEqualStrips) {
    struct Case {
        int32_t columns;
        int32_t rows;
        int32_t width;
        int64_t budget = kStripPixels;
    };
    const Case cases[] = {
        {6000, 4000, 6000}, // 24 M pixels: one strip
        {1, 1, 1},
        {5, 0, 5},
        {8192, 4096, 8192},                      // exactly the budget
        {8193, 4096, 4097},                      // just over: two strips
        {20000, 15000, 2223},                    // 300 M pixels: nine strips
        {1, 100000000, 1},                       // a strip is never narrower than a column
        {200000, 2, 50000},                      // nor wider than 65536 columns
        {6000, 4000, 500, kSlowPassStripPixels}, // twelve strips for a slow pass
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripColumns(c.columns, c.rows, c.budget), c.width) << c.columns << "x" << c.rows;
    }
}

// Every pixel of the area is given to the body exactly once, and column x is reported in order,
// only after every piece of its strip is done.
TEST(ColumnStrips, CoverTheAreaOnceAndReportColumnsAfterTheirStrip) {
    constexpr int32_t x0 = 3, x1 = 16003, y0 = 2, y1 = 6002; // 96 M pixels: three strips
    const int32_t stripWidth = StripColumns(x1 - x0, y1 - y0);
    ASSERT_EQ(stripWidth, 5334);
    for (const int32_t threads : {1, 2, 3}) {
        std::mutex lock;
        std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> bands; // strip start -> rows
        std::map<int32_t, int64_t> pixelsDone;                             // strip start -> pixels
        std::vector<int32_t> reported;
        bool early = false;
        RunColumnStrips(
            x0, x1, y0, y1, threads,
            [&](int32_t xb, int32_t xe, int32_t yb, int32_t ye) {
                const std::lock_guard<std::mutex> hold(lock);
                bands[xb].emplace_back(yb, ye);
                pixelsDone[xb] += int64_t{xe - xb} * (ye - yb);
            },
            [&](int32_t x) {
                const std::lock_guard<std::mutex> hold(lock);
                const int32_t strip = x0 + (x - x0) / stripWidth * stripWidth;
                const int32_t width = std::min(x1, strip + stripWidth) - strip;
                early |= pixelsDone[strip] != int64_t{width} * (y1 - y0);
                reported.push_back(x);
            });
        EXPECT_FALSE(early) << threads;
        ASSERT_EQ(reported.size(), static_cast<size_t>(x1 - x0)) << threads;
        for (int32_t x = x0; x < x1; ++x) {
            ASSERT_EQ(reported[static_cast<size_t>(x - x0)], x) << threads;
        }
        ASSERT_EQ(bands.size(), 3u) << threads;
        for (auto& [strip, rows] : bands) {
            std::sort(rows.begin(), rows.end());
            int32_t next = y0;
            for (const auto& [yb, ye] : rows) {
                EXPECT_EQ(yb, next) << threads << " strip " << strip;
                next = ye;
            }
            EXPECT_EQ(next, y1) << threads << " strip " << strip;
        }
    }
}

} // namespace
} // namespace orv::imaging
