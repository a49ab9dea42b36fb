#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

// One 32-bit pixel (blue, green, red, fourth byte) in a 1 x 1 picture.
DibPtr OnePixel32(uint8_t b, uint8_t g, uint8_t r, uint8_t fourth) {
    DibPtr dib(FreeImage_Allocate(1, 1, 32));
    BYTE* p = FreeImage_GetBits(dib.get());
    p[FI_RGBA_BLUE] = b;
    p[FI_RGBA_GREEN] = g;
    p[FI_RGBA_RED] = r;
    p[FI_RGBA_ALPHA] = fourth;
    return dib;
}

TEST(FreeImageConvert, AlphaCmykAndPixellessImages) {
    const uint32_t back = 0x00FF0000; // blue
    // Half transparent red over blue.
    DibPtr dib = OnePixel32(0, 0, 255, 128);
    format::PixelBuffer out = format::ConvertToBgrx32(dib.get(), back);
    ASSERT_FALSE(out.Empty());
    EXPECT_NEAR(out.Data()[0], 127, 1);
    EXPECT_EQ(out.Data()[1], 0);
    EXPECT_NEAR(out.Data()[2], 128, 1);
    EXPECT_EQ(out.Data()[3], 0xFF);

    // A 32-bit picture whose fourth byte is 0 everywhere carries no alpha.
    dib = OnePixel32(10, 20, 30, 0);
    out = format::ConvertToBgrx32(dib.get(), back);
    EXPECT_EQ(out.Data()[0], 10);
    EXPECT_EQ(out.Data()[2], 30);

    // CMYK samples in file order: pure cyan is (red 0, green 255, blue 255).
    dib = OnePixel32(0, 0, 0, 0);
    BYTE* p = FreeImage_GetBits(dib.get());
    p[0] = 255; // cyan
    FreeImage_CreateICCProfile(dib.get(), nullptr, 0);
    FreeImage_GetICCProfile(dib.get())->flags |= FIICC_COLOR_IS_CMYK;
    out = format::ConvertToBgrx32(dib.get(), back);
    EXPECT_EQ(out.Data()[0], 255);
    EXPECT_EQ(out.Data()[1], 255);
    EXPECT_EQ(out.Data()[2], 0);

    // A header without pixels cannot be converted.
    FIMEMORY* memory = FreeImage_OpenMemory();
    const DibPtr picture = fixtures::MakeBitmap(fixtures::Kind::Rgb24, 4, 4);
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_BMP, picture.get(), memory));
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    const DibPtr header(FreeImage_LoadFromMemory(FIF_BMP, memory, FIF_LOAD_NOPIXELS));
    FreeImage_CloseMemory(memory);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(format::ConvertToBgrx32(header.get(), back).Empty());
}

TEST(FreeImageConvert, NarrowPicturesAndEveryKind) {
    for (const auto kind :
         {fixtures::Kind::Rgb24, fixtures::Kind::Palette4, fixtures::Kind::Bilevel,
          fixtures::Kind::Rgb565, fixtures::Kind::Grey16}) {
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}}) {
            const DibPtr dib = fixtures::MakeBitmap(kind, w, h);
            const format::PixelBuffer out = format::ConvertToBgrx32(dib.get(), 0);
            ASSERT_EQ(out.Width(), w);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const fixtures::Bgr want = fixtures::PatternColour(kind, x, y);
                    const uint8_t* got = out.Row(y) + x * 4;
                    EXPECT_EQ((fixtures::Bgr{got[0], got[1], got[2]}), want) << x << "," << y;
                }
            }
        }
    }
}

// libtiff's messages go to the module's last message, not to the terminal: FreeImage's, whose
// reading of the fixture's EXIF tags makes libtiff complain of tags it does not know, and the
// TIFF decoder's, for a file cut short.
TEST(FreeImageMessages, LibraryMessagesAreCaptured) {
    const fixtures::TempFolder folder;
    const fixtures::WritableFormat* tiff = nullptr;
    for (const auto& format : fixtures::WritableFormats()) {
        if (std::string(format.name) == "tif24") {
            tiff = &format;
        }
    }
    ASSERT_NE(tiff, nullptr);
    const std::string path = fixtures::WriteFixture(*tiff, folder.Path());
    std::vector<uint8_t> cut = fixtures::ReadBytes(path);
    cut.resize(cut.size() - 16);
    const std::string cutPath = folder.File("cut.tif");
    fixtures::WriteBytes(cutPath, cut);
    testing::internal::CaptureStderr();
    {
        const modFreeImage::Session session;
        modFreeImage::ClearLastMessage();
        FIBITMAP* dib = FreeImage_Load(FIF_TIFF, path.c_str(), 0);
        ASSERT_NE(dib, nullptr);
        FreeImage_Unload(dib);
    }
    EXPECT_NE(modFreeImage::LastMessage().find("tag"), std::string::npos)
        << modFreeImage::LastMessage();
    const modFreeImage::DecodeResult result = modFreeImage::DecodeFile(path, {});
    ASSERT_TRUE(result.Ok());
    modFreeImage::DecodeFile(cutPath, {});
    EXPECT_FALSE(modFreeImage::LastMessage().empty());
    const std::string printed = testing::internal::GetCapturedStderr();
#ifdef NDEBUG
    EXPECT_EQ(printed, "");
#endif

    // A failure's own text when no library spoke first.
    fixtures::WriteBytes(folder.File("a.xyz"), {'n', 'o', 'n', 'e'});
    modFreeImage::DecodeFile(folder.File("a.xyz"), {});
    EXPECT_EQ(modFreeImage::LastMessage(), "File format not supported (xyz)");
    modFreeImage::DecodeFile(folder.File("missing.xyz"), {});
    EXPECT_EQ(modFreeImage::LastMessage(), "File does not exist");
}

} // namespace
} // namespace orv
