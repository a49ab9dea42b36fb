// Animated pictures: the first frame is shown as a viewer of the format shows it (a GIF frame
// composed on its logical screen, the first frame of an APNG, WebP or AVIF sequence), and the
// frame count is read from the container. Fixtures are made by ImageMagick, apngasm, img2webp,
// avifenc and cjxl in the test.

#include "picturebox/format/FrameCount.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/SystemReader.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

constexpr uint32_t kBackColor = 0x00336699;

// The pixel at x, y as 0xRRGGBB.
uint32_t PixelAt(const format::PixelBuffer& pixels, int32_t x, int32_t y) {
    const uint8_t* p = pixels.Row(y) + 4 * x;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        // Numbered, as apngasm takes its frames.
        const char* const colours[] = {"red", "blue", "lime"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(RunTool({"convert", "-size", "30x20", std::string("xc:") + colours[i],
                                 "PNG24:" + File("frame" + std::to_string(i + 1) + ".png")}));
        }
    }
    std::string File(const std::string& name) const { return m_folder.File(name); }

    fixtures::TempFolder m_folder;
};

TEST_F(Animation, TheFirstFrameIsShownAndTheFramesAreCounted) {
    const std::string red = File("frame1.png");
    const std::string blue = File("frame2.png");
    const std::string lime = File("frame3.png");
    struct Case {
        const char* file;
        std::vector<std::string> make;
        int32_t frames;
    };
    const Case cases[] = {
        {"still.png", {"cp", red, "OUT"}, 1},
        {"anim.gif", {"convert", "-delay", "10", red, blue, lime, "OUT"}, 3},
        {"anim.png", {"apngasm", "OUT", red, blue, lime}, 3},
        {"anim.webp", {"img2webp", "-lossless", red, blue, lime, "-o", "OUT"}, 3},
        {"still.webp", {"cwebp", "-quiet", "-lossless", red, "-o", "OUT"}, 1},
        {"anim.avif", {"avifenc", "-s", "10", "-l", red, blue, lime, "OUT"}, 3},
        {"still.avif", {"avifenc", "-s", "10", "-l", red, "OUT"}, 1},
        {"anim.mng", {"convert", "-delay", "10", red, blue, lime, "OUT"}, 3},
        {"anim.jxl",
         {"sh", "-c",
          "convert -delay 10 '" + red + "' '" + blue + "' '" + lime +
              "' OUT.gif && cjxl -d 0 OUT.gif OUT 2>/dev/null"},
         3},
        {"still.jxl", {"sh", "-c", "cjxl -d 0 '" + red + "' OUT 2>/dev/null"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = File(c.file);
        std::vector<std::string> make = c.make;
        for (std::string& argument : make) {
            for (size_t at = argument.find("OUT"); at != std::string::npos;
                 at = argument.find("OUT", at + file.size())) {
                argument.replace(at, 3, file);
            }
        }
        ASSERT_TRUE(RunTool(make));
        DecodeOptions options;
        options.forceType = format::FifFromExtension(file);
        const DecodeResult result = DecodeFile(file, options);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.frameCount, c.frames);
        ASSERT_EQ(result.pixels.Width(), 30);
        ASSERT_EQ(result.pixels.Height(), 20);
        // Lossless red, or within the rounding of AVIF's colour conversion.
        const uint32_t centre = PixelAt(result.pixels, 15, 10);
        EXPECT_GE(centre >> 16, 0xF0u) << std::hex << centre;
        EXPECT_LE(centre & 0xFFFF, 0x0808u) << std::hex << centre;
    }
}

// The first image of this GIF covers part of its logical screen only; a GIF viewer shows it
// there, with the rest of the screen clear. Both the system loader and the decoder chain (a GIF
// whose content is found under another name) show it so.
TEST_F(Animation, AGifsFirstFrameIsComposedOnItsLogicalScreen) {
    const std::string gif = File("part.gif");
    ASSERT_TRUE(
        RunTool({"convert", "-dispose", "background", "-delay",    "10", "(", "-size", "10x8",
                 "xc:blue", "-set",     "page",       "30x20+5+6", ")",  "(", "-size", "30x20",
                 "xc:red",  "-set",     "page",       "30x20+0+0", ")",  gif}));
    const std::string misnamed = File("part.png");
    ASSERT_TRUE(RunTool({"cp", gif, misnamed}));
    std::ifstream in(gif, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(format::FrameCount(bytes.data(), bytes.size()), 2);

    DecodeOptions options;
    options.backColor = kBackColor;
    options.forceType = FIF_PNG;
    const DecodeResult chain = DecodeFile(misnamed, options);
    const DecodeResult system =
        format::DecodeWithSystemReader(bytes.data(), bytes.size(), gif, options);
    for (const DecodeResult* result : {&chain, &system}) {
        SCOPED_TRACE(result == &chain ? "chain" : "system loader");
        ASSERT_TRUE(result->Ok()) << result->error.description;
        EXPECT_EQ(result->frameCount, 2);
        ASSERT_EQ(result->pixels.Width(), 30);
        ASSERT_EQ(result->pixels.Height(), 20);
        EXPECT_EQ(PixelAt(result->pixels, 5, 6), 0x0000FFu);
        EXPECT_EQ(PixelAt(result->pixels, 14, 13), 0x0000FFu);
        // Outside the first image: the screen is clear, so the background colour shows.
        EXPECT_EQ(PixelAt(result->pixels, 0, 0), 0x996633u);
        EXPECT_EQ(PixelAt(result->pixels, 29, 19), 0x996633u);
        EXPECT_EQ(PixelAt(result->pixels, 15, 14), 0x996633u);
    }
}

} // namespace
} // namespace orv
