#include "picturebox/imaging/RowCopy.h"
#include "picturebox/imaging/cDIBSection.h"

#include <gtest/gtest.h>
#include <vector>

namespace orv {
namespace {

TEST(DIBSection, StrideRuleAndSize) {
    struct Case {
        int32_t w, h, stride;
    };
    for (const Case c : {Case{1, 1, 4}, Case{5, 2, 16}, Case{4, 3, 12}, Case{2, 1, 8}}) {
        cDIBSection dib;
        ASSERT_TRUE(dib.Create(c.w, c.h));
        EXPECT_EQ(dib.BytesPerScanLine(), c.stride) << c.w;
        EXPECT_EQ(dib.Width(), c.w);
        EXPECT_EQ(dib.Height(), c.h);
    }
}

TEST(DIBSection, FailedCreateLeavesItEmpty) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(3, 3));
    EXPECT_FALSE(dib.Create(0, 5));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
}

// A top-down 32-bit surface whose pixel (x, y) holds blue x, green y, red 7.
std::vector<uint8_t> MakeSurface(int32_t w, int32_t h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 0xFF;
        }
    }
    return px;
}

TEST(DIBSection, PictureRoundTripIsBottomUp) {
    auto px = MakeSurface(5, 3);
    cDIBSection dib;
    dib.CreateFromPicture(imaging::Bgrx32ConstView{px.data(), 5, 3, 20});
    ASSERT_FALSE(dib.IsEmpty());
    // Memory row 0 is the picture's bottom line (surface row 2).
    EXPECT_EQ(dib.View().Pixel(4, 0)[0], 4);
    EXPECT_EQ(dib.View().Pixel(4, 0)[1], 2);
    EXPECT_EQ(dib.View().Pixel(0, 2)[1], 0);

    std::vector<uint8_t> back(px.size(), 0);
    dib.PaintPicture(imaging::Bgrx32View{back.data(), 5, 3, 20});
    EXPECT_EQ(back, px);
}

// Rows are moved four pixels at a time; every width up to two such blocks and a remainder must
// come back byte for byte, with the fourth byte opaque whatever it was before.
TEST(DIBSection, RoundTripOfEveryRowLength) {
    for (int32_t w = 1; w <= 11; ++w) {
        SCOPED_TRACE(w);
        std::vector<uint8_t> px(static_cast<size_t>(w) * 4 * 2);
        for (size_t i = 0; i < px.size(); ++i) {
            px[i] = (i % 4 == 3) ? 0xFF : static_cast<uint8_t>(i * 37 + 11);
        }
        cDIBSection dib;
        dib.CreateFromPicture(imaging::Bgrx32ConstView{px.data(), w, 2, w * 4});
        ASSERT_FALSE(dib.IsEmpty());
        // The DIB's row padding stays zero: nothing is written past a row's last pixel.
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t b = w * 3; b < dib.BytesPerScanLine(); ++b) {
                EXPECT_EQ(dib.View().Row(y)[b], 0);
            }
        }
        std::vector<uint8_t> back(px.size(), 0x5A);
        dib.PaintPicture(imaging::Bgrx32View{back.data(), w, 2, w * 4});
        EXPECT_EQ(back, px);
    }
}

// The red-first order of files, both ways, for every width up to two word blocks and a
// remainder: the samples swap, the fourth byte is opaque, and nothing is written past the row.
TEST(DIBSection, RedFirstRowsOfEveryLength) {
    for (int32_t w = 1; w <= 11; ++w) {
        SCOPED_TRACE(w);
        const auto n = static_cast<size_t>(w);
        std::vector<uint8_t> rgb(n * 3);
        for (size_t i = 0; i < rgb.size(); ++i) {
            rgb[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        std::vector<uint8_t> bgrx(n * 4 + 4, 0x5A);
        imaging::CopyRgbToBgrx(rgb.data(), bgrx.data(), w);
        for (size_t x = 0; x < n; ++x) {
            EXPECT_EQ(bgrx[x * 4], rgb[x * 3 + 2]);
            EXPECT_EQ(bgrx[x * 4 + 1], rgb[x * 3 + 1]);
            EXPECT_EQ(bgrx[x * 4 + 2], rgb[x * 3]);
            EXPECT_EQ(bgrx[x * 4 + 3], 0xFF);
        }
        EXPECT_EQ(bgrx[n * 4], 0x5A);
        std::vector<uint8_t> back(n * 3 + 4, 0x5A);
        imaging::CopyBgrxToRgb(bgrx.data(), back.data(), w);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + static_cast<long>(n * 3)), rgb);
        EXPECT_EQ(back[n * 3], 0x5A);
    }
}

TEST(DIBSection, BlitsClipToBothSurfaces) {
    auto px = MakeSurface(4, 4);
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(3, 3));
    dib.LoadPictureBlt(imaging::Bgrx32ConstView{px.data(), 4, 4, 16}, 2, 2);
    // Only the 2x2 corner at (2,2) exists in the source: DIB top-left (memory row 2) gets it.
    EXPECT_EQ(dib.View().Pixel(0, 2)[0], 2);
    EXPECT_EQ(dib.View().Pixel(1, 1)[1], 3);
    EXPECT_EQ(dib.View().Pixel(2, 0)[2], 0); // untouched, still zero

    std::vector<uint8_t> out(4 * 4 * 4, 0);
    dib.PaintPicture(imaging::Bgrx32View{out.data(), 4, 4, 16}, -1, 3);
    // Source column 1, row 0 lands at surface (0, 3); nothing else is written.
    EXPECT_EQ(out[(3 * 4 + 0) * 4 + 0], 3);
    EXPECT_EQ(out[(3 * 4 + 1) * 4 + 3], 0xFF);
    EXPECT_EQ(out[(3 * 4 + 2) * 4 + 3], 0);
    EXPECT_EQ(out[(2 * 4 + 0) * 4 + 3], 0);
}

TEST(DIBSection, ResampleSameSizeIsExactCopy) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(5, 3));
    for (int32_t i = 0; i < dib.BytesPerScanLine() * 3; ++i) {
        dib.DIBSectionBitsPtr()[i] = static_cast<uint8_t>(i * 37);
    }
    auto copy = dib.Resample(3, 5);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::equal(dib.DIBSectionBitsPtr(), dib.DIBSectionBitsPtr() + 48,
                           copy->DIBSectionBitsPtr()));
}

TEST(DIBSection, ResampleTwoByTwoToFourByFour) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(2, 2));
    const uint8_t v[2][2] = {{10, 50}, {90, 250}}; // [row][column], row 0 = bottom
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::fill_n(dib.View().Pixel(x, y), 3, v[y][x]);
        }
    }
    auto big = dib.Resample(4, 4);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->View().Pixel(0, 0)[0], 10);
    // (3, 3) samples at (0.75, 0.75): L = round(0.25*10 + 0.75*90) = 70,
    // R = round(0.25*50 + 0.75*250) = 200, result round(0.25*70 + 0.75*200) = round(167.5) = 168.
    EXPECT_EQ(big->View().Pixel(3, 3)[0], 168);
    EXPECT_EQ(big->View().Pixel(3, 3)[2], 168);
}

TEST(DIBSection, ResampleSingleRowMixesWithItself) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(3, 1));
    std::fill_n(dib.DIBSectionBitsPtr(), 9, 100);
    auto out = dib.Resample(2, 6);
    ASSERT_TRUE(out);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(out->View().Pixel(x, y)[1], 100);
        }
    }
}

} // namespace
} // namespace orv
