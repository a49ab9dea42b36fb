// EXIF orientation: each of the eight turns the picture upright, in every container that keeps
// it, as ImageMagick's own transforms turn the same picture; and it can be switched off.

#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/Orientation.h"
#include "picturebox/format/PictureDecoder.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

// A 3 x 2 picture whose pixels are numbered 1 to 6 in reading order, turned by each
// orientation: the numbers as they then read, row by row.
TEST(Orientation, EachOrientationMapsThePixels) {
    struct Case {
        int32_t orientation;
        int32_t width;
        std::vector<uint32_t> expected;
    };
    // 1 2 3
    // 4 5 6
    const Case cases[] = {
        {1, 3, {1, 2, 3, 4, 5, 6}}, {2, 3, {3, 2, 1, 6, 5, 4}}, {3, 3, {6, 5, 4, 3, 2, 1}},
        {4, 3, {4, 5, 6, 1, 2, 3}}, {5, 2, {1, 4, 2, 5, 3, 6}}, {6, 2, {4, 1, 5, 2, 6, 3}},
        {7, 2, {6, 3, 5, 2, 4, 1}}, {8, 2, {3, 6, 2, 5, 1, 4}}, {9, 3, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        format::PixelBuffer pixels = format::PixelBuffer::Allocate(3, 2);
        auto* words = reinterpret_cast<uint32_t*>(pixels.Data());
        for (uint32_t i = 0; i < 6; ++i) {
            words[i] = i + 1;
        }
        const format::PixelBuffer turned =
            format::ApplyOrientation(std::move(pixels), c.orientation);
        ASSERT_EQ(turned.Width(), c.width);
        ASSERT_EQ(turned.Height(), 6 / c.width);
        const auto* got = reinterpret_cast<const uint32_t*>(turned.Data());
        EXPECT_EQ(std::vector<uint32_t>(got, got + 6), c.expected);
    }
}

// Damaged EXIF data never reads past its block and counts as no orientation.
TEST(Orientation, DamagedExifBlocksCountAsUpright) {
    const std::vector<std::vector<uint8_t>> inputs = {
        // A JPEG APP1 block longer than the file.
        {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0},
        // A TIFF header whose directory lies past the end.
        {'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0, 0, 0, 0, 0},
        // A directory claiming more entries than the data holds.
        {'M', 'M', 0, 42, 0, 0, 0, 8, 0x7F, 0xFF, 0x01, 0x12, 0, 3},
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(format::ExifOrientation(input.data(), input.size()), 1);
    }
}

class OrientationFiles : public ::testing::Test {
protected:
    fixtures::TempFolder m_folder;
    std::string File(const std::string& name) const { return m_folder.File(name); }
};

TEST_F(OrientationFiles, EveryContainerIsTurnedUpright) {
    // Not symmetric in either direction: a white mark in the top-left corner of a gradient.
    const std::string source = File("source.png");
    ASSERT_TRUE(
        RunTool({"convert", "-size", "40x24", "gradient:red-blue", "-fill", "white", "-draw",
                 "rectangle 2,2 9,5", "-type", "TrueColor", "-depth", "8", source}));
    // ImageMagick's operation that shows a picture stored with each orientation upright.
    const std::vector<std::vector<std::string>> upright = {
        {},
        {"-flop"},
        {"-rotate", "180"},
        {"-flip"},
        {"-transpose"},
        {"-rotate", "90"},
        {"-transverse"},
        {"-rotate", "270"},
    };
    struct Container {
        const char* extension;
        int32_t format;
        std::vector<std::string> make; // SRC and OUT stand for the source and the file made
        bool lossless;
    };
    const Container containers[] = {
        {"png", format::kFifPng, {"cp", "SRC", "OUT"}, true},
        {"tif", format::kFifTiff, {"convert", "SRC", "OUT"}, true},
        {"webp", format::kFifWebp, {"cwebp", "-quiet", "-lossless", "SRC", "-o", "OUT"}, true},
        {"jpg", format::kFifJpeg, {"convert", "SRC", "-quality", "95", "OUT"}, false},
    };
    // The references: the picture turned by ImageMagick, stored without loss; for the lossless
    // containers from the source, for JPEG from the JPEG file itself.
    const auto reference = [&](const std::string& from, int32_t orientation) {
        const std::string path = from + ".ref" + std::to_string(orientation) + ".png";
        std::vector<std::string> turn{"convert", from};
        turn.insert(turn.end(), upright[orientation - 1].begin(), upright[orientation - 1].end());
        turn.push_back(path);
        EXPECT_TRUE(RunTool(turn));
        return path;
    };
    // Every tagged copy first, then one exiftool run writes all the tags.
    std::vector<std::string> tagging{"exiftool"};
    for (const Container& container : containers) {
        const std::string plain = File(std::string("plain.") + container.extension);
        std::vector<std::string> make = container.make;
        for (std::string& argument : make) {
            argument = argument == "SRC" ? source : argument == "OUT" ? plain : argument;
        }
        ASSERT_TRUE(RunTool(make)) << container.extension;
        for (int32_t orientation = 1; orientation <= 8; ++orientation) {
            const std::string tagged =
                File("o" + std::to_string(orientation) + "." + container.extension);
            ASSERT_TRUE(RunTool({"cp", plain, tagged}));
            tagging.insert(tagging.end(),
                           {"-Orientation=" + std::to_string(orientation), tagged, "-execute"});
        }
    }
    tagging.back() = "-common_args";
    tagging.insert(tagging.end(), {"-q", "-overwrite_original", "-n"});
    ASSERT_TRUE(RunTool(tagging));
    std::vector<std::string> sourceReferences;
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        sourceReferences.push_back(reference(source, orientation));
    }
    for (const Container& container : containers) {
        const std::string plain = File(std::string("plain.") + container.extension);
        for (int32_t orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(container.extension) + " " + std::to_string(orientation));
            const std::string tagged =
                File("o" + std::to_string(orientation) + "." + container.extension);
            const DecodeResult result = DecodeFile(tagged, {});
            ASSERT_TRUE(result.Ok()) << result.error.description;
            EXPECT_EQ(result.format, container.format);
            if (container.lossless) {
                const DecodeResult expected = DecodeFile(sourceReferences[orientation - 1], {});
                EXPECT_TRUE(fixtures::SamePixels(result.pixels, expected.pixels));
            } else {
                const DecodeResult expected = DecodeFile(reference(plain, orientation), {});
                EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 40.0);
            }

            // Switched off, the stored pixels come as they are.
            DecodeOptions asStored;
            asStored.applyOrientation = false;
            const DecodeResult stored = DecodeFile(tagged, asStored);
            const DecodeResult untagged = DecodeFile(plain, {});
            EXPECT_TRUE(fixtures::SamePixels(stored.pixels, untagged.pixels));
        }
    }
}

