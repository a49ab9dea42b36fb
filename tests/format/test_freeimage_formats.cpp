// FreeImage's formats that the registry lists after the codec libraries' (HDR, PFM, SGI, XPM,
// XBM, DDS, JPEG 2000): each opens a small file that ImageMagick writes in the test, decoded as
// the viewer decodes it (the format of the extension first), with ImageMagick's own reading of
// the file as the trusted picture. Also TIFF's associated alpha, which FreeImage leaves
// premultiplied.

#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

DecodeResult DecodeAsTheViewer(const std::string& path) {
    DecodeOptions options;
    options.forceType = format::FifFromExtension(path);
    return DecodeFile(path, options);
}

TEST(FreeImageFormats, EachOpensAFileOfAnIndependentEncoderWithItsPixels) {
    const fixtures::TempFolder folder;
    const std::string source = folder.File("source.png");
    // Odd sizes, so that a format that rounds to blocks shows it.
    // 8 bits a channel: FreeImage reads no 16-bit SGI.
    ASSERT_TRUE(RunTool({"convert", "-size", "41x27", "-depth", "8", "gradient:red-blue", source}));
    // Whole blocks of 4 x 4 pixels, and half transparent.
    const std::string blocks = folder.File("blocks.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "40x24", "-depth", "8", "gradient:red-blue", blocks}));
    const std::string alpha = folder.File("alpha.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "41x27", "-depth", "8",
                         "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.3)", alpha}));
    const std::string bilevel = folder.File("bilevel.png");
    ASSERT_TRUE(RunTool({"convert", source, "-monochrome", bilevel}));
    enum class Compare { Exact, Lossy };
    struct Case {
        const char* file;
        int32_t format;
        std::vector<std::string> options;
        const std::string& from;
        Compare compare;
    };
    const Case cases[] = {
        {"a.sgi", FIF_SGI, {}, source, Compare::Exact},
        {"a.rgb", FIF_SGI, {}, source, Compare::Exact},
        {"a.xpm", FIF_XPM, {}, source, Compare::Exact},
        {"a.xbm", FIF_XBM, {}, bilevel, Compare::Exact},
        {"plain.dds", FIF_DDS, {"-define", "dds:compression=none"}, source, Compare::Exact},
        {"dxt1.dds", FIF_DDS, {"-define", "dds:compression=dxt1"}, blocks, Compare::Lossy},
        // Of a size FreeImage cut to whole blocks (40 x 24).
        {"odd.dds", FIF_DDS, {"-define", "dds:compression=dxt1"}, source, Compare::Lossy},
        {"dxt3.dds", FIF_DDS, {"-define", "dds:compression=dxt3"}, alpha, Compare::Lossy},
        {"dxt5.dds", FIF_DDS, {"-define", "dds:compression=dxt5"}, alpha, Compare::Lossy},
        {"a.j2k", FIF_J2K, {}, source, Compare::Lossy},
        {"a.jp2", FIF_JP2, {}, source, Compare::Lossy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = folder.File(c.file);
        std::vector<std::string> make{"convert", c.from};
        make.insert(make.end(), c.options.begin(), c.options.end());
        // ImageMagick takes .rgb for raw samples unless told the format.
        make.push_back(std::string(c.file) == "a.rgb" ? "SGI:" + file : file);
        ASSERT_TRUE(RunTool(make));
        const std::string trusted = folder.File(std::string(c.file) + "-magick.png");
        // Transparent pixels over white, the decoder's default background.
        ASSERT_TRUE(RunTool({"convert", file, "-background", "white", "-flatten", "-depth", "8",
                             "PNG24:" + trusted}));

        const DecodeResult result = DecodeAsTheViewer(file);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, c.format);
        const DecodeResult reference = DecodeFile(trusted, {});
        ASSERT_TRUE(reference.Ok());
        EXPECT_EQ(result.pixels.Width(), reference.pixels.Width());
        EXPECT_EQ(result.pixels.Height(), reference.pixels.Height());
        if (std::string(c.file) == "dxt1.dds") {
            // Where FreeImage decoded the whole picture, the pixels are its own.
            FIBITMAP* dib = FreeImage_Load(FIF_DDS, file.c_str(), 0);
            ASSERT_NE(dib, nullptr);
            EXPECT_TRUE(
                fixtures::SamePixels(result.pixels, format::ConvertToBgrx32(dib, 0xFFFFFF)));
            FreeImage_Unload(dib);
        }
        if (c.compare == Compare::Exact) {
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, reference.pixels))
                << fixtures::Psnr(result.pixels, reference.pixels) << " dB";
        } else {
            EXPECT_GE(fixtures::Psnr(result.pixels, reference.pixels), 40.0);
        }
    }
}

