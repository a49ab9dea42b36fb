// TIFF through libtiff against the FreeImage path it replaced: the same pixels for TIFFs of every
// common layout made by ImageMagick, where FreeImage read them correctly; a trusted decode where
// it did not; the layouts it leaves to FreeImage; the first page and the page count; damaged
// files handled quietly; CMYK through its embedded profile.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/TiffFloat.h"
#include "picturebox/format/modFreeImage.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeMemory;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

constexpr uint32_t kBackColor = 0x00336699;

// What the FreeImage path made of a TIFF: FreeImage's loader, then the corrections the decoder
// applied to its bitmap (associated alpha, floating-point values), then the conversion to BGRX.
struct FreeImageDecode {
    format::PixelBuffer pixels;
    int32_t bitsPerPixel = 0;
    bool transparent = false;
};

FreeImageDecode DecodeWithFreeImage(const std::vector<uint8_t>& bytes, bool associated,
                                    bool halfFloats) {
    const modFreeImage::Session session;
    FreeImageDecode decoded;
    FIMEMORY* memory =
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_TIFF, memory, 0);
    if (dib != nullptr) {
        if (associated) {
            format::Unpremultiply(dib);
        }
        if (FIBITMAP* display = format::DisplayFloatPicture(dib, halfFloats)) {
            FreeImage_Unload(dib);
            dib = display;
        }
        decoded.pixels = format::ConvertToBgrx32(dib, kBackColor);
        decoded.bitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib));
        decoded.transparent = format::ReadMetadata(dib).transparent;
        FreeImage_Unload(dib);
    }
    FreeImage_CloseMemory(memory);
    return decoded;
}

// The TIFF decoder alone, without the chain around it.
bool TiffDecoderTakes(const std::vector<uint8_t>& bytes, format::CodecOutput& output) {
    format::CodecInput input;
    input.data = bytes.data();
    input.size = bytes.size();
    input.backColor = kBackColor;
    return format::DecodeTiff(input, output);
}

DecodeResult DecodeTiff(const std::vector<uint8_t>& bytes) {
    DecodeOptions options;
    options.forceType = FIF_TIFF;
    options.backColor = kBackColor;
    return DecodeMemory(bytes.data(), bytes.size(), "picture.tif", options);
}

class TiffDecoder : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    std::string File(const std::string& name) const { return m_folder.File(name); }

    // A textured picture with an alpha ramp, 16 bits a channel, of odd size.
    void MakeSource() {
        ASSERT_TRUE(RunTool(
            {"convert",         "-seed",       "5",          "-size",  "67x45",
             "plasma:fractal",  "(",           "-size",      "45x67",  "gradient:black-white",
             "-rotate",         "90",          ")",          "-alpha", "off",
             "-compose",        "CopyOpacity", "-composite", "-depth", "16",
             File("source.png")}));
    }

    // Runs convert on the source with the options and writes name; ImageMagick warns of tags of
    // its own and may exit with 1 after writing a good file, so only the file is checked.
    std::vector<uint8_t> Make(const std::string& name, const std::vector<std::string>& options) {
        std::string command = "convert '" + File("source.png") + "'";
        for (const std::string& option : options) {
            command += " '" + option + "'";
        }
        const std::string path = File(name);
        command += " '" + path + "' 2>/dev/null; test -s '" + path + "'";
        EXPECT_TRUE(RunTool({"sh", "-c", command})) << name;
        return fixtures::ReadBytes(path);
    }
};