// A 40 x 24 HEIC whose container asks for a quarter turn clockwise (an irot box), written by
// libheif's encoder: no tool of this release writes one.
bool WriteTurnedHeic(const std::string& path) {
    heif_image* image = nullptr;
    if (heif_image_create(40, 24, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code !=
        heif_error_Ok) {
        return false;
    }
    bool ok =
        heif_image_add_plane(image, heif_channel_interleaved, 40, 24, 8).code == heif_error_Ok;
    int stride = 0;
    uint8_t* plane = ok ? heif_image_get_plane(image, heif_channel_interleaved, &stride) : nullptr;
    for (int y = 0; plane != nullptr && y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            uint8_t* pixel = plane + y * stride + x * 3;
            pixel[0] = static_cast<uint8_t>(x * 6);
            pixel[1] = static_cast<uint8_t>(y * 10);
            pixel[2] = 128;
        }
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ok = ok && heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                   heif_error_Ok;
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    ok = ok && heif_encoder_set_lossy_quality(encoder, 90).code == heif_error_Ok &&
         heif_context_encode_image(context, image, encoder, options, nullptr).code ==
             heif_error_Ok &&
         heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    if (encoder != nullptr) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    heif_image_release(image);
    return ok;
}

// HEIF and JPEG XL keep their transforms in their own containers; their libraries apply them,
// and leave them when the orientation is switched off.
TEST_F(OrientationFiles, ContainerTransformsOfHeifAndJpegXl) {
    const std::string source = File("source.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "40x24", "gradient:red-blue", "-type", "TrueColor",
                         "-depth", "8", source}));
    // A portrait photo as phones store it: landscape pixels with an orientation of 6, which
    // cjxl takes into the codestream.
    const std::string jpeg = File("portrait.jpg");
    ASSERT_TRUE(RunTool({"convert", source, jpeg}));
    ASSERT_TRUE(RunTool({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", jpeg}));
    ASSERT_TRUE(RunTool({"cjxl", jpeg, File("portrait.jxl")}));
    ASSERT_TRUE(WriteTurnedHeic(File("portrait.heic")));
    for (const char* file : {"portrait.heic", "portrait.jxl"}) {
        SCOPED_TRACE(file);
        const DecodeResult upright = DecodeFile(File(file), {});
        ASSERT_TRUE(upright.Ok()) << upright.error.description;
        EXPECT_EQ(upright.pixels.Width(), 24);
        EXPECT_EQ(upright.pixels.Height(), 40);
        DecodeOptions asStored;
        asStored.applyOrientation = false;
        const DecodeResult stored = DecodeFile(File(file), asStored);
        ASSERT_TRUE(stored.Ok()) << stored.error.description;
        EXPECT_EQ(stored.pixels.Width(), 40);
        EXPECT_EQ(stored.pixels.Height(), 24);
    }
}

} // namespace
} // namespace orv
