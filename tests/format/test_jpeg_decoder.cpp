// JPEG through libjpeg-turbo against the FreeImage path it replaced: the same pixels and
// metadata for JPEGs of every common kind made by cjpeg and ImageMagick, ImageMagick's colours
// where FreeImage's were off (CMYK), damaged files handled, and the scaled decode.

#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/modFreeImage.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeMemory;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

constexpr uint32_t kBackColor = 0x00336699;

// What the FreeImage path made of a JPEG: FreeImage's loader with the same flags, its bitmap
// converted to BGRX, and the metadata blocks read from the bitmap.
struct FreeImageDecode {
    format::PixelBuffer pixels;
    int32_t bitsPerPixel = 0;
    format::MetadataBlocks metadata;
    // The first message of the load, and the latest (the reason of a refusal).
    std::string message;
    std::string latest;
};

FreeImageDecode DecodeWithFreeImage(const std::vector<uint8_t>& bytes, int flags) {
    const modFreeImage::Session session;
    modFreeImage::ClearLastMessage();
    modFreeImage::TakeLatestMessage();
    FreeImageDecode decoded;
    FIMEMORY* memory =
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, flags);
    if (dib != nullptr) {
        decoded.pixels = format::ConvertToBgrx32(dib, kBackColor);
        decoded.bitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib));
        decoded.metadata = format::ReadMetadata(dib);
        FreeImage_Unload(dib);
    }
    FreeImage_CloseMemory(memory);
    decoded.message = modFreeImage::LastMessage();
    decoded.latest = modFreeImage::TakeLatestMessage();
    return decoded;
}

DecodeResult DecodeJpeg(const std::vector<uint8_t>& bytes, int flags = JPEG_ACCURATE) {
    DecodeOptions options;
    options.forceType = FIF_JPEG;
    options.jpegFlags = flags;
    options.backColor = kBackColor;
    return DecodeMemory(bytes.data(), bytes.size(), "picture.jpg", options);
}

// Largest difference of a colour byte between two pictures of the same size; 256 when the
// sizes differ.
int MaxDifference(const format::PixelBuffer& a, const format::PixelBuffer& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) {
        return 256;
    }
    int worst = 0;
    for (size_t i = 0; i < a.ByteCount(); ++i) {
        worst = std::max(worst, std::abs(a.Data()[i] - b.Data()[i]));
    }
    return worst;
}

class JpegDecoder : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;

    std::string File(const std::string& name) const { return m_folder.File(name); }

    // A textured picture of odd size as PPM (for cjpeg) and PNG.
    void MakeSource(const std::string& size = "67x45") {
        ASSERT_TRUE(RunTool({"convert", "-seed", "7", "-size", size, "plasma:fractal", "-depth",
                             "8", "-type", "TrueColor", File("source.ppm")}));
    }
};

// Every kind of JPEG the common writers make decodes to FreeImage's bytes, under each of the
// load flags the control passes on.
TEST_F(JpegDecoder, SamePixelsAsFreeImage) {
    MakeSource();
    struct Case {
        const char* name;
        std::vector<std::string> make; // writes the file named last from source.ppm
    };
    const std::string source = File("source.ppm");
    const Case cases[] = {
        {"444", {"cjpeg", "-sample", "1x1", "-quality", "90"}},
        {"420", {"cjpeg", "-quality", "75"}},
        {"422", {"cjpeg", "-sample", "2x1"}},
        {"grey", {"cjpeg", "-grayscale"}},
        {"progressive", {"cjpeg", "-progressive"}},
        {"restart", {"cjpeg", "-restart", "1"}},
        {"arithmetic", {"cjpeg", "-arithmetic"}},
        {"rgb", {"cjpeg", "-rgb"}},
        {"smooth-optimised", {"cjpeg", "-optimize", "-smooth", "20"}},
        {"imagemagick", {"convert", source, "-quality", "85"}},
        {"imagemagick-422", {"convert", source, "-sampling-factor", "2x1"}},
        {"imagemagick-grey", {"convert", source, "-colorspace", "Gray"}},
        {"imagemagick-progressive", {"convert", source, "-interlace", "Plane"}},
        // YCCK with Adobe's marker, as ImageMagick writes CMYK.
        {"imagemagick-cmyk", {"convert", source, "-colorspace", "CMYK"}},
    };
    const int flagSets[] = {JPEG_ACCURATE,
                            JPEG_FAST,
                            JPEG_DEFAULT,
                            JPEG_ACCURATE | JPEG_GREYSCALE,
                            JPEG_FAST | JPEG_GREYSCALE,
                            JPEG_CMYK};
    for (const Case& c : cases) {
        const std::string path = File(std::string(c.name) + ".jpg");
        std::vector<std::string> make = c.make;
        if (make.front() == "cjpeg") {
            make.insert(make.end(), {"-outfile", path, source});
        } else {
            make.push_back(path);
        }
        ASSERT_TRUE(RunTool(make)) << c.name;
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(path);
        for (const int flags : flagSets) {
            // libjpeg makes no grey from CMYK: both decoders refuse that.
            if (std::string(c.name).ends_with("cmyk") && (flags & JPEG_GREYSCALE) != 0) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
            const FreeImageDecode expected = DecodeWithFreeImage(bytes, flags);
            ASSERT_FALSE(expected.pixels.Empty());
            const DecodeResult result = DecodeJpeg(bytes, flags);
            ASSERT_TRUE(result.Ok()) << result.error.description;
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
                << "largest difference " << MaxDifference(result.pixels, expected.pixels);
            EXPECT_EQ(result.sourceBitsPerPixel, expected.bitsPerPixel);
            EXPECT_EQ(result.fullWidth, 67);
            EXPECT_EQ(result.fullHeight, 45);
            EXPECT_EQ(result.scaleDenominator, 1);
        }
    }
}

