/*
 * Writes fixtures of the formats FreeImage can write into a temporary folder and decodes them
 * through DecodeFile and DecodeMemory, with DecodeOptions set per test. The tests check pixels,
 * the detected format and, on failure, the exact error code, description, warning flag and empty
 * pixel buffer. Fixture looks fixtures up by name, and the PictureDecoder fixture class writes
 * them, or copies their bytes under another name so the extension disagrees with the content.
 * Hand-built headers exercise the pixel limit and the input guards, which must refuse damaged SGI,
 * DDS, IFF, XBM, BMP, ICO and OpenEXR data before decoding starts.
 */
#include "picturebox/format/ByteSource.h"
#include "picturebox/format/InputGuards.h"
#include "picturebox/format/PictureDecoder.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace orv {
namespace {

using fixtures::Bgr;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeMemory;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

// The same colour is written twice: as the 0x00RRGGBB option value given to the decoder, and as
// kBack, the Bgr that MaxDifference expects wherever the pattern is transparent.
constexpr uint32_t kBackColor = 0x00336699; // red 0x99, green 0x66, blue 0x33
constexpr Bgr kBack{0x33, 0x66, 0x99};

// Returns a reference, so an unknown name has nothing to return; abort stops the whole run
// instead, which makes a misspelt fixture name impossible to miss.
const fixtures::WritableFormat& Fixture(const std::string& name) {
    for (const auto& format : fixtures::WritableFormats()) {
        if (name == format.name) {
            return format;
        }
    }
    std::abort();
}

// Largest channel difference between the decoded pixels and the fixture's pattern.
int MaxDifference(const DecodeResult& result, const fixtures::WritableFormat& format) {
    // Decoded pixels are four bytes each, in B, G, R, A order, with alpha expected to be fully
    // opaque. For example, a transparent spot decoded as {0x30, 0x66, 0x99, 0xFF} against kBack
    // gives a difference of 3.
    int worst = 0;
    for (int y = 0; y < format.height; ++y) {
        for (int x = 0; x < format.width; ++x) {
            const Bgr want = fixtures::PatternTransparent(format.kind, x, y)
                                 ? kBack
                                 : fixtures::PatternColour(format.kind, x, y);
            // Rows are reached through Row(y), not through y * width * 4, so the comparison does
            // not depend on the stride.
            const uint8_t* got = result.pixels.Row(y) + x * 4;
            worst = std::max({worst, std::abs(got[0] - want.b), std::abs(got[1] - want.g),
                              std::abs(got[2] - want.r), std::abs(got[3] - 0xFF)});
        }
    }
    return worst;
}

DecodeOptions WithBackColor() {
    DecodeOptions options;
    options.backColor = kBackColor;
    return options;
}

// Every failure checked here must carry the warning flag and no pixels, besides the exact code and
// description.
void ExpectFailure(const DecodeResult& result, int32_t code, const std::string& description) {
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error.code, code);
    EXPECT_EQ(result.error.description, description);
    EXPECT_EQ(result.errorFlag, modFreeImage::kFlagWarning);
    EXPECT_TRUE(result.pixels.Empty());
}

class PictureDecoder : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    // EXPECT rather than ASSERT lets the test go on, and the empty path it returns then fails to
    // decode where it is used.
    std::string Write(const std::string& name) {
        const std::string path = fixtures::WriteFixture(Fixture(name), m_folder.Path());
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    // A copy of a fixture's bytes under another name.
    std::string CopyAs(const std::string& fixture, const std::string& name) {
        // The fixture is written first and its bytes are then copied, so the new name can carry
        // any extension while the content stays that of the fixture.
        const std::string path = m_folder.File(name);
        fixtures::WriteBytes(path, fixtures::ReadBytes(Write(fixture)));
        return path;
    }
};

