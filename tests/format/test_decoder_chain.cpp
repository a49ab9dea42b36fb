// The chain of decoders: the format a file's content shows when the forced one refuses it,
// Qt's readers after FreeImage, and failures that name the format and the reason.

#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

// Background colour passed to every decode. The cut-off PNG test expects 0x33, 0x66 and 0x99 as
// the first three bytes of each filled pixel, so a pixel's first byte holds bits 16–23 of this
// value, its second bits 8–15 and its third bits 0–7.
constexpr uint32_t kBackColor = 0x00336699;

// Sets only forceType and the background colour. The default -1 leaves the format to the chain. A
// FIF number names the format to try, and the content still wins when that decoder refuses the
// file.
DecodeResult Decode(const std::string& path, int32_t forceType = -1) {
    DecodeOptions options;
    options.forceType = forceType;
    options.backColor = kBackColor;
    return DecodeFile(path, options);
}

// gtest builds a new fixture for each test, so each test writes its tool output into its own
// TempFolder. File builds paths inside that folder.
class DecoderChain : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    std::string File(const std::string& name) const { return m_folder.File(name); }
};

// Bitmaps as ImageMagick writes them by default (info header of 124 bytes), which FreeImage
// refuses and Qt's reader opens; each compared with ImageMagick's own reading of it as PNG.
TEST_F(DecoderChain, NewerBitmapHeadersOpenThroughTheNextDecoder) {
    // This translucent gradient is the source only for the alpha32 case; every other case draws
    // its own opaque gradient.
    ASSERT_TRUE(RunTool({"convert", "-size", "100x80", "-depth", "8",
                         "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.25)", File("alpha.png")}));
    // fromAlpha chooses the source and is also the expected value of both hasTransparency and
    // "source is 32 bits per pixel".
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
    // Each case writes the BMP with its options and has ImageMagick re-read it into a PNG
    // reference. It then checks that FreeImage alone refuses the BMP and that the chain opens it
    // with the reference's pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = File(std::string(c.name) + ".bmp");
        // The command is convert, then the source, then the case's options, then the BMP. -size
        // must come before the gradient because it sets the size the generator draws, while the
        // options after the source shape the file written.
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
        // The reference is ImageMagick's own reading of the same BMP, which the chain then decodes
        // through its ordinary PNG path.
        ASSERT_TRUE(RunTool({"convert", bmp, png}));

        // FreeImage alone refuses every one of them.
        FIBITMAP* freeImage = FreeImage_Load(FIF_BMP, bmp.c_str(), 0);
        // FreeImage_Load gives nullptr when it cannot read the file; that refusal is what sends
        // the chain on to its next decoder.
        EXPECT_EQ(freeImage, nullptr);
        FreeImage_Unload(freeImage);

        // The format is forced to BMP, as a .bmp name would force it. The result must still report
        // FIF_BMP even though another decoder made the pixels.
        const DecodeResult result = Decode(bmp, format::kFifBmp);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, FIF_BMP);
        // Only the one with translucent pixels counts as transparent (saving it asks first).
        EXPECT_EQ(result.hasTransparency, c.fromAlpha);
        // Only the alpha case may report 32 bits per pixel; palette, RLE, monochrome and plain
        // truecolour files must all report some other depth.
        EXPECT_EQ(result.sourceBitsPerPixel == 32, c.fromAlpha);
        const DecodeResult reference = Decode(png);
        ASSERT_TRUE(reference.Ok());
        // SamePixels demands exact equality; the PSNR is printed only to show how far apart a
        // failing pair is.
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, reference.pixels))
            << fixtures::Psnr(result.pixels, reference.pixels) << " dB";
    }
}