// A file that ends early shows what libjpeg read of it, as FreeImage did, with the same
// warning; files damaged elsewhere decode or fail with the JPEG's reason, never crash.
TEST_F(JpegDecoder, DamagedFiles) {
    MakeSource("160x120");
    ASSERT_TRUE(RunTool({"cjpeg", "-outfile", File("whole.jpg"), File("source.ppm")}));
    ASSERT_TRUE(RunTool(
        {"cjpeg", "-progressive", "-outfile", File("progressive.jpg"), File("source.ppm")}));
    for (const char* name : {"whole.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = fixtures::ReadBytes(File(name));
        bytes.resize(bytes.size() * 2 / 3);
        const FreeImageDecode expected = DecodeWithFreeImage(bytes, JPEG_ACCURATE);
        const DecodeResult result = DecodeJpeg(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels));
        EXPECT_EQ(modFreeImage::LastMessage(), expected.message);
        EXPECT_EQ(modFreeImage::LastMessage(), "Premature end of JPEG file");
    }

    const std::vector<uint8_t> whole = fixtures::ReadBytes(File("whole.jpg"));
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(whole.begin(), whole.begin() + 2);   // the start marker alone
    damaged.emplace_back(whole.begin(), whole.begin() + 300); // the header cut off
    for (const size_t step : {7u, 13u, 101u}) {
        std::vector<uint8_t> bytes = whole;
        for (size_t i = 20; i < bytes.size(); i += step) {
            bytes[i] ^= 0x5A;
        }
        damaged.push_back(std::move(bytes));
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const DecodeResult result = DecodeJpeg(damaged[i]);
        const FreeImageDecode freeImage = DecodeWithFreeImage(damaged[i], JPEG_ACCURATE);
        if (result.Ok()) {
            EXPECT_FALSE(result.pixels.Empty());
        } else {
            // The JPEG decoder's refusal leaves the file to FreeImage, which refused it too,
            // and the message is the one FreeImage's refusal gave.
            EXPECT_TRUE(freeImage.pixels.Empty());
            EXPECT_EQ(result.error.code, 170);
            EXPECT_EQ(result.error.description,
                      "Unable to convert bitmap to DIP section (JPEG: " + freeImage.latest + ")");
        }
    }
}

// CMYK as ImageMagick writes it (YCCK, Adobe's inverted samples): ImageMagick's own conversion
// to RGB, and no CMYK profile left on the RGB pixels.
TEST_F(JpegDecoder, CmykAsImageMagickConvertsIt) {
    MakeSource();
    ASSERT_TRUE(RunTool({"convert", File("source.ppm"), "-colorspace", "CMYK", "-quality", "95",
                         File("cmyk.jpg")}));
    ASSERT_TRUE(RunTool({"convert", File("cmyk.jpg"), "-colorspace", "sRGB", "-type", "TrueColor",
                         "-depth", "8", File("cmyk-by-imagemagick.ppm")}));
    const DecodeResult expected = DecodeFile(File("cmyk-by-imagemagick.ppm"), {});
    ASSERT_TRUE(expected.Ok());
    const DecodeResult result = DecodeFile(File("cmyk.jpg"), {});
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels))
        << "largest difference " << MaxDifference(result.pixels, expected.pixels);
    EXPECT_EQ(result.sourceBitsPerPixel, 24);
    EXPECT_TRUE(result.icc.empty());
}

