// The chain of decoders: the format a file's content shows when the forced one refuses it,
// Qt's readers after FreeImage, and failures that name the format and the reason.

#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "tests/picturebox/support/ExternalTools.h"
#include "tests/picturebox/support/TempFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

constexpr uint32_t kBackColor = 0x00336699;

DecodeResult Decode(const std::string& path, int32_t forceType = -1) {
    DecodeOptions options;
    options.forceType = forceType;
    options.backColor = kBackColor;
    return DecodeFile(path, options);
}

class DecoderChain : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    std::string File(const std::string& name) const { return m_folder.File(name); }
};

// Bitmaps as ImageMagick writes them by default (info header of 124 bytes), which FreeImage
// refuses and Qt's reader opens; each compared with ImageMagick's own reading of it as PNG.
TEST_F(DecoderChain, NewerBitmapHeadersOpenThroughTheNextDecoder) {
    ASSERT_TRUE(RunTool({"convert", "-size", "100x80", "-depth", "8",
                         "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.25)", File("alpha.png")}));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool fromAlpha;
    };
    const Case cases[] = {
        {"default", {}, false},
        {"truecolour", {"-type", "TrueColor"}, false},
        {"palette8", {"-type", "Palette", "-compress", "None"}, false},
        {"rle8", {"-type", "Palette", "-compress", "RLE"}, false},
        {"bilevel1", {"-monochrome"}, false},
        {"alpha32", {"-type", "TrueColorAlpha"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = File(std::string(c.name) + ".bmp");
        std::vector<std::string> command{"convert"};
        if (c.fromAlpha) {
            command.push_back(File("alpha.png"));
        } else {
            command.insert(command.end(), {"-size", "100x80", "gradient:red-blue"});
        }
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.push_back(bmp);
        ASSERT_TRUE(RunTool(command));
        const std::string png = File(std::string(c.name) + "-ref.png");
        ASSERT_TRUE(RunTool({"convert", bmp, png}));

        // FreeImage alone refuses every one of them.
        FIBITMAP* freeImage = FreeImage_Load(FIF_BMP, bmp.c_str(), 0);
        EXPECT_EQ(freeImage, nullptr);
        FreeImage_Unload(freeImage);

        const DecodeResult result = Decode(bmp, format::kFifBmp);
        ASSERT_TRUE(result.Ok()) << result.errorDescription;
        EXPECT_EQ(result.format, FIF_BMP);
        const DecodeResult reference = Decode(png);
        ASSERT_TRUE(reference.Ok());
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, reference.pixels))
            << fixtures::Psnr(result.pixels, reference.pixels) << " dB";
    }
}

// The viewer forces the format of the extension; a file whose content is another format opens
// as that format instead.
TEST_F(DecoderChain, ContentDecidesWhenTheForcedFormatRefuses) {
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("p.png")}));
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("j.jpg")}));
    ASSERT_TRUE(RunTool({"cp", File("p.png"), File("png.jpg")}));
    ASSERT_TRUE(RunTool({"cp", File("j.jpg"), File("jpeg.png")}));
    ASSERT_TRUE(RunTool({"cp", File("p.png"), File("gm.psd")}));
    struct Case {
        const char* file;
        int32_t forced;
        int32_t decodedAs;
    };
    const Case cases[] = {
        {"png.jpg", FIF_JPEG, FIF_PNG}, {"jpeg.png", FIF_PNG, FIF_JPEG},
        {"gm.psd", FIF_PSD, FIF_PNG},   {"p.png", FIF_PNG, FIF_PNG},
        {"p.png", 999, FIF_PNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " forced " + std::to_string(c.forced));
        const DecodeResult result = Decode(File(c.file), c.forced);
        ASSERT_TRUE(result.Ok()) << result.errorDescription;
        EXPECT_EQ(result.format, c.decodedAs);
        EXPECT_EQ(result.pixels.Width(), 30);
        EXPECT_EQ(result.pixels.Height(), 20);
    }
}

// A file that no decoder reads names its format and the reason, never an empty text.
TEST_F(DecoderChain, FailuresNameTheFormatAndTheReason) {
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("p.png")}));
    ASSERT_TRUE(RunTool({"truncate", "-s", "60", File("p.png")}));
    struct Case {
        std::string file;
        const char* format;
        const char* reason; // nullptr: any text the library gives
    };
    const Case cases[] = {
        {File("p.png"), "PNG", nullptr},
        {File("missing.jpg"), "JPEG", "the file is empty or cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodeResult result = Decode(c.file);
        EXPECT_EQ(result.errorCode, 170);
        const std::string prefix =
            std::string("Unable to convert bitmap to DIP section (") + c.format + ": ";
        if (c.reason != nullptr) {
            EXPECT_EQ(result.errorDescription, prefix + c.reason + ")");
        } else {
            EXPECT_TRUE(result.errorDescription.starts_with(prefix)) << result.errorDescription;
            EXPECT_TRUE(result.errorDescription.ends_with(")")) << result.errorDescription;
            EXPECT_GT(result.errorDescription.size(), prefix.size() + 1);
        }
    }
}

} // namespace
} // namespace orv