TEST_F(PictureDecoder, EveryWritableFormatRoundTripsToItsPixels) {
    for (const auto& format : fixtures::WritableFormats()) {
        SCOPED_TRACE(format.name);
        const std::string path = fixtures::WriteFixture(format, m_folder.Path());
        ASSERT_FALSE(path.empty());
        const DecodeResult result = DecodeFile(path, WithBackColor());
        ASSERT_TRUE(result.Ok()) << result.error.description;
        // A fixture sets detected when its content is recognised as a format other than the one it
        // was written as; FIF_UNKNOWN means the written format is expected.
        EXPECT_EQ(result.format, format.detected != FIF_UNKNOWN ? format.detected : format.fif);
        ASSERT_EQ(result.pixels.Width(), format.width);
        ASSERT_EQ(result.pixels.Height(), format.height);
        // The stride must be exactly four bytes a pixel, with no row padding.
        EXPECT_EQ(result.pixels.Stride(), format.width * 4);
        // A negative tolerance skips the pixel comparison for that fixture.
        if (format.tolerance >= 0) {
            EXPECT_LE(MaxDifference(result, format), format.tolerance);
        }
        // Memory and file decoding share the same path.
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(path);
        // The path is passed along with the bytes, so decoding from memory sees the same name as
        // decoding from the file.
        const DecodeResult fromMemory =
            DecodeMemory(bytes.data(), bytes.size(), path, WithBackColor());
        ASSERT_TRUE(fromMemory.Ok());
        EXPECT_TRUE(std::equal(result.pixels.Data(),
                               result.pixels.Data() + result.pixels.ByteCount(),
                               fromMemory.pixels.Data()));
    }
}

// Every writable format FreeImage registers, except JPEG-XR, must appear among the fixtures, so a
// newly writable format without a fixture fails here.
TEST_F(PictureDecoder, EveryFormatFreeImageWritesHasAFixture) {
    std::set<int> covered;
    for (const auto& format : fixtures::WritableFormats()) {
        covered.insert(format.fif);
    }
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        const auto format = static_cast<FREE_IMAGE_FORMAT>(fif);
        // JPEG-XR is left out: its writer fails in this FreeImage build.
        if (FreeImage_FIFSupportsWriting(format) && format != FIF_JXR) {
            EXPECT_TRUE(covered.count(fif) == 1) << FreeImage_GetFormatFromFIF(format);
        }
    }
}

// Both copies carry an extension that contradicts their content, and the detected format must
// follow the content.
TEST_F(PictureDecoder, ContentWinsOverExtension) {
    const DecodeResult jpegAsPng = DecodeFile(CopyAs("jpeg24", "photo.png"), {});
    ASSERT_TRUE(jpegAsPng.Ok());
    EXPECT_EQ(jpegAsPng.format, FIF_JPEG);
    const DecodeResult pngAsJpg = DecodeFile(CopyAs("png24", "photo.JPG"), {});
    ASSERT_TRUE(pngAsJpg.Ok());
    EXPECT_EQ(pngAsJpg.format, FIF_PNG);
}

TEST_F(PictureDecoder, UnknownContentFallsBackOnTheExtension) {
    // WBMP has no signature: only its extension finds the format.
    const DecodeResult wbmp = DecodeFile(CopyAs("wbmp", "phone.WBMP"), {});
    ASSERT_TRUE(wbmp.Ok());
    EXPECT_EQ(wbmp.format, FIF_WBMP);

    // Error 101 repeats the extension exactly as written, in its original case, and gives empty
    // parentheses when the name has none.
    ExpectFailure(DecodeFile(CopyAs("wbmp", "a.xyz"), {}), 101, "File format not supported (xyz)");
    ExpectFailure(DecodeFile(CopyAs("wbmp", "b.XyZ"), {}), 101, "File format not supported (XyZ)");
    ExpectFailure(DecodeFile(CopyAs("wbmp", "noextension"), {}), 101,
                  "File format not supported ()");

    // A mapped extension whose content that format cannot decode.
    const std::string text = m_folder.File("a.png");
    fixtures::WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    // When the extension maps to a format whose decoder rejects the content, the error is 170 and
    // the format's own reason is given in parentheses.
    ExpectFailure(
        DecodeFile(text, {}), 170,
        "Unable to convert bitmap to DIP section (PNG: the file cannot be read as this format)");
    // A missing file is also reported as error 170, not 101.
    ExpectFailure(DecodeFile(m_folder.File("missing.png"), {}), 170, "File does not exist");
}