// Writes lcms2's sRGB profile, and returns its bytes.
std::vector<uint8_t> SrgbProfile(const std::string& path) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSaveProfileToFile(profile, path.c_str());
    cmsCloseProfile(profile);
    return fixtures::ReadBytes(path);
}

// The profile's bytes as APP2 chunks of at most chunkSize bytes, in the order given.
std::vector<uint8_t> IccChunks(const std::vector<uint8_t>& profile, size_t chunkSize,
                               const std::vector<int>& order) {
    const int count = static_cast<int>((profile.size() + chunkSize - 1) / chunkSize);
    std::vector<uint8_t> segments;
    for (const int number : order) {
        const size_t begin = static_cast<size_t>(number - 1) * chunkSize;
        const size_t size = std::min(chunkSize, profile.size() - begin);
        const size_t length = 2 + 12 + 2 + size;
        const uint8_t head[] = {0xFF, 0xE2, static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length)};
        segments.insert(segments.end(), std::begin(head), std::end(head));
        const char signature[] = "ICC_PROFILE";
        segments.insert(segments.end(), signature, signature + sizeof signature);
        segments.push_back(static_cast<uint8_t>(number));
        segments.push_back(static_cast<uint8_t>(count));
        segments.insert(segments.end(), profile.begin() + static_cast<ptrdiff_t>(begin),
                        profile.begin() + static_cast<ptrdiff_t>(begin + size));
    }
    return segments;
}

// EXIF, XMP, the comment and an ICC profile in chunks (in or out of order, or broken) are the
// blocks FreeImage's loader read.
TEST_F(JpegDecoder, SameMetadataAsFreeImage) {
    MakeSource();
    ASSERT_TRUE(RunTool({"cjpeg", "-outfile", File("plain.jpg"), File("source.ppm")}));
    ASSERT_TRUE(
        RunTool({"exiftool", "-q", "-overwrite_original", "-Artist=Orv Test", "-Orientation=3",
                 "-n", "-XMP-dc:Title=Test title", "-Comment=A comment", File("plain.jpg")}));
    const std::vector<uint8_t> tagged = fixtures::ReadBytes(File("plain.jpg"));
    const std::vector<uint8_t> profile = SrgbProfile(File("srgb.icc"));
    ASSERT_GT(profile.size(), 300u);
    struct Case {
        const char* name;
        std::vector<int> order;
        bool profileRead;
    };
    const Case cases[] = {
        {"in order", {1, 2, 3}, true},
        {"out of order", {3, 1, 2}, true},
        {"a chunk missing", {1, 3}, false},
        {"a chunk twice", {1, 2, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(tagged.begin(), tagged.begin() + 2);
        const std::vector<uint8_t> chunks = IccChunks(profile, (profile.size() + 2) / 3, c.order);
        bytes.insert(bytes.end(), chunks.begin(), chunks.end());
        bytes.insert(bytes.end(), tagged.begin() + 2, tagged.end());
        const FreeImageDecode expected = DecodeWithFreeImage(bytes, JPEG_ACCURATE);
        ASSERT_FALSE(expected.pixels.Empty());
        const DecodeResult result = DecodeJpeg(bytes);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.exif, expected.metadata.exif);
        EXPECT_EQ(result.xmp, expected.metadata.xmp);
        EXPECT_EQ(result.comment, expected.metadata.comment);
        EXPECT_EQ(result.icc, expected.metadata.icc);
        EXPECT_EQ(result.icc.size(), c.profileRead ? profile.size() : 0);
        EXPECT_NE(result.exif.find("Orv Test"), std::string::npos);
        EXPECT_NE(result.xmp.find("Test title"), std::string::npos);
        EXPECT_EQ(result.comment, "A comment");
        // Turned upright (orientation 3) by the decoder path; a save keeps orientation 1.
        EXPECT_EQ(result.pixels.Width(), 67);
        EXPECT_EQ(std::memcmp(result.pixels.Row(0), expected.pixels.Row(44) + 66 * 4, 4), 0);
    }
}

// The hint "the view needs at most W x H" picks the smallest of 1/8, 1/4 and 1/2 that still
// fills the box (upright, so turned with the orientation); the pixels are libjpeg's own scaled
// decode (djpeg's), and the result tells the scale and the full size.
TEST_F(JpegDecoder, ScaledDecode) {
    MakeSource("403x301");
    ASSERT_TRUE(RunTool({"cjpeg", "-outfile", File("plain.jpg"), File("source.ppm")}));
    ASSERT_TRUE(RunTool({"cp", File("plain.jpg"), File("turned.jpg")}));
    ASSERT_TRUE(RunTool(
        {"exiftool", "-q", "-overwrite_original", "-Orientation=6", "-n", File("turned.jpg")}));
    struct Case {
        const char* file;
        int32_t neededWidth;
        int32_t neededHeight;
        int32_t scale;
        int32_t width; // of the pixels, upright
        int32_t height;
    };
    const Case cases[] = {
        {"plain.jpg", 0, 0, 1, 403, 301},
        {"plain.jpg", 100, 0, 1, 403, 301},
        {"plain.jpg", 1000, 1000, 1, 403, 301},
        {"plain.jpg", 300, 300, 1, 403, 301},
        {"plain.jpg", 200, 1000, 2, 202, 151},
        {"plain.jpg", 101, 76, 4, 101, 76},
        {"plain.jpg", 102, 77, 2, 202, 151},
        {"plain.jpg", 40, 10, 8, 51, 38},
        // Upright 301 x 403: a tall box needs the width of the stored height.
        {"turned.jpg", 38, 150, 8, 38, 51},
        {"turned.jpg", 40, 150, 4, 76, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.neededWidth) + "x" +
                     std::to_string(c.neededHeight));
        DecodeOptions options;
        options.neededWidth = c.neededWidth;
        options.neededHeight = c.neededHeight;
        const DecodeResult result = DecodeFile(File(c.file), options);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.scaleDenominator, c.scale);
        EXPECT_EQ(result.pixels.Width(), c.width);
        EXPECT_EQ(result.pixels.Height(), c.height);
        const bool turned = std::string(c.file) == "turned.jpg";
        EXPECT_EQ(result.fullWidth, turned ? 301 : 403);
        EXPECT_EQ(result.fullHeight, turned ? 403 : 301);
        if (!turned) {
            const std::string scaled = File("scaled.ppm");
            ASSERT_TRUE(RunTool({"djpeg", "-scale", "1/" + std::to_string(c.scale), "-outfile",
                                 scaled, File(c.file)}));
            const DecodeResult expected = DecodeFile(scaled, {});
            EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels));
        }
    }
    // Other formats ignore the hint.
    ASSERT_TRUE(RunTool({"convert", File("source.ppm"), File("source.png")}));
    DecodeOptions options;
    options.neededWidth = 50;
    options.neededHeight = 50;
    const DecodeResult png = DecodeFile(File("source.png"), options);
    ASSERT_TRUE(png.Ok());
    EXPECT_EQ(png.scaleDenominator, 1);
    EXPECT_EQ(png.pixels.Width(), 403);
    EXPECT_EQ(png.fullWidth, 403);

    // A reduced decode or none: refused for a JPEG the box needs whole and for other formats.
    options.reducedOnly = true;
    const DecodeResult reduced = DecodeFile(File("plain.jpg"), options);
    ASSERT_TRUE(reduced.Ok()) << reduced.error.description;
    EXPECT_EQ(reduced.scaleDenominator, 8);
    EXPECT_FALSE(DecodeFile(File("source.png"), options).Ok());
    options.neededWidth = 300;
    options.neededHeight = 300;
    const DecodeResult whole = DecodeFile(File("plain.jpg"), options);
    EXPECT_FALSE(whole.Ok());
    EXPECT_TRUE(whole.pixels.Empty());
}

