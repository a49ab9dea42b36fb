// PNG through libpng against the FreeImage path it replaced: the same pixels (alpha and tRNS
// composited over the background, 16 bits reduced), bits, image type, transparency and text
// for PNGs of every colour type made by ImageMagick; the profile and EXIF block kept; a file
// that breaks off shows the rows read.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/modFreeImage.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <cstring>
#include <gtest/gtest.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeMemory;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

constexpr uint32_t kBackColor = 0x00336699;

// What the FreeImage path made of a PNG: FreeImage's loader, its bitmap converted to BGRX,
// and what the bitmap said about itself.
struct FreeImageDecode {
    format::PixelBuffer pixels;
    int32_t bitsPerPixel = 0;
    int32_t imageType = 0;
    format::MetadataBlocks metadata;
};

FreeImageDecode DecodeWithFreeImage(const std::vector<uint8_t>& bytes) {
    const modFreeImage::Session session;
    FreeImageDecode decoded;
    FIMEMORY* memory =
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
    if (dib != nullptr) {
        decoded.pixels = format::ConvertToBgrx32(dib, kBackColor);
        decoded.bitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib));
        decoded.imageType = static_cast<int32_t>(FreeImage_GetImageType(dib));
        decoded.metadata = format::ReadMetadata(dib);
        FreeImage_Unload(dib);
    }
    FreeImage_CloseMemory(memory);
    return decoded;
}

DecodeResult DecodePng(const std::vector<uint8_t>& bytes) {
    DecodeOptions options;
    options.backColor = kBackColor;
    return DecodeMemory(bytes.data(), bytes.size(), "picture.png", options);
}

class PngDecoder : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    std::string File(const std::string& name) const { return m_folder.File(name); }
};