// Small valid pictures of formats whose size the input guards read from the header: the size is
// read right, the pixel limit applies to it, and the picture decodes.
TEST_F(PictureDecoder, SizesReadFromHeadersMatchThePictures) {
    // bytes narrows ints to bytes, be16 appends big-endian halfwords, and le32 appends
    // little-endian words, matching the byte order of each format built below.
    const auto bytes = [](std::initializer_list<int> values) {
        std::vector<uint8_t> out;
        for (const int v : values) {
            out.push_back(static_cast<uint8_t>(v));
        }
        return out;
    };
    const auto be16 = [](std::vector<uint8_t>& out, uint32_t v) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    };
    const auto le32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    // SGI, 2 x 2, three uncompressed channels.
    std::vector<uint8_t> sgi;
    // The 474 magic is followed by halfwords for uncompressed storage and one byte a channel. The
    // next eight halfwords give three dimensions, a size of 2 x 2 with 3 channels, and 32-bit
    // minimum and maximum pixel values of 0 and 255.
    be16(sgi, 474);
    sgi.insert(sgi.end(), {0, 1});
    for (const uint32_t v : {3, 2, 2, 3, 0, 0, 0, 255}) {
        be16(sgi, v);
    }
    // The header is padded to 512 bytes, and the 12 bytes after it are 2 x 2 pixels x 3 channels.
    sgi.resize(512);
    for (int i = 0; i < 12; ++i) {
        sgi.push_back(static_cast<uint8_t>(i * 20));
    }
    // DDS, 2 x 2, uncompressed 24-bit.
    std::vector<uint8_t> dds = bytes({'D', 'D', 'S', ' '});
    // The pitch of 6 matches two pixels of three bytes, and the 12 bytes of data appended later
    // match two such rows.
    for (const uint32_t v : {124, 0x1007, 2, 2, 6, 0, 0}) {
        le32(dds, v);
    }
    // 44 reserved header bytes, left zero.
    dds.resize(dds.size() + 44);
    for (const uint32_t v : {32, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x1000, 0, 0, 0, 0}) {
        le32(dds, v);
    }
    for (int i = 0; i < 12; ++i) {
        dds.push_back(static_cast<uint8_t>(i * 20));
    }
    // IFF ILBM, 2 x 2, one plane with a two-colour map.
    std::vector<uint8_t> iff = bytes(
        {'F', 'O', 'R', 'M', 0, 0, 0, 58, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20});
    for (const uint32_t v : {2, 2, 0, 0}) {
        be16(iff, v);
    }
    // The FORM length of 58 counts "ILBM" (4), the BMHD chunk (8 + 20), the CMAP chunk (8 + 6) and
    // the BODY chunk (8 + 4). The body holds two rows of one 16-bit word each.
    const std::vector<uint8_t> iffRest =
        bytes({1, 0, 0, 0, 0,   0,   1,   1,   0,   2,   0,   2, 'C', 'M', 'A', 'P',  0, 0,    0,
               6, 0, 0, 0, 255, 255, 255, 'B', 'O', 'D', 'Y', 0, 0,   0,   4,   0x80, 0, 0x40, 0});
    iff.insert(iff.end(), iffRest.begin(), iffRest.end());
    const std::string xbmText =
        "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x0f, 0xf0 };\n";
    const std::vector<uint8_t> xbm(xbmText.begin(), xbmText.end());
    const struct {
        const char* name;
        std::vector<uint8_t> content;
        int width;
        int height;
    } cases[] = {
        {"t.sgi", sgi, 2, 2}, {"t.dds", dds, 2, 2}, {"t.iff", iff, 2, 2}, {"t.xbm", xbm, 8, 2}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = m_folder.File(test.name);
        fixtures::WriteBytes(path, test.content);
        const DecodeResult result = DecodeFile(path, {});
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.pixels.Width(), test.width);
        EXPECT_EQ(result.pixels.Height(), test.height);
        DecodeOptions options;
        // One pixel below the picture's own count, so the picture must be refused. The message
        // repeats the size, which proves the guard read the header correctly.
        options.maxPixels = test.width * test.height - 1;
        const DecodeResult refused = DecodeFile(path, options);
        EXPECT_EQ(refused.error.description, "Picture too large (" + std::to_string(test.width) +
                                                 " x " + std::to_string(test.height) +
                                                 " pixels; the limit is " +
                                                 std::to_string(options.maxPixels) + " pixels)");
    }
}