// FreeImage's flag for turning by the EXIF orientation turns the picture once, also without
// the option; the greyscale flag does not stop the turn.
TEST_F(JpegDecoder, OrientationFlags) {
    MakeSource();
    ASSERT_TRUE(RunTool({"cjpeg", "-outfile", File("turned.jpg"), File("source.ppm")}));
    ASSERT_TRUE(RunTool(
        {"exiftool", "-q", "-overwrite_original", "-Orientation=6", "-n", File("turned.jpg")}));
    struct Case {
        int flags;
        bool applyOrientation;
        bool turned;
    };
    const Case cases[] = {
        {JPEG_ACCURATE, true, true},
        {JPEG_ACCURATE, false, false},
        {JPEG_ACCURATE | JPEG_EXIFROTATE, false, true},
        {JPEG_ACCURATE | JPEG_EXIFROTATE, true, true},
        {JPEG_ACCURATE | JPEG_GREYSCALE, true, true},
        {JPEG_CMYK | JPEG_EXIFROTATE, true, true}, // through FreeImage's loader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.applyOrientation ? " apply" : ""));
        DecodeOptions options;
        options.jpegFlags = c.flags;
        options.applyOrientation = c.applyOrientation;
        const DecodeResult result = DecodeFile(File("turned.jpg"), options);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_EQ(result.pixels.Width(), c.turned ? 45 : 67);
        EXPECT_EQ(result.fullWidth, result.pixels.Width());
    }
}

} // namespace
} // namespace orv