// High dynamic range pictures are tone-mapped, so only their size and which way up they are can
// be compared with the source: its top row is red, its bottom row blue. PFM keeps its rows
// bottom to top, which FreeImage reads upside down.
TEST(FreeImageFormats, HighDynamicRangePicturesOpenUpright) {
    const fixtures::TempFolder folder;
    const std::string source = folder.File("source.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "20x16", "gradient:red-blue", source}));
    const std::pair<const char*, int32_t> cases[] = {{"a.hdr", FIF_HDR}, {"a.pfm", FIF_PFM}};
    for (const auto& [name, fif] : cases) {
        SCOPED_TRACE(name);
        const std::string file = folder.File(name);
        ASSERT_TRUE(RunTool({"convert", source, file}));
        const DecodeResult result = DecodeAsTheViewer(file);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, fif);
        ASSERT_EQ(result.pixels.Width(), 20);
        ASSERT_EQ(result.pixels.Height(), 16);
        const uint8_t* top = result.pixels.Row(0);
        const uint8_t* bottom = result.pixels.Row(15);
        // Blue, green, red in memory order.
        EXPECT_GT(top[2], top[0]);
        EXPECT_GT(bottom[0], bottom[2]);
    }
}

// A TIFF whose alpha is associated holds colours premultiplied by it; composed over the
// background it must look as the same picture with straight alpha does, at 8 and 16 bits a
// channel.
TEST(FreeImageFormats, TiffWithAssociatedAlphaIsComposedLikeStraightAlpha) {
    const fixtures::TempFolder folder;
    const std::string source = folder.File("source.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "24x16", "-depth", "16",
                         "gradient:rgba(255,40,0,0.9)-rgba(0,80,255,0.2)", source}));
    DecodeOptions options;
    options.backColor = 0x00FFFFFF;
    options.forceType = FIF_TIFF;
    for (const char* depth : {"8", "16"}) {
        SCOPED_TRACE(depth);
        DecodeResult results[2];
        const char* const kinds[] = {"associated", "unassociated"};
        for (int i = 0; i < 2; ++i) {
            const std::string file = folder.File(std::string(kinds[i]) + depth + ".tif");
            ASSERT_TRUE(RunTool({"convert", source, "-depth", depth, "-define",
                                 std::string("tiff:alpha=") + kinds[i], file}));
            results[i] = DecodeFile(file, options);
            ASSERT_TRUE(results[i].Ok()) << results[i].error.description;
        }
        EXPECT_GE(fixtures::Psnr(results[0].pixels, results[1].pixels), 45.0);
    }
}

// Floating-point TIFF holds values from 0 to 1 as an 8-bit picture does from 0 to 255: shown
// as they are, not tone-mapped (washed out), stretched (grey), or read as integers (half
// floats, nearly black).
TEST(FreeImageFormats, FloatTiffsShowTheirValues) {
    const fixtures::TempFolder folder;
    const std::string source = folder.File("source.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "24x16", "-depth", "8", "gradient:red-blue", source}));
    const std::string grey = folder.File("grey.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "24x16", "-depth", "8", "gradient:gray30-gray70",
                         "-colorspace", "gray", grey}));
    struct Case {
        const char* file;
        const std::string& from;
        const char* depth;
        const char* extra;
    };
    const Case cases[] = {
        {"rgb32.tif", source, "32", "-type TrueColor"},
        {"grey32.tif", grey, "32", "-type Grayscale"},
        {"rgba16.tif", source, "16", "-alpha set -type TrueColorAlpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = folder.File(c.file);
        // ImageMagick warns of the predictor tag and exits with 1 after writing the file.
        ASSERT_TRUE(RunTool({"sh", "-c",
                             "convert '" + c.from + "' " + c.extra + " -depth " + c.depth +
                                 " -define quantum:format=floating-point -compress none '" + file +
                                 "' 2>/dev/null; test -s '" + file + "'"}));
        const DecodeResult result = DecodeAsTheViewer(file);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        const DecodeResult reference = DecodeFile(c.from, {});
        ASSERT_TRUE(reference.Ok());
        EXPECT_GE(fixtures::Psnr(result.pixels, reference.pixels), 45.0);
    }
}

// The transparent part of an OpenEXR picture shows the background, not black. Debian offers
// no independent OpenEXR writer short of a large image suite, so FreeImage writes this file.
TEST(FreeImageFormats, ExrTransparencyShowsTheBackground) {
    const fixtures::TempFolder folder;
    FIBITMAP* dib = FreeImage_AllocateT(FIT_RGBAF, 8, 4);
    ASSERT_NE(dib, nullptr);
    for (unsigned y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(dib, static_cast<int>(y)));
        for (unsigned x = 0; x < 8; ++x) {
            row[x] = x < 4 ? FIRGBAF{0, 0, 0, 0} : FIRGBAF{0.5F, 0.5F, 0.5F, 1};
        }
    }
    const std::string file = folder.File("alpha.exr");
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, dib, file.c_str(), 0));
    FreeImage_Unload(dib);
    DecodeOptions options;
    options.forceType = FIF_EXR;
    options.backColor = 0x00336699;
    const DecodeResult result = DecodeFile(file, options);
    ASSERT_TRUE(result.Ok()) << result.error.description;
    for (int32_t y = 0; y < 4; ++y) {
        const uint8_t* row = result.pixels.Row(y);
        EXPECT_EQ(row[0], 0x33);
        EXPECT_EQ(row[1], 0x66);
        EXPECT_EQ(row[2], 0x99);
        // The opaque half keeps its grey.
        EXPECT_EQ(row[4 * 6], row[4 * 6 + 2]);
        EXPECT_GT(row[4 * 6], 0x40);
    }
}

} // namespace
} // namespace orv