// The forced format decodes first; when it refuses the file, the format of its content does.
TEST_F(PictureDecoder, ForcedFormatFirstThenContent) {
    const std::string png = Write("png24");
    // PNG succeeds directly, while JPEG refuses the file and 999 names no format; in both of those
    // cases decoding falls back on the content and still yields PNG.
    for (const int32_t forced : {int32_t{FIF_PNG}, int32_t{FIF_JPEG}, int32_t{999}}) {
        SCOPED_TRACE(forced);
        DecodeOptions options;
        options.forceType = forced;
        const DecodeResult result = DecodeFile(png, options);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.format, FIF_PNG);
    }
    // Content that no decoder reads, forced to a format, fails as that format.
    const std::string text = m_folder.File("text.jpg");
    fixtures::WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    DecodeOptions options;
    options.forceType = FIF_JPEG;
    const DecodeResult result = DecodeFile(text, options);
    // With no decoder able to read the content, the failure is reported under the forced format's
    // name, not under the extension or the content.
    EXPECT_EQ(result.error.code, 170);
    EXPECT_TRUE(
        result.error.description.starts_with("Unable to convert bitmap to DIP section (JPEG: "))
        << result.error.description;
}

// sourceBitsPerPixel reports the depth as loaded, so greyscale loading shows as 8 for JPEG only,
// while PNG ignores the JPEG flags and stays at 24.
TEST_F(PictureDecoder, JpegFlagsApplyToJpegOnly) {
    DecodeOptions options;
    options.jpegFlags = JPEG_GREYSCALE;
    EXPECT_EQ(DecodeFile(Write("jpeg24"), options).sourceBitsPerPixel, 8);
    EXPECT_EQ(DecodeFile(Write("png24"), options).sourceBitsPerPixel, 24);
    options.jpegFlags = JPEG_FAST;
    EXPECT_EQ(DecodeFile(Write("jpeg24"), options).sourceBitsPerPixel, 24);
}

TEST_F(PictureDecoder, PixelLimit) {
    struct Case {
        const char* fixture; // 9 x 6 = 54 pixels; GIF has no header-only loading
        int64_t maxPixels;
        bool ok;
    };
    // The limits 0 and -1 impose no limit, since 54 pixels then pass. GIF, which cannot load its
    // header alone, is refused with the same message as PNG and JPEG.
    const Case cases[] = {{"png24", 54, true}, {"png24", 53, false}, {"png24", 0, true},
                          {"gif8", 54, true},  {"gif8", 53, false},  {"jpeg24", 53, false},
                          {"tif24", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.maxPixels));
        DecodeOptions options;
        options.maxPixels = c.maxPixels;
        const DecodeResult result = DecodeFile(Write(c.fixture), options);
        if (c.ok) {
            EXPECT_TRUE(result.Ok());
        } else {
            ExpectFailure(result, 170, "Picture too large (9 x 6 pixels; the limit is 53 pixels)");
        }
    }
}