// The viewer forces the format of the extension; a file whose content is another format opens
// as that format instead.
TEST_F(DecoderChain, ContentDecidesWhenTheForcedFormatRefuses) {
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("p.png")}));
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("j.jpg")}));
    // These copies give files whose names lie: a PNG named .jpg, a JPEG named .png and a PNG named
    // .psd. The unchanged p.png is the control case.
    ASSERT_TRUE(RunTool({"cp", File("p.png"), File("png.jpg")}));
    ASSERT_TRUE(RunTool({"cp", File("j.jpg"), File("jpeg.png")}));
    ASSERT_TRUE(RunTool({"cp", File("p.png"), File("gm.psd")}));
    struct Case {
        const char* file;
        int32_t forced;
        int32_t decodedAs;
    };
    // Each row holds the forced number and the format the content must yield. The last row forces
    // 999, and the chain must still fall back to the content and report PNG.
    const Case cases[] = {
        {"png.jpg", FIF_JPEG, FIF_PNG}, {"jpeg.png", FIF_PNG, FIF_JPEG},
        {"gm.psd", FIF_PSD, FIF_PNG},   {"p.png", FIF_PNG, FIF_PNG},
        {"p.png", 999, FIF_PNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " forced " + std::to_string(c.forced));
        const DecodeResult result = Decode(File(c.file), c.forced);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        // format names the decoder that read the content, not the forced one. The 30x20 size
        // confirms the whole picture came through.
        EXPECT_EQ(result.format, c.decodedAs);
        EXPECT_EQ(result.pixels.Width(), 30);
        EXPECT_EQ(result.pixels.Height(), 20);
    }
}

// Plain (text) bitmaps, with the digits apart or run together as the format allows: the chain
// opens both, whichever of its decoders reads them.
TEST_F(DecoderChain, PlainTextBitmaps) {
    // These are three spellings of the same 3x2 bitmap: digits spaced with a comment line, digits
    // run together per row, and a comment right after the width with all six digits on one line.
    // All of them must give rows 010 and 101.
    const std::pair<const char*, const char*> cases[] = {
        {"spaced.pbm", "P1\n# a comment\n3 2\n0 1 0\n1 0 1\n"},
        {"packed.pbm", "P1\n3 2\n010\n101\n"},
        {"comment.pbm", "P1 3# the width\n2\n010101"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = File(name);
        // Binary mode makes fputs store the text byte for byte, newlines included.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
        const DecodeResult result = Decode(path);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        ASSERT_EQ(result.pixels.Width(), 3);
        ASSERT_EQ(result.pixels.Height(), 2);
        // 1 is black, 0 white.
        const int expected[2][3] = {{0xFF, 0, 0xFF}, {0, 0xFF, 0}};
        // Worked example: row 0 reads 0 1 0, so its pixels are white, black, white, which is 0xFF,
        // 0, 0xFF.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Each pixel is 4 bytes. Bytes 0 and 2 are two colour channels, and both must
                // equal the expected grey level.
                EXPECT_EQ(result.pixels.Row(y)[x * 4], expected[y][x]) << x << "," << y;
                EXPECT_EQ(result.pixels.Row(y)[x * 4 + 2], expected[y][x]) << x << "," << y;
            }
        }
    }
}