// Every layout the common writers make that FreeImage read correctly decodes to FreeImage's
// bytes, through libtiff.
TEST_F(TiffDecoder, SamePixelsAsFreeImage) {
    MakeSource();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool associated = false;
        bool halfFloats = false;
        // When given, tiffcp's options that rewrite ImageMagick's file.
        std::vector<std::string> tiffcp = {};
    };
    const std::vector<std::string> opaque8{"-alpha", "off", "-depth", "8"};
    const auto with = [](std::vector<std::string> base, const std::vector<std::string>& more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    const Case cases[] = {
        {"rgb8", with(opaque8, {"-compress", "none"})},
        {"rgb8-lzw-predictor", with(opaque8, {"-compress", "lzw", "-define", "tiff:predictor=2"})},
        {"rgb8-zip", with(opaque8, {"-compress", "zip"})},
        {"rgb8-big-endian", with(opaque8, {"-endian", "MSB"})},
        {"rgb8-strips-of-7", with(opaque8, {"-define", "tiff:rows-per-strip=7"})},
        {"rgb8-tiled", with(opaque8, {"-define", "tiff:tile-geometry=16x16"})},
        {"rgb8-jpeg", with(opaque8, {"-compress", "jpeg", "-quality", "90"})},
        // JPEG-compressed YCbCr, subsampled, as libtiff's own tools write it.
        {"ycbcr-jpeg", opaque8, false, false, {"-c", "jpeg:90", "-r", "16"}},
        {"rgba8", {"-depth", "8", "-define", "tiff:alpha=unassociated"}},
        {"rgba8-associated", {"-depth", "8", "-define", "tiff:alpha=associated"}, true},
        {"rgb16", {"-alpha", "off", "-depth", "16"}},
        {"rgba16", {"-depth", "16", "-define", "tiff:alpha=unassociated"}},
        {"rgba16-associated", {"-depth", "16", "-define", "tiff:alpha=associated"}, true},
        {"grey8", with(opaque8, {"-colorspace", "Gray"})},
        {"grey8-min-is-white",
         with(opaque8, {"-colorspace", "Gray", "-define", "tiff:photometric=min-is-white"})},
        {"grey4", {"-alpha", "off", "-colorspace", "Gray", "-depth", "4"}},
        {"grey16", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}},
        {"bilevel", {"-alpha", "off", "-monochrome"}},
        {"bilevel-fax", {"-alpha", "off", "-monochrome", "-compress", "Group4"}},
        {"palette8", with(opaque8, {"-colors", "200", "-type", "Palette"})},
        {"palette4", with(opaque8, {"-colors", "12", "-type", "Palette", "-depth", "4"})},
        {"float-rgb",
         {"-alpha", "off", "-depth", "32", "-define", "quantum:format=floating-point"}},
        {"float-grey",
         {"-alpha", "off", "-colorspace", "Gray", "-depth", "32", "-define",
          "quantum:format=floating-point"}},
        {"half-rgba",
         {"-depth", "16", "-define", "quantum:format=floating-point", "-compress", "none"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Make(std::string(c.name) + ".tif", c.options);
        if (!c.tiffcp.empty()) {
            std::vector<std::string> rewrite{"tiffcp"};
            rewrite.insert(rewrite.end(), c.tiffcp.begin(), c.tiffcp.end());
            rewrite.insert(rewrite.end(), {File(std::string(c.name) + ".tif"), File("tiffcp.tif")});
            ASSERT_TRUE(RunTool(rewrite));
            bytes = fixtures::ReadBytes(File("tiffcp.tif"));
        }
        const FreeImageDecode expected = DecodeWithFreeImage(bytes, c.associated, c.halfFloats);
        ASSERT_FALSE(expected.pixels.Empty());
        format::CodecOutput output;
        ASSERT_TRUE(TiffDecoderTakes(bytes, output)) << output.reason;
        const DecodeResult result = DecodeTiff(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
            << "PSNR " << fixtures::Psnr(result.pixels, expected.pixels);
        EXPECT_EQ(result.sourceBitsPerPixel, expected.bitsPerPixel);
        EXPECT_EQ(result.hasTransparency, expected.transparent);
        EXPECT_EQ(result.pixels.Width(), 67);
        EXPECT_EQ(result.pixels.Height(), 45);
    }
}

// Where FreeImage was wrong, the picture as ImageMagick shows it: grey with alpha (FreeImage
// kept one alpha value per grey level, the last one met, for the whole picture) and 2-bit grey
// (FreeImage refused it).
TEST_F(TiffDecoder, LayoutsFreeImageMisreadShowAsImageMagickShowsThem) {
    MakeSource();
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"grey-alpha8", {"-colorspace", "Gray", "-depth", "8"}},
        {"grey-alpha16", {"-colorspace", "Gray", "-depth", "16"}},
        {"grey2", {"-alpha", "off", "-colorspace", "Gray", "-depth", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Make(std::string(c.name) + ".tif", c.options);
        format::CodecOutput output;
        ASSERT_TRUE(TiffDecoderTakes(bytes, output)) << output.reason;
        const DecodeResult result = DecodeTiff(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        const std::string reference = File(std::string(c.name) + ".png");
        ASSERT_TRUE(RunTool(
            {"convert", File(std::string(c.name) + ".tif"), "-depth", "8", "PNG32:" + reference}));
        const std::vector<uint8_t> png = fixtures::ReadBytes(reference);
        DecodeOptions options;
        options.backColor = kBackColor;
        const DecodeResult expected = DecodeMemory(png.data(), png.size(), "x.png", options);
        ASSERT_TRUE(expected.Ok());
        EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 45.0);
    }
}

// Layouts the libtiff decoder leaves alone reach FreeImage, which reads them as before.
TEST_F(TiffDecoder, OtherLayoutsAreLeftToFreeImage) {
    MakeSource();
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"planar", {"-alpha", "off", "-depth", "8", "-interlace", "Plane"}},
        {"lab", {"-alpha", "off", "-depth", "8", "-colorspace", "Lab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Make(std::string(c.name) + ".tif", c.options);
        format::CodecOutput output;
        EXPECT_FALSE(TiffDecoderTakes(bytes, output));
        EXPECT_FALSE(output.reason.empty());
        const DecodeResult result = DecodeTiff(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        const FreeImageDecode expected = DecodeWithFreeImage(bytes, false, false);
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels));
    }
}

// A file of several pages shows its first and counts them all.
TEST_F(TiffDecoder, FirstPageOfSeveral) {
    ASSERT_TRUE(RunTool({"convert", "-size", "20x10", "xc:red", "-size", "30x12", "xc:blue",
                         "-size", "8x8", "xc:lime", "-depth", "8", File("pages.tif")}));
    const DecodeResult result = DecodeTiff(fixtures::ReadBytes(File("pages.tif")));
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_EQ(result.frameCount, 3);
    ASSERT_EQ(result.pixels.Width(), 20);
    ASSERT_EQ(result.pixels.Height(), 10);
    EXPECT_EQ(result.pixels.Row(5)[2], 0xFF); // red
    EXPECT_EQ(result.pixels.Row(5)[0], 0x00);
}

// Cut-off and damaged files decode to what can be read or fail with a reason; libtiff's
// messages never reach the terminal, and a picture above the pixel limit is refused before its
// pixels are read.
TEST_F(TiffDecoder, DamagedFilesAndLimits) {
    MakeSource();
    const std::vector<uint8_t> whole =
        Make("whole.tif", {"-alpha", "off", "-depth", "8", "-compress", "lzw", "-define",
                           "tiff:rows-per-strip=4"});
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(whole.begin(), whole.begin() + whole.size() / 2);
    damaged.emplace_back(whole.begin(), whole.begin() + 12);
    for (const size_t step : {7u, 29u, 331u}) {
        std::vector<uint8_t> bytes = whole;
        for (size_t i = 8; i < bytes.size(); i += step) {
            bytes[i] ^= 0xA5;
        }
        damaged.push_back(std::move(bytes));
    }
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const DecodeResult result = DecodeTiff(damaged[i]);
        if (result.Ok()) {
            EXPECT_FALSE(result.pixels.Empty());
        } else {
            EXPECT_EQ(result.error.code, 170);
            EXPECT_NE(result.error.description.find("TIFF"), std::string::npos);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    format::CodecInput input;
    input.data = whole.data();
    input.size = whole.size();
    input.maxPixels = 67 * 45 - 1;
    format::CodecOutput output;
    EXPECT_FALSE(format::DecodeTiff(input, output));
    EXPECT_TRUE(output.tooLarge);
    EXPECT_EQ(output.width, 67u);
    EXPECT_EQ(output.height, 45u);
}

} // namespace
} // namespace orv