// A BMP header claiming 60000 x 60000 pixels and no pixel data: refused from the header alone,
// without allocating the 10 GB the picture would take.
TEST_F(PictureDecoder, HugePictureIsRefusedFromItsHeader) {
    // A 14-byte file header plus a 40-byte info header, with all fields written little-endian.
    // 60000 x 60000 makes 3.6 billion pixels, well over the 500000000-pixel limit the message
    // reports.
    std::vector<uint8_t> bmp(54, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    const std::string path = m_folder.File("huge.bmp");
    fixtures::WriteBytes(path, bmp);
    ExpectFailure(DecodeFile(path, {}), 170,
                  "Picture too large (60000 x 60000 pixels; the limit is 500000000 pixels)");
}

TEST_F(PictureDecoder, TruncatedAndCorruptedFilesFailCleanly) {
    // A corrupted header may claim a huge picture that is then decoded from whatever follows;
    // a small limit keeps such cases quick.
    DecodeOptions options;
    // The limit is passed to every variant, including those that decode successfully.
    options.maxPixels = 1'000'000;
    for (const auto& format : fixtures::WritableFormats()) {
        SCOPED_TRACE(format.name);
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(Write(format.name));
        ASSERT_GE(bytes.size(), 16u);
        std::vector<std::vector<uint8_t>> variants;
        // Truncations to empty, 1, 8 and 16 bytes, half the file, and all but the last byte.
        for (const size_t length :
             {size_t{0}, size_t{1}, size_t{8}, size_t{16}, bytes.size() / 2, bytes.size() - 1}) {
            variants.emplace_back(bytes.begin(),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(length));
        }
        // Inverts one byte every step * 5 bytes, starting at step; for step 3 that is bytes 3, 18,
        // 33 and so on. This damages the header and the data differently for each step.
        for (size_t step : {size_t{3}, size_t{7}, size_t{29}}) {
            std::vector<uint8_t> flipped = bytes;
            for (size_t i = step; i < flipped.size(); i += step * 5) {
                flipped[i] ^= 0xFF;
            }
            variants.push_back(std::move(flipped));
        }
        for (size_t i = 0; i < variants.size(); ++i) {
            const std::string path =
                m_folder.File("bad" + std::to_string(i) + "." + format.extension);
            fixtures::WriteBytes(path, variants[i]);
            const DecodeResult result = DecodeFile(path, options);
            // Only the empty file must fail; other damaged variants may still decode, in which
            // case they must yield pixels.
            if (variants[i].empty()) {
                EXPECT_FALSE(result.Ok());
            }
            if (!result.Ok()) {
                // Whatever the damage, a failure may use only codes 101 and 170, and must carry
                // the warning flag and a description.
                EXPECT_TRUE(result.error.code == 101 || result.error.code == 170) << i;
                EXPECT_EQ(result.errorFlag, modFreeImage::kFlagWarning);
                EXPECT_FALSE(result.error.description.empty());
            } else {
                EXPECT_FALSE(result.pixels.Empty());
            }
        }
    }
}

// Inputs on which FreeImage itself overruns memory or never returns are refused before it
// sees them.
TEST_F(PictureDecoder, GuardedInputs) {
    // An icon whose first bitmap claims 0x20C0 bits a pixel.
    std::vector<uint8_t> ico{0, 0,  1, 0,    1, 0, 16, 16, 0, 0, 1,
                             0, 32, 0, 0x68, 4, 0, 0,  22, 0, 0, 0};
    // The info header gives a size of 40, a width of 16, a height of 32, one plane, and a bit
    // count of 0xC0 0x20, read little-endian as 0x20C0.
    const std::vector<uint8_t> info{40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0xC0, 0x20};
    ico.insert(ico.end(), info.begin(), info.end());
    ico.resize(ico.size() + 600, 0xDE);
    ExpectFailure(DecodeMemory(ico.data(), ico.size(), "", {}), 170,
                  "Unable to convert bitmap to DIP section (ICO: the file's structure is damaged)");

    // An OpenEXR header whose attribute runs past the end of the file.
    std::vector<uint8_t> exr{0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
    // An attribute name and type, each null-terminated, followed by a little-endian size of
    // 0x00770000 (7,798,784 bytes) with only two bytes left after it.
    for (const char* text : {"comments", "string"}) {
        exr.insert(exr.end(), text, text + std::strlen(text) + 1);
    }
    exr.insert(exr.end(), {0x00, 0x00, 0x77, 0x00, 'x', 'y'});
    ExpectFailure(DecodeMemory(exr.data(), exr.size(), "", {}), 170,
                  "Unable to convert bitmap to DIP section (EXR: the file's structure is damaged)");

    // The same kind of header inside the file still decodes through the guard.
    const DecodeResult exrFixture = DecodeFile(Write("exrrgbf"), {});
    EXPECT_TRUE(exrFixture.Ok());
    EXPECT_TRUE(DecodeFile(Write("ico32"), {}).Ok());
}

// A 2 x 1 IFF picture (chunky PBM): "FORM", its length, "PBM ", a bitmap header and a body.
std::vector<uint8_t> IffPicture(uint32_t formLength, uint32_t bodyLength) {
    // The FORM and BODY lengths are taken as given, not computed, so callers can make them
    // disagree with the bytes actually present.
    std::vector<uint8_t> iff;
    iff.reserve(64); // also keeps GCC 12 from a false buffer-overflow warning
    const auto put = [&](const char* type, uint32_t length) {
        iff.insert(iff.end(), type, type + 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            iff.push_back(static_cast<uint8_t>(length >> shift));
        }
    };
    put("FORM", formLength);
    iff.insert(iff.end(), {'P', 'B', 'M', ' '});
    put("BMHD", 20);
    // BMHD of 20 bytes, for a picture 2 wide and 1 high with 8 planes; the two body bytes that
    // follow are one byte a pixel.
    const std::vector<uint8_t> header{0, 2, 0, 1, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 1, 0, 2, 0, 1};
    iff.insert(iff.end(), header.begin(), header.end());
    put("BODY", bodyLength);
    iff.insert(iff.end(), {0x10, 0x20});
    return iff;
}

// FreeImage walks an IFF file's chunks until the body or until the form's length is used up,
// reading past the end of the file for ever when neither comes; the guard refuses those.
TEST_F(PictureDecoder, IffChunksOutsideTheFileAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool passes;
    };
    // formOnly keeps only the 12-byte form header and type. noBody is cut right after the BMHD
    // chunk, and its form length of 32 covers exactly the type and that chunk.
    std::vector<uint8_t> formOnly = IffPicture(0, 2);
    formOnly.resize(12);
    std::vector<uint8_t> noBody = IffPicture(4 + 28, 2);
    noBody.resize(12 + 28);
    std::vector<uint8_t> noBodyShortForm = noBody;
    // Byte 7 is the low byte of the form length. Setting it to 24, below the 28 bytes of the BMHD
    // chunk, leaves the remaining length counting past zero instead of running out.
    noBodyShortForm[7] = 4 + 20;
    // 4 + 28 + 10 is the type, the BMHD chunk, and a BODY header with its two bytes. A body length
    // of 3 asks for one byte more than the file holds.
    const Case cases[] = {
        {"whole picture", IffPicture(4 + 28 + 10, 2), true},
        {"form length shorter than the chunks before the body", IffPicture(4 + 20, 2), true},
        {"no body, form length used up", noBody, true},
        {"header only, form length 0", formOnly, false},
        {"no body, form length counting past zero", noBodyShortForm, false},
        {"body running past the end", IffPicture(4 + 28 + 10, 3), false},
        {"shorter than the form header", std::vector<uint8_t>(noBody.begin(), noBody.begin() + 11),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const format::MemoryByteSource bytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(format::PassesInputGuards(FIF_LBM, bytes), c.passes);
    }

    DecodeOptions options;
    // The forced format makes the decoder treat the bytes as IFF, and the whole picture must then
    // decode past the guard at its full width.
    options.forceType = FIF_LBM;
    const std::vector<uint8_t> iff = IffPicture(4 + 28 + 10, 2);
    const DecodeResult result = DecodeMemory(iff.data(), iff.size(), "", options);
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_EQ(result.pixels.Width(), 2);
}

} // namespace
} // namespace orv