// PAM as ImageMagick writes it, in each of its layouts, against ImageMagick's reading of it as
// PNG: exact in 8 bits, within 40 dB in 16 (the reductions to 8 bits round differently).
TEST_F(DecoderChain, PamLayouts) {
    // The source is 8-bit and translucent. Each case keeps or drops alpha and sets the type and
    // depth so that ImageMagick writes a different PAM layout.
    ASSERT_TRUE(RunTool({"convert", "-size", "37x23", "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.3)",
                         "-depth", "8", File("alpha.png")}));
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"rgb", {"-alpha", "off", "-type", "TrueColor"}},
        {"rgba", {"-type", "TrueColorAlpha"}},
        {"grey", {"-alpha", "off", "-type", "Grayscale"}},
        {"greyalpha", {"-type", "GrayscaleAlpha"}},
        {"bilevel", {"-alpha", "off", "-type", "Bilevel"}},
        {"rgb16", {"-alpha", "off", "-type", "TrueColor", "-depth", "16"}},
    };
    // For each layout the test writes the PAM and has ImageMagick turn it into an 8-bit PNG
    // reference. It then decodes both through the chain and compares them.
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        const std::string pam = File(std::string(name) + ".pam");
        std::vector<std::string> make{"convert", File("alpha.png")};
        make.insert(make.end(), options.begin(), options.end());
        make.push_back(pam);
        ASSERT_TRUE(RunTool(make));
        const std::string png = File(std::string(name) + ".png");
        // -depth 8 reduces the 16-bit case in ImageMagick's own way. That rounding can differ from
        // the chain's, which is why rgb16 is judged by PSNR.
        ASSERT_TRUE(RunTool({"convert", pam, "-depth", "8", png}));
        const DecodeResult result = Decode(pam);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, format::kFifPam);
        const DecodeResult expected = Decode(png);
        ASSERT_TRUE(expected.Ok());
        // Only rgb16 gets the 40 dB allowance; every 8-bit layout must match exactly.
        if (std::string(name) == "rgb16") {
            EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 40.0);
        } else {
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
                << fixtures::Psnr(result.pixels, expected.pixels) << " dB";
        }
    }
    // A header that promises more than the file holds.
    const std::string cut = File("cut.pam");
    FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The header promises 100 x 100 x 3 = 30000 sample bytes, but only the 3 bytes "abc" follow
    // ENDHDR.
    std::fputs("P7\nWIDTH 100\nHEIGHT 100\nDEPTH 3\nMAXVAL 255\nENDHDR\nabc", file);
    std::fclose(file);
    // The decoder's reason appears inside the fixed prefix, after the format name and a colon.
    const DecodeResult truncated = Decode(cut);
    EXPECT_EQ(truncated.error.description,
              "Unable to convert bitmap to DIP section (PAM: the file ends too early)");
}

// SGI as ImageMagick writes it, verbatim and run-length encoded, against ImageMagick's reading
// of it as PNG: exact in 8 bits, within 40 dB in 16, which FreeImage refuses.
TEST_F(DecoderChain, SgiLayouts) {
    // The source is a 37x23 translucent gradient. The case names mark alpha, run-length encoding
    // and 16-bit depth.
    ASSERT_TRUE(RunTool({"convert", "-size", "37x23", "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.3)",
                         File("alpha.png")}));
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"rgb", {"-alpha", "off", "-depth", "8", "-compress", "None"}},
        {"rgbrle", {"-alpha", "off", "-depth", "8", "-compress", "RLE"}},
        {"rgbarle", {"-depth", "8", "-compress", "RLE"}},
        {"grey", {"-alpha", "off", "-type", "Grayscale", "-depth", "8", "-compress", "RLE"}},
        {"rgb16", {"-alpha", "off", "-depth", "16", "-compress", "None"}},
        {"rgba16rle", {"-depth", "16", "-compress", "RLE"}},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        const std::string sgi = File(std::string(name) + ".sgi");
        std::vector<std::string> make{"convert", File("alpha.png")};
        make.insert(make.end(), options.begin(), options.end());
        make.push_back(sgi);
        ASSERT_TRUE(RunTool(make));
        const std::string png = File(std::string(name) + ".png");
        ASSERT_TRUE(RunTool({"convert", sgi, "-depth", "8", png}));
        const DecodeResult result = Decode(sgi);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, FIF_SGI);
        const DecodeResult expected = Decode(png);
        ASSERT_TRUE(expected.Ok());
        // Every case whose name contains "16" (rgb16 and rgba16rle) takes the 40 dB check instead
        // of exact equality.
        if (std::string(name).find("16") != std::string::npos) {
            EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 40.0);
        } else {
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
                << fixtures::Psnr(result.pixels, expected.pixels) << " dB";
        }
    }
    // A run-length file cut inside its lines.
    const std::string whole = File("rgbrle.sgi");
    FILE* in = std::fopen(whole.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // The test reads up to 4096 bytes of the RLE file and keeps all but the last 200 bytes read,
    // so it relies on the file reading back at more than 200 bytes.
    std::vector<char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    const std::string cut = File("cut.sgi");
    FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 200, out);
    std::fclose(out);
    const DecodeResult truncated = Decode(cut);
    // Only the failure and the word SGI in its text are required; the reason itself is free.
    EXPECT_FALSE(truncated.Ok());
    EXPECT_NE(truncated.error.description.find("SGI"), std::string::npos)
        << truncated.error.description;
}

