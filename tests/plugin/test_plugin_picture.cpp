// Pictures across the plug-in boundary: a buffer from the other side is copied only when its
// description can be trusted, and owned buffers are given back exactly once.

#include "common/core/OrvError.h"
#include "picturebox/plugin/PluginPicture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace orv::plugin {
namespace {

TEST(PluginPicture, ABufferWithPaddedRowsIsCopiedWithOpaquePixels) {
    // 2 x 2 pixels in rows of 12 bytes; the unused byte holds junk.
    std::vector<uint8_t> bytes = {1, 2, 3, 0, 4,  5,  6,  7,  99, 99, 99, 99,
                                  7, 8, 9, 0, 10, 11, 12, 13, 99, 99, 99, 99};
    const OrvPixelBuffer buffer{2,       2,       12, ORV_PIXEL_FORMAT_BGRX32, bytes.data(),
                                nullptr, nullptr, 24};
    const Picture picture = PictureFromBuffer(buffer);
    ASSERT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(3, 2, 1));
    EXPECT_EQ(picture.pixel(1, 1), qRgb(12, 11, 10));
    bytes[0] = 50; // a copy, not a view
    EXPECT_EQ(picture.pixel(0, 0), qRgb(3, 2, 1));
}

TEST(PluginPicture, UntrustworthyDescriptionsAreRefusedAsInvalidPictures) {
    uint8_t bytes[64] = {};
    struct Case {
        const char* what;
        OrvPixelBuffer buffer;
    };
    const Case cases[] = {
        {"unknown format", {2, 2, 8, 7, bytes, nullptr, nullptr, 64}},
        {"stride shorter than a row",
         {4, 2, 12, ORV_PIXEL_FORMAT_BGRX32, bytes, nullptr, nullptr, 64}},
        {"negative width", {-2, 2, 8, ORV_PIXEL_FORMAT_BGRX32, bytes, nullptr, nullptr, 64}},
        {"no rows", {2, 0, 8, ORV_PIXEL_FORMAT_BGRX32, bytes, nullptr, nullptr, 64}},
        {"no data", {2, 2, 8, ORV_PIXEL_FORMAT_BGRX32, nullptr, nullptr, nullptr, 64}},
        {"rows past the length", {2, 9, 8, ORV_PIXEL_FORMAT_BGRX32, bytes, nullptr, nullptr, 64}},
        {"length missing", {2, 2, 8, ORV_PIXEL_FORMAT_BGRX32, bytes, nullptr, nullptr, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            PictureFromBuffer(c.buffer);
            ADD_FAILURE() << "accepted";
        } catch (const OrvError& error) {
            EXPECT_EQ(error.Number(), 481);
        }
    }
    const OrvPixelBuffer empty{0, 0, 0, ORV_PIXEL_FORMAT_BGRX32, nullptr, nullptr, nullptr, 0};
    EXPECT_TRUE(PictureFromBuffer(empty).isNull());
}

// A version 1 buffer has no length: rows that run into memory that is not mapped are refused
// instead of crashing the reader, and readable rows are copied as before.
TEST(PluginPicture, VersionOneRowsAreReadWithoutFaulting) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* memory = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(munmap(memory + page, page), 0);
    const auto rows = static_cast<int32_t>(page / 16);
    const OrvPixelBuffer fits{4, rows, 16, ORV_PIXEL_FORMAT_BGRX32, memory, nullptr, nullptr, 0};
    EXPECT_EQ(PictureFromBuffer(fits, ORV_PLUGIN_ABI_VERSION_1).size(), QSize(4, rows));
    const OrvPixelBuffer overruns{4,      rows + 1, 16,      ORV_PIXEL_FORMAT_BGRX32,
                                  memory, nullptr,  nullptr, 0};
    try {
        PictureFromBuffer(overruns, ORV_PLUGIN_ABI_VERSION_1);
        ADD_FAILURE() << "accepted";
    } catch (const OrvError& error) {
        EXPECT_EQ(error.Number(), 481);
    }
    munmap(memory, page);
}

TEST(PluginPicture, BorrowedPixelsAreAPrivateCopyAndOwnedOnesAreReleasedOnce) {
    Picture shown(3, 2, QImage::Format_RGB32);
    shown.fill(qRgb(10, 20, 30));
    Picture handedOut = shown;
    OrvPixelBuffer borrowed = BorrowPixels(handedOut);
    EXPECT_EQ(borrowed.release, nullptr);
    borrowed.data[0] = 0xFF; // writing through the buffer leaves the shown picture alone
    EXPECT_EQ(shown.pixel(0, 0), qRgb(10, 20, 30));

    OrvPixelBuffer owned = CopyToOwnedBuffer(shown);
    ASSERT_NE(owned.release, nullptr);
    EXPECT_EQ(PictureFromBuffer(owned), shown);
    ReleaseBuffer(owned);
    EXPECT_EQ(owned.data, nullptr);
    EXPECT_EQ(owned.release, nullptr);
    ReleaseBuffer(owned); // nothing left to give back
}

} // namespace
} // namespace orv::plugin
