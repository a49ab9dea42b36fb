// Embedded ICC profiles: a picture whose pixels are in a wide-gamut space comes out as
// ImageMagick's own conversion of it to sRGB shows it, in every container that embeds one.

#include "picturebox/format/PictureDecoder.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace orv {
namespace {

using fixtures::RunTool;
using modFreeImage::DecodeFile;
using modFreeImage::DecodeResult;

// Writes an RGB profile with the primaries of Display P3 (sRGB's white point and curve), or
// lcms2's sRGB profile, to path.
bool WriteProfile(const std::string& path, bool displayP3) {
    cmsHPROFILE profile = nullptr;
    if (displayP3) {
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries{
            {0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
        const double parameters[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
        cmsToneCurve* curves[] = {curve, curve, curve};
        profile = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(curve);
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", "Display P3 test");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
    } else {
        profile = cmsCreate_sRGBProfile();
    }
    const bool saved = profile != nullptr && cmsSaveProfileToFile(profile, path.c_str());
    if (profile != nullptr) {
        cmsCloseProfile(profile);
    }
    return saved;
}

TEST(ColourProfile, EmbeddedProfilesAreConvertedToSrgb) {
    const fixtures::TempFolder folder;
    const auto file = [&](const std::string& name) { return folder.File(name); };
    ASSERT_TRUE(WriteProfile(file("p3.icc"), true));
    ASSERT_TRUE(WriteProfile(file("srgb.icc"), false));
    // Saturated colours, where the two spaces differ most.
    ASSERT_TRUE(RunTool({"convert", "-size", "48x32", "gradient:red-lime", "-type", "TrueColor",
                         "-depth", "8", file("plain.png")}));
    ASSERT_TRUE(
        RunTool({"convert", file("plain.png"), "-profile", file("p3.icc"), file("tagged.png")}));
    struct Case {
        const char* file;
        std::vector<std::string> make; // the tagged PNG is the input, the file the output
        double minimumPsnr;
    };
    const Case cases[] = {
        {"p3.png", {"cp"}, 40},
        {"p3.tif", {"convert"}, 40},
        {"p3.jpg", {"convert", "-quality", "98"}, 35},
        {"p3.webp", {"cwebp", "-quiet", "-lossless", "-metadata", "icc"}, 40},
    };
    const DecodeResult plain = DecodeFile(file("plain.png"), {});
    ASSERT_TRUE(plain.Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> make = c.make;
        make.push_back(file("tagged.png"));
        if (make.front() == "cwebp") {
            make.push_back("-o");
        }
        make.push_back(file(c.file));
        ASSERT_TRUE(RunTool(make));
        // ImageMagick's conversion of the same file to sRGB, stored without loss.
        const std::string reference = file(std::string(c.file) + ".srgb.png");
        ASSERT_TRUE(RunTool({"convert", file(c.file), "-profile", file("srgb.icc"), reference}));

        const DecodeResult result = DecodeFile(file(c.file), {});
        ASSERT_TRUE(result.Ok()) << result.error.description;
        const DecodeResult expected = DecodeFile(reference, {});
        ASSERT_TRUE(expected.Ok());
        EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), c.minimumPsnr);
        // The conversion changes the colours visibly: they are not the stored values.
        EXPECT_LT(fixtures::Psnr(result.pixels, plain.pixels), 35.0);
    }
}

// CMYK JPEG as ImageMagick writes it (Adobe's inverted CMYK), against ImageMagick's own
// conversion of the file to RGB.
TEST(ColourProfile, CmykJpeg) {
    const fixtures::TempFolder folder;
    const auto file = [&](const std::string& name) { return folder.File(name); };
    ASSERT_TRUE(
        RunTool({"convert", "-size", "48x32", "gradient:orange-navy", "-type", "TrueColor",
                 "-depth", "8", "-colorspace", "CMYK", "-quality", "98", file("cmyk.jpg")}));
    ASSERT_TRUE(RunTool({"convert", file("cmyk.jpg"), "-colorspace", "sRGB", "-type", "TrueColor",
                         file("rgb.png")}));
    const DecodeResult result = DecodeFile(file("cmyk.jpg"), {});
    ASSERT_TRUE(result.Ok()) << result.error.description;
    const DecodeResult expected = DecodeFile(file("rgb.png"), {});
    ASSERT_TRUE(expected.Ok());
    EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), 35.0);
}

// CMYK JPEG (Adobe's inverted samples) and TIFF that embed a CMYK profile (Ghostscript's SWOP
// profile) are converted through it as lcms2's own tool converts them to sRGB (perceptual intent;
// the sRGB profile is of version 4, whose perceptual intent maps the inks' darkest black to
// black). The JPEG reaches that tool as the CMYK TIFF ImageMagick decodes it to. Without a
// profile, the plain conversion holds, as ImageMagick makes it. A TIFF of 16-bit inks is
// converted at 16 bits, as the tool converts it (inks cut to 8 bits first stay near 53 dB).
TEST(ColourProfile, CmykThroughItsProfile) {
    const fixtures::TempFolder folder;
    const auto file = [&](const std::string& name) { return folder.File(name); };
    const std::string srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
    const std::string cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    ASSERT_TRUE(RunTool({"convert", "-seed", "9", "-size", "48x32", "plasma:red-green", "-depth",
                         "8", "-type", "TrueColor", "-profile", srgb, file("source.tif")}));
    struct Case {
        const char* name;
        bool profile;
        const char* depth;
        double minimumPsnr;
    };
    const Case cases[] = {
        {"profiled.jpg", true, "8", 40.0},    {"profiled.tif", true, "8", 40.0},
        {"profiled16.tif", true, "16", 60.0}, {"plain.jpg", false, "8", 35.0},
        {"plain.tif", false, "8", 40.0},      {"plain16.tif", false, "16", 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> make{"convert", file("source.tif")};
        if (c.profile) {
            make.insert(make.end(), {"-profile", cmyk});
        } else {
            make.insert(make.end(), {"+profile", "*", "-colorspace", "CMYK"});
        }
        make.insert(make.end(), {"-depth", c.depth, "-quality", "98", file(c.name)});
        ASSERT_TRUE(RunTool(make));
        // The reference keeps the depth, so that both sides reduce 16-bit colours alike.
        const bool deep = std::string(c.depth) == "16";
        const std::string reference = file(std::string(c.name) + (deep ? ".ref.tif" : ".ref.png"));
        if (c.profile) {
            const std::string inks = file(std::string(c.name) + ".cmyk.tif");
            const std::string converted = file(std::string(c.name) + ".srgb.tif");
            ASSERT_TRUE(
                RunTool({"convert", file(c.name), "-depth", c.depth, "-compress", "none", inks}));
            ASSERT_TRUE(RunTool({"tificc", "-t", "0", std::string("-w") + c.depth, "-o", "*sRGB",
                                 inks, converted}));
            ASSERT_TRUE(RunTool({"convert", converted, "+profile", "*", "-depth", c.depth, "-type",
                                 "TrueColor", reference}));
        } else {
            ASSERT_TRUE(RunTool({"convert", file(c.name), "-colorspace", "sRGB", "-depth", c.depth,
                                 "-type", "TrueColor", reference}));
        }
        const DecodeResult result = DecodeFile(file(c.name), {});
        ASSERT_TRUE(result.Ok()) << result.error.description;
        EXPECT_TRUE(result.icc.empty());
        const DecodeResult expected = DecodeFile(reference, {});
        ASSERT_TRUE(expected.Ok());
        EXPECT_GE(fixtures::Psnr(result.pixels, expected.pixels), c.minimumPsnr);
    }
}

} // namespace
} // namespace orv