// A file that no decoder reads names its format and the reason, never an empty text.
TEST_F(DecoderChain, FailuresNameTheFormatAndTheReason) {
    ASSERT_TRUE(RunTool({"convert", "-size", "30x20", "gradient:red-blue", File("p.png")}));
    // This cuts the PNG to 60 bytes. The text.jpg file below matches no format, so the JPEG in its
    // message can only come from its name.
    ASSERT_TRUE(RunTool({"truncate", "-s", "60", File("p.png")}));
    std::FILE* text = std::fopen(File("text.jpg").c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("not a picture", text);
    std::fclose(text);
    const struct {
        std::string file;
        const char* format;
    } cases[] = {
        {File("p.png"), "PNG"},
        {File("text.jpg"), "JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodeResult result = Decode(c.file);
        // Both failures carry code 170, the same code the damaged codec files report.
        EXPECT_EQ(result.error.code, 170);
        // The size check below needs at least two characters after the prefix, and the text must
        // end in ")". Together these leave a reason of at least one character.
        const std::string prefix =
            std::string("Unable to convert bitmap to DIP section (") + c.format + ": ";
        EXPECT_TRUE(result.error.description.starts_with(prefix)) << result.error.description;
        EXPECT_TRUE(result.error.description.ends_with(")")) << result.error.description;
        EXPECT_GT(result.error.description.size(), prefix.size() + 1);
    }
}

// Each codec library's format, made by its own encoder from pictures of an odd size (with and
// without alpha): lossless files give the source's pixels exactly, lossy ones the pixels of
// the encoder package's own decoder within 40 dB.
// Without colour chunks (-strip), so that every encoder takes the pixels as sRGB.
TEST_F(DecoderChain, CodecFormatsDecodeToTheirPixels) {
    // All three 97x61 sources are written with -strip. second.png, plain green, serves only as the
    // second frame of the animation case.
    ASSERT_TRUE(RunTool({"convert", "-size", "97x61", "-depth", "8", "gradient:red-blue", "-type",
                         "TrueColor", "-strip", File("opaque.png")}));
    ASSERT_TRUE(RunTool({"convert", "-size", "97x61", "-depth", "8",
                         "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.25)", "-type", "TrueColorAlpha",
                         "-strip", File("alpha.png")}));
    ASSERT_TRUE(RunTool({"convert", "-size", "97x61", "-depth", "8", "xc:green", "-type",
                         "TrueColor", "-strip", File("second.png")}));
    struct Case {
        const char* file;
        int32_t format;
        std::vector<std::string> encode;
        std::vector<std::string> referenceDecode; // empty: compare with the source exactly
        const char* source;
    };
    // substitute replaces the words OUT and REF with this case's encoded file and reference PNG,
    // and it replaces SRC with the source PNG.
    const std::string out = "OUT";
    const std::string ref = "REF";
    // Cases with an empty referenceDecode are lossless and must match the source exactly.
    // animation.webp must match opaque.png, its first frame. Lossy cases are measured against the
    // named decoder's output with a 40 dB floor.
    const Case cases[] = {
        {"lossless.webp", format::kFifWebp, {"cwebp", "-lossless", "SRC", "-o", out}, {}, "opaque"},
        {"lossy.webp",
         format::kFifWebp,
         {"cwebp", "-q", "90", "SRC", "-o", out},
         {"dwebp", out, "-o", ref},
         "opaque"},
        {"alpha.webp", format::kFifWebp, {"cwebp", "-lossless", "SRC", "-o", out}, {}, "alpha"},
        {"lossyalpha.webp",
         format::kFifWebp,
         {"cwebp", "-q", "90", "SRC", "-o", out},
         {"dwebp", out, "-o", ref},
         "alpha"},
        {"animation.webp",
         format::kFifWebp,
         {"img2webp", "-lossless", "SRC", File("second.png"), "-o", out},
         {},
         "opaque"},
        {"photo.heic",
         format::kFifHeif,
         {"heif-enc", "-q", "90", "SRC", "-o", out},
         {"heif-convert", out, ref},
         "opaque"},
        {"alpha.heic",
         format::kFifHeif,
         {"heif-enc", "-q", "90", "SRC", "-o", out},
         {"heif-convert", out, ref},
         "alpha"},
        {"photo.avif",
         format::kFifAvif,
         {"avifenc", "-d", "8", "--min", "5", "--max", "10", "SRC", out},
         {"heif-convert", out, ref},
         "opaque"},
        {"alpha.avif",
         format::kFifAvif,
         {"avifenc", "-d", "8", "--min", "5", "--max", "10", "SRC", out},
         {"heif-convert", out, ref},
         "alpha"},
        {"opaque.qoi", format::kFifQoi, {"qoiconv", "SRC", out}, {}, "opaque"},
        {"alpha.qoi", format::kFifQoi, {"qoiconv", "SRC", out}, {}, "alpha"},
        {"lossless.jxl", format::kFifJxl, {"cjxl", "SRC", out, "-d", "0"}, {}, "opaque"},
        {"alpha.jxl", format::kFifJxl, {"cjxl", "SRC", out, "-d", "0"}, {}, "alpha"},
        {"lossy.jxl",
         format::kFifJxl,
         {"cjxl", "SRC", out, "-d", "1"},
         {"djxl", out, ref},
         "opaque"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string encoded = File(c.file);
        const std::string source = File(std::string(c.source) + ".png");
        const std::string reference = File(std::string(c.file) + "-ref.png");
        // The lambda takes the command by value and returns the rewritten copy, so the case's
        // templates stay as written. Any argument that is none of the three words passes through
        // unchanged.
        const auto substitute = [&](std::vector<std::string> command) {
            for (std::string& argument : command) {
                argument = argument == "SRC" ? source
                           : argument == out ? encoded
                           : argument == ref ? reference
                                             : argument;
            }
            return command;
        };
        ASSERT_TRUE(RunTool(substitute(c.encode)));
        const DecodeResult result = Decode(encoded);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, c.format);
        // The odd 97x61 size must come through each codec unchanged.
        ASSERT_EQ(result.pixels.Width(), 97);
        ASSERT_EQ(result.pixels.Height(), 61);
        if (c.referenceDecode.empty()) {
            const DecodeResult expected = Decode(source);
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
                << fixtures::Psnr(result.pixels, expected.pixels) << " dB";
        } else {
            // The reference decoder writes this case's -ref.png, which the chain then decodes
            // through its PNG path.
            ASSERT_TRUE(RunTool(substitute(c.referenceDecode)));
            const DecodeResult expected = Decode(reference);
            ASSERT_TRUE(expected.Ok());
            EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 40.0);
        }
        // Named as a JPEG, the file still opens by its content.
        const std::string misnamed = File(std::string(c.file) + ".jpg");
        ASSERT_TRUE(RunTool({"cp", encoded, misnamed}));
        // The format is forced to JPEG, as a .jpg name would make the viewer do. The JPEG decoder
        // refuses the file, and the content must then pick the codec's own format.
        const DecodeResult byContent = Decode(misnamed, FIF_JPEG);
        ASSERT_TRUE(byContent.Ok()) << byContent.error.description;
        EXPECT_EQ(byContent.format, c.format);
    }
}

// Damaged files of the codec formats fail with their library's reason.
TEST_F(DecoderChain, DamagedCodecFilesNameTheirLibrarysReason) {
    // One 64x48 source is encoded by each codec's own tool; the loop then cuts each file in place.
    ASSERT_TRUE(RunTool({"convert", "-size", "64x48", "gradient:red-blue", File("s.png")}));
    ASSERT_TRUE(RunTool({"cwebp", "-q", "80", File("s.png"), "-o", File("a.webp")}));
    ASSERT_TRUE(RunTool({"heif-enc", "-q", "80", File("s.png"), "-o", File("a.heic")}));
    ASSERT_TRUE(RunTool({"cjxl", File("s.png"), File("a.jxl")}));
    ASSERT_TRUE(RunTool({"qoiconv", File("s.png"), File("a.qoi")}));
    const std::pair<const char*, const char*> cases[] = {
        {"a.webp", "WebP"}, {"a.heic", "HEIF"}, {"a.jxl", "JPEG XL"}, {"a.qoi", "QOI"}};
    for (const auto& [file, name] : cases) {
        SCOPED_TRACE(file);
        // truncate leaves only the first 40 bytes of the file. The error must still name the
        // library's format.
        ASSERT_TRUE(RunTool({"truncate", "-s", "40", File(file)}));
        const DecodeResult result = Decode(File(file));
        EXPECT_EQ(result.error.code, 170);
        // The check has the same shape as for the failures above, with the format spelled as the
        // messages spell it (WebP, HEIF, JPEG XL, QOI). The closing parenthesis is not checked
        // here.
        const std::string prefix =
            std::string("Unable to convert bitmap to DIP section (") + name + ": ";
        EXPECT_TRUE(result.error.description.starts_with(prefix)) << result.error.description;
        EXPECT_GT(result.error.description.size(), prefix.size() + 1);
    }
}

// A PNG cut off in its image data shows the rows before the cut, the rest in the background
// colour, as Qt's reader and libvips show it; FreeImage and Qt's reader give nothing here.
TEST_F(DecoderChain, ACutOffPngShowsTheRowsBeforeTheCut) {
    const std::string whole = File("whole.png");
    // The fixed seed makes the plasma identical on every run. PNG24: makes ImageMagick write 8-bit
    // RGB without alpha.
    ASSERT_TRUE(RunTool({"convert", "-size", "60x40", "-seed", "7", "plasma:fractal", "-depth", "8",
                         "PNG24:" + whole}));
    const std::vector<uint8_t> bytes = fixtures::ReadBytes(whole);
    const std::string cut = File("cut.png");
    // This keeps the first half of the file's bytes, so the image data stops part-way through the
    // picture.
    fixtures::WriteBytes(cut,
                         std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));

    const DecodeResult full = Decode(whole, FIF_PNG);
    ASSERT_TRUE(full.Ok());
    const DecodeResult part = Decode(cut, FIF_PNG);
    ASSERT_TRUE(part.Ok()) << part.error.description;
    EXPECT_EQ(part.format, FIF_PNG);
    ASSERT_EQ(part.pixels.Width(), 60);
    ASSERT_EQ(part.pixels.Height(), 40);
    // Row 0 must equal the whole file's row 0 byte for byte: 60 pixels of 4 bytes each.
    EXPECT_EQ(std::memcmp(part.pixels.Row(0), full.pixels.Row(0), 60 * 4), 0);
    // Row 39, the last row, lies past the cut. Its first three bytes must hold the background
    // colour; the fourth byte is not checked.
    const uint8_t* last = part.pixels.Row(39);
    for (int32_t x = 0; x < 60; ++x) {
        EXPECT_EQ(last[4 * x], 0x33);
        EXPECT_EQ(last[4 * x + 1], 0x66);
        EXPECT_EQ(last[4 * x + 2], 0x99);
    }

    // A file cut before its first row still fails, naming the reason.
    fixtures::WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60));
    // 60 bytes cover the 8-byte signature and the 25-byte IHDR chunk, leaving 27 bytes. That is
    // too little for a first row, so the decode must fail.
    const DecodeResult none = Decode(cut, FIF_PNG);
    EXPECT_FALSE(none.Ok());
}

} // namespace
} // namespace orv