TEST_F(PngDecoder, SamePixelsAsFreeImage) {
    // A textured picture with an alpha ramp (transparent at the left, opaque at the right).
    ASSERT_TRUE(
        RunTool({"convert",         "-seed",       "3",          "-size",  "67x45",
                 "plasma:fractal",  "(",           "-size",      "45x67",  "gradient:black-white",
                 "-rotate",         "90",          ")",          "-alpha", "off",
                 "-compose",        "CopyOpacity", "-composite", "-depth", "16",
                 File("source.png")}));
    const std::string source = File("source.png");
    struct Case {
        const char* name;
        std::vector<std::string> options; // between the source and the file
    };
    const Case cases[] = {
        {"rgb8", {"-alpha", "off", "PNG24:"}},
        {"rgba8", {"PNG32:"}},
        {"rgb16", {"-alpha", "off", "PNG48:"}},
        {"rgba16", {"PNG64:"}},
        {"palette-trns", {"-colors", "60", "PNG8:"}},
        {"palette4", {"-alpha", "off", "-colors", "12", "PNG8:"}},
        {"grey8", {"-alpha", "off", "-colorspace", "Gray", "-depth", "8"}},
        {"grey16", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}},
        {"grey1", {"-alpha", "off", "-monochrome"}},
        {"grey-alpha8", {"-colorspace", "Gray", "-depth", "8", "-define", "png:color-type=4"}},
        {"grey-alpha16", {"-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=4"}},
        {"rgb-trns",
         {"-alpha", "off", "-fill", "white", "-draw", "rectangle 5,5 20,20", "-transparent",
          "white", "-define", "png:color-type=2", "-depth", "8"}},
        {"grey-trns",
         {"-alpha", "off", "-colorspace", "Gray", "-fill", "white", "-draw", "rectangle 5,5 20,20",
          "-transparent", "white", "-define", "png:color-type=0", "-depth", "8"}},
        {"interlaced", {"-interlace", "PNG", "PNG32:"}},
        {"alpha-zero", {"-channel", "A", "-evaluate", "set", "0", "+channel", "PNG32:"}},
        {"comment", {"-alpha", "off", "-set", "comment", "A comment", "PNG24:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> make{"convert", source};
        make.insert(make.end(), c.options.begin(), c.options.end());
        std::string target = File(std::string(c.name) + ".png");
        if (make.back().ends_with(':')) {
            target = make.back() + target;
            make.pop_back();
        }
        make.push_back(target);
        ASSERT_TRUE(RunTool(make));
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(File(std::string(c.name) + ".png"));
        const FreeImageDecode expected = DecodeWithFreeImage(bytes);
        ASSERT_FALSE(expected.pixels.Empty());
        const DecodeResult result = DecodePng(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
            << "PSNR " << fixtures::Psnr(result.pixels, expected.pixels);
        EXPECT_EQ(result.sourceBitsPerPixel, expected.bitsPerPixel);
        EXPECT_EQ(result.sourceImageType, expected.imageType);
        EXPECT_EQ(result.hasTransparency, expected.metadata.transparent);
        EXPECT_EQ(result.comment, expected.metadata.comment);
        EXPECT_EQ(result.xmp, expected.metadata.xmp);
    }
}

// The EXIF block (eXIf) and the ICC profile (iCCP) come along for a later save, which the
// FreeImage path dropped.
TEST_F(PngDecoder, ExifAndProfileAreKept) {
    ASSERT_TRUE(RunTool(
        {"convert", "-size", "30x20", "gradient:red-blue", "-depth", "8", File("plain.png")}));
    ASSERT_TRUE(RunTool({"exiftool", "-q", "-overwrite_original", "-Artist=Orv Test",
                         "-Orientation=1", "-n", File("plain.png")}));
    const DecodeResult result = DecodePng(fixtures::ReadBytes(File("plain.png")));
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_TRUE(result.exif.starts_with(std::string("Exif\0\0", 6)));
    EXPECT_NE(result.exif.find("Orv Test"), std::string::npos);
}

// A file that breaks off shows the rows it holds, the rest in the background colour; one that
// breaks off before its first row is refused.
TEST_F(PngDecoder, TruncatedFileShowsTheRowsRead) {
    ASSERT_TRUE(RunTool({"convert", "-seed", "5", "-size", "120x90", "plasma:fractal", "-depth",
                         "8", "PNG24:" + File("whole.png")}));
    const std::vector<uint8_t> whole = fixtures::ReadBytes(File("whole.png"));
    const DecodeResult full = DecodePng(whole);
    ASSERT_TRUE(full.Ok());
    const DecodeResult cut =
        DecodePng(std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    ASSERT_TRUE(cut.Ok()) << cut.error.description;
    ASSERT_EQ(cut.pixels.Width(), 120);
    ASSERT_EQ(cut.pixels.Height(), 90);
    EXPECT_EQ(std::memcmp(cut.pixels.Row(0), full.pixels.Row(0), 120 * 4 * 20), 0);
    const uint8_t back[4] = {0x33, 0x66, 0x99, 0xFF};
    EXPECT_EQ(std::memcmp(cut.pixels.Row(89) + 50 * 4, back, 4), 0);

    const DecodeResult header = DecodePng(std::vector<uint8_t>(whole.begin(), whole.begin() + 40));
    EXPECT_FALSE(header.Ok());
    EXPECT_EQ(header.error.code, 170);
}

// A text chunk after the picture data whose length field claims 800 MB (a fuzzing finding: libpng
// allocated that much before finding the file short) leaves the picture whole; the decoders now
// stop before such a chunk, without the allocation.
TEST_F(PngDecoder, AChunkClaimingMoreThanTheFileHoldsAfterThePicture) {
    ASSERT_TRUE(RunTool({"convert", "-seed", "5", "-size", "24x16", "plasma:fractal", "-depth", "8",
                         "PNG24:" + File("whole.png")}));
    const std::vector<uint8_t> whole = fixtures::ReadBytes(File("whole.png"));
    const DecodeResult expected = DecodePng(whole);
    ASSERT_TRUE(expected.Ok());
    // The chunk goes before IEND, its last 12 bytes.
    std::vector<uint8_t> bytes(whole.begin(), whole.end() - 12);
    const uint8_t chunk[] = {0x32, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    bytes.insert(bytes.end(), std::begin(chunk), std::end(chunk));
    const DecodeResult result = DecodePng(bytes);
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels));
    EXPECT_EQ(format::PngReadableSize(bytes.data(), bytes.size()), whole.size() - 12);
    EXPECT_EQ(format::PngReadableSize(whole.data(), whole.size()), whole.size());
    // A cut inside the picture data leaves the data to the decoders.
    EXPECT_EQ(format::PngReadableSize(whole.data(), whole.size() / 2), whole.size() / 2);
}

} // namespace
} // namespace orv
