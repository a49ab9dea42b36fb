// The EXIF orientation rewrite that runs in the decoder process on the file's own bytes: the
// tag is set to 1 in either byte order, and a block that does not hold together is refused
// without a read outside it.

#include "picturebox/format/PictureMetadata.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::format {
namespace {

// "Exif\0\0" and a TIFF structure whose first directory holds `entries` entries, the first of
// them `tag` of `type` with the value 6.
std::string Exif(bool little, uint16_t tag, uint16_t type, uint16_t entries = 1) {
    const auto u16 = [little](uint16_t v) {
        return little ? std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}
                      : std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
    };
    const auto u32 = [&](uint32_t v) {
        return little ? u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16))
                      : u16(static_cast<uint16_t>(v >> 16)) + u16(static_cast<uint16_t>(v));
    };
    std::string block("Exif\0\0", 6);
    block += little ? "II" : "MM";
    block += u16(42) + u32(8) + u16(entries);
    block += u16(tag) + u16(type) + u32(1) + u16(6) + u16(0);
    block += u32(0);
    return block;
}

TEST(ExifOrientation, IsSetToOneInBothByteOrders) {
    for (const bool little : {true, false}) {
        std::string block = Exif(little, 0x0112, 3);
        ASSERT_TRUE(SetExifOrientationToNormal(block));
        const std::string expected =
            little ? std::string("\x01\x00", 2) : std::string("\x00\x01", 2);
        EXPECT_EQ(block.substr(6 + 8 + 2 + 8, 2), expected) << little;
    }
}

TEST(ExifOrientation, MalformedBlocksAreRefusedUnchanged) {
    struct Case {
        const char* what;
        std::string block;
    };
    std::string truncated = Exif(true, 0x0112, 3);
    truncated.resize(20);
    std::string badOrder = Exif(true, 0x0112, 3);
    badOrder[6] = 'X';
    std::string badSignature = Exif(true, 0x0112, 3);
    badSignature[0] = 'e';
    const Case cases[] = {
        {"empty", std::string()},
        {"truncated directory", truncated},
        {"unknown byte order", badOrder},
        {"no signature", badSignature},
        {"more entries than bytes", Exif(true, 0x0112, 3, 500)},
        {"orientation of the wrong type", Exif(false, 0x0112, 4)},
    };
    for (const Case& c : cases) {
        std::string block = c.block;
        EXPECT_FALSE(SetExifOrientationToNormal(block)) << c.what;
        EXPECT_EQ(block, c.block) << c.what;
    }
    // A directory without the tag needs no change.
    std::string other = Exif(true, 0x010f, 2);
    const std::string before = other;
    EXPECT_TRUE(SetExifOrientationToNormal(other));
    EXPECT_EQ(other, before);
}

} // namespace
} // namespace orv::format
