/*
 * Checks the format table through FormatRegistry's public lookups. The 42 records are the 26
 * original ones (0–25), then the codec libraries' formats (26–31), then FreeImage's further
 * formats (32–41). Filter positions derive from that order. A load filter is the format index plus
 * 2, because position 1 is "All Supported formats". Save filters are numbered 1 to 15 over only
 * the saveable records, in table order. An index outside the table raises error 9, and an unknown
 * extension gives -1.
 */
#include "common/core/OrvError.h"
#include "picturebox/format/FormatRegistry.h"

#include <functional>
#include <gtest/gtest.h>

namespace orv {
namespace {

// A single const registry serves every test, so each lookup must work on a const object.
const FormatRegistry kRegistry;

TEST(FormatRegistry, RecordsAndTheirFields) {
    // 42 records: 26 original, plus 6 codec formats, plus 10 further FreeImage formats.
    EXPECT_EQ(kRegistry.FreeImageFormatCount(), 42);
    EXPECT_EQ(kRegistry.FreeImageFormat(0), "BMP");
    EXPECT_EQ(kRegistry.FreeImageFormat(25), "CUR");
    // The codec libraries' formats follow the original 26 records.
    EXPECT_EQ(kRegistry.FreeImageFormat(26), "WEBP");
    EXPECT_EQ(kRegistry.FreeImageFormat(27), "AVIF");
    EXPECT_EQ(kRegistry.FreeImageFormat(28), "HEIF");
    EXPECT_EQ(kRegistry.FreeImageFormatExtension(28, 0), "HEIC");
    EXPECT_EQ(kRegistry.FreeImageFormatExtension(28, 1), "HEIF");
    EXPECT_EQ(kRegistry.FreeImageFormat(29), "JXL");
    EXPECT_EQ(kRegistry.FreeImageFormat(30), "PAM");
    EXPECT_EQ(kRegistry.FreeImageFormat(31), "QOI");
    // FreeImage's formats that the original table left out follow.
    const char* const freeImageKeys[] = {"EXR", "HDR", "J2K", "JP2", "PFM",
                                         "SGI", "XPM", "XBM", "DDS", "RAW"};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(kRegistry.FreeImageFormat(32 + i), freeImageKeys[i]) << i;
    }
    // ExtensionsCount gives the highest valid extension index, not the number of extensions. RAW
    // lists nine extensions (indices 0–8) and reports 8, with DNG at index 4.
    EXPECT_EQ(kRegistry.FreeImageFormatExtensionsCount(41), 8);
    EXPECT_EQ(kRegistry.FreeImageFormatExtension(41, 4), "DNG");
    EXPECT_TRUE(kRegistry.FreeImageCanSetQualitySave(26));
    // Worked example: the JPG record holds JPG, JPEG and JPE at indices 0–2, so its count is 2.
    // BMP, with a single extension, reports 0.
    EXPECT_EQ(kRegistry.FreeImageFormatExtensionsCount(10), 2);
    EXPECT_EQ(kRegistry.FreeImageFormatExtensionsCount(0), 0);
    EXPECT_EQ(kRegistry.FreeImageFormatExtension(10, 2), "JPE");
    EXPECT_EQ(kRegistry.FreeImageFormatExtension(17, 1), "TARGA");
    EXPECT_EQ(kRegistry.FreeImageFormatDescription(1),
              "Wireless Bitmap A bitmap type used by cell phones, etc.  Black & white.");
    EXPECT_TRUE(kRegistry.FreeImageCanSetQualitySave(10));
    EXPECT_FALSE(kRegistry.FreeImageCanSetQualitySave(13));
    for (int32_t i = 0; i < kRegistry.FreeImageFormatCount(); ++i) {
        // These 15 saveable records are exactly the 15 entries of the save pattern below: BMP to
        // PPMRAW, JPG, PNG, TIFF, WEBP, J2K, JP2 and XPM.
        const bool saveable =
            i <= 7 || i == 10 || i == 13 || i == 16 || i == 26 || i == 34 || i == 35 || i == 38;
        EXPECT_EQ(kRegistry.FreeImageFormatCanSave(i), saveable) << i;
        EXPECT_TRUE(kRegistry.FreeImageFormatCanLoad(i)) << i;
    }
    // -1 gives false for CanSave and CanLoad, yet the next test expects CanSetQuality(-1) to
    // raise, so the two kinds of query handle bad indices differently.
    EXPECT_FALSE(kRegistry.FreeImageFormatCanSave(-1));
    EXPECT_FALSE(kRegistry.FreeImageFormatCanLoad(-1));
}

TEST(FormatRegistry, IndexOutsideTheTableRaisesError9) {
    // Each call is wrapped in a lambda so the loop can run it and catch the OrvError. A call that
    // returns normally is recorded as a failure.
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"Format(-1)", [] { kRegistry.FreeImageFormat(-1); }},
        {"Format(42)", [] { kRegistry.FreeImageFormat(42); }},
        {"Description(42)", [] { kRegistry.FreeImageFormatDescription(42); }},
        {"ExtensionsCount(42)", [] { kRegistry.FreeImageFormatExtensionsCount(42); }},
        {"Extension(42, 0)", [] { kRegistry.FreeImageFormatExtension(42, 0); }},
        {"Extension(10, 3)", [] { kRegistry.FreeImageFormatExtension(10, 3); }},
        {"Extension(0, -1)", [] { kRegistry.FreeImageFormatExtension(0, -1); }},
        {"CanSave(42)", [] { kRegistry.FreeImageFormatCanSave(42); }},
        {"CanLoad(42)", [] { kRegistry.FreeImageFormatCanLoad(42); }},
        {"CanSetQuality(-1)", [] { kRegistry.FreeImageCanSetQualitySave(-1); }},
        {"CanSetQuality(42)", [] { kRegistry.FreeImageCanSetQualitySave(42); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " raised nothing";
        } catch (const OrvError& e) {
            EXPECT_EQ(e.Number(), kErrSubscriptOutOfRange) << name;
        }
    }
}

TEST(FormatRegistry, ExtensionLookups) {
    struct Case {
        const char* ext;
        int32_t formatIndex, loadFilter, saveFilter;
    };
    // Worked example: jpeg has format index 10, load filter 10 + 2 = 12, and save filter 9, its
    // place among the saveable records. gif and cur have no save filter because they cannot be
    // saved.
    const Case cases[] = {
        {"jpeg", 10, 12, 9},
        {"JPG", 10, 12, 9},
        {"jpe", 10, 12, 9},
        {"bmp", 0, 2, 1},
        {"png", 13, 15, 10},
        {"tiff", 16, 18, 11},
        {"gif", 24, 26, -1},
        {"cur", 25, 27, -1},
        {"tga", 17, 19, -1},
        {"webp", 26, 28, 12},
        {"heif", 28, 30, -1},
        {"jxl", 29, 31, -1},
        {"xyz", -1, -1, -1},
        {"", -1, -1, -1},
        // Only the format index accepts a leading dot.
        {".Jpeg", 10, -1, -1},
    };
    for (const Case& c : cases) {
        const QString ext = QString::fromLatin1(c.ext);
        EXPECT_EQ(kRegistry.FreeImageGetFormatIndex(ext), c.formatIndex) << c.ext;
        EXPECT_EQ(kRegistry.GetLoadFilterIndex(ext), c.loadFilter) << c.ext;
        EXPECT_EQ(kRegistry.GetSaveFilterIndex(ext), c.saveFilter) << c.ext;
    }
    // Only one leading dot is stripped, so "..jpg" matches nothing.
    EXPECT_EQ(kRegistry.FreeImageGetFormatIndex("..jpg"), -1);
}

TEST(FormatRegistry, SaveExtensionByFilterPosition) {
    // 15 save filters exist, so 16 is past the end. 0 and -1 also give an empty extension rather
    // than an error. Position 13 yields J2K, the first extension of that record.
    const std::pair<int32_t, const char*> cases[] = {{1, "BMP"},  {8, "PPMRAW"}, {9, "JPG"},
                                                     {11, "TIF"}, {12, "WEBP"},  {13, "J2K"},
                                                     {16, ""},    {0, ""},       {-1, ""}};
    for (const auto& [filter, ext] : cases) {
        EXPECT_EQ(kRegistry.FreeImageGetSaveExt(filter), QString::fromLatin1(ext)) << filter;
    }
}

TEST(FormatRegistry, FreeImageNumberFromExtensionOrPath) {
    // The extension is taken after the last dot in the last path component only. That is why
    // "/dir.x/file" gives -1 and "archive.tar.tif" is read as tif.
    const std::pair<const char*, int32_t> cases[] = {
        {"/pics/a.TGA", 17},
        {"jpeg", 2},
        {".JPG", 2},
        {"a.gif", -1},
        {"/dir.x/file", -1},
        {"photo.jpe", 2},
        {"a.lbm", 5},
        {"b.IFF", 5},
        {"x.pbmraw", 8},
        {"", -1},
        {"archive.tar.tif", 18},
        // The codec libraries' formats: FreeImage's WebP number, numbers of their own above.
        {"a.webp", 35},
        {"a.HEIC", 100},
        {"a.heif", 100},
        {"a.avif", 101},
        {"a.jxl", 102},
        {"a.pam", 103},
        {"a.qoi", 104},
        // FreeImage's formats after the original table, every camera RAW to LibRaw's loader.
        {"a.exr", 29},
        {"a.HDR", 26},
        {"a.j2k", 30},
        {"a.j2c", 30},
        {"a.jp2", 31},
        {"a.pfm", 32},
        {"a.sgi", 28},
        {"a.rgb", 28},
        {"a.xpm", 23},
        {"a.xbm", 22},
        {"a.dds", 24},
        {"a.CR2", 34},
        {"a.cr3", 34},
        {"a.nef", 34},
        {"a.arw", 34},
        {"a.dng", 34},
        {"a.orf", 34},
        {"a.rw2", 34},
        {"a.raf", 34},
        {"a.pef", 34},
        // A backslash is an ordinary character on this platform.
        {"C:\\pics\\a.TGA", 17},
    };
    for (const auto& [text, fif] : cases) {
        EXPECT_EQ(kRegistry.GetFIFFormatFromExtension(QString::fromLatin1(text)), fif) << text;
    }
}

TEST(FormatRegistry, SavePatternAndFilterIndex) {
    const QString expected =
        "BMP file|*.BMP;|WBMP file|*.WBMP;|PBM file|*.PBM;|PGM file|*.PGM;|PPM file|*.PPM;|"
        "PBMRAW file|*.PBMRAW;|PGMRAW file|*.PGMRAW;|PPMRAW file|*.PPMRAW;|"
        "JPG file|*.JPG;*.JPEG;*.JPE;|PNG file|*.PNG;|TIFF file|*.TIF;*.TIFF;|WEBP file|*.WEBP;|"
        "J2K file|*.J2K;*.J2C;|JP2 file|*.JP2;|XPM file|*.XPM;";
    const std::pair<const char*, int32_t> cases[] = {{"bmp", 1},  {"JPG", 9},  {"jpeg", 9},
                                                     {"png", 10}, {"tif", 11}, {"webp", 12},
                                                     {"gif", -1}, {"", -1}};
    for (const auto& [ext, index] : cases) {
        // found starts at 123 so the test can tell it was always overwritten, with -1 when the
        // extension has no save filter. The pattern returned never depends on the extension.
        int32_t found = 123;
        EXPECT_EQ(kRegistry.FreeImageSavePattern(found, QString::fromLatin1(ext)), expected);
        EXPECT_EQ(found, index) << ext;
    }
    EXPECT_EQ(kRegistry.FreeImageSavePatternExt(),
              "*.BMP;*.WBMP;*.PBM;*.PGM;*.PPM;*.PBMRAW;*.PGMRAW;*.PPMRAW;*.JPG;*.JPEG;*.JPE;"
              "*.PNG;*.TIF;*.TIFF;*.WEBP;*.J2K;*.J2C;*.JP2;*.XPM;");
}

TEST(FormatRegistry, LoadPattern) {
    const QString all = kRegistry.FreeImageLoadPatternExt();
    EXPECT_TRUE(all.startsWith("*.BMP;*.WBMP;*.PBM;"));
    EXPECT_TRUE(all.contains("*.GIF;*.CUR;*.WEBP;*.AVIF;*.HEIC;*.HEIF;*.JXL;*.PAM;*.QOI;*.EXR;"));
    EXPECT_TRUE(all.endsWith("*.DDS;*.CR2;*.CR3;*.NEF;*.ARW;*.DNG;*.ORF;*.RW2;*.RAF;*.PEF;"));
    // 59 semicolons, one after each extension across all 42 records.
    EXPECT_EQ(all.count(';'), 59);

    const QString pattern = kRegistry.FreeImageLoadPattern();
    const QStringList fields = pattern.split('|');
    // The split gives 86 fields: the all-formats label and list, then one label and one pattern
    // for each of the 42 records.
    ASSERT_EQ(fields.size(), 2 + 2 * 42);
    EXPECT_EQ(fields[0], "All Supported formats");
    EXPECT_EQ(fields[1], all.chopped(1));
    EXPECT_EQ(fields[2], "BMP file");
    EXPECT_EQ(fields[3], "*.BMP;");
    // A record's filter position is what GetLoadFilterIndex gives.
    const int32_t jpeg = kRegistry.GetLoadFilterIndex("jpeg");
    // Worked example: jpeg has load filter 12, so its label is field 2 x (12 - 1) = 22 and its
    // pattern is field 23.
    EXPECT_EQ(fields[2 * (jpeg - 1)], "JPG file");
    EXPECT_EQ(fields[2 * (jpeg - 1) + 1], "*.JPG;*.JPEG;*.JPE;");
    EXPECT_TRUE(
        pattern.contains("|CUR file|*.CUR;|WEBP file|*.WEBP;|AVIF file|*.AVIF;|HEIF "
                         "file|*.HEIC;*.HEIF;|JXL file|*.JXL;|PAM file|*.PAM;|QOI file|*.QOI;|"));
    EXPECT_TRUE(pattern.endsWith("|XBM file|*.XBM;|DDS file|*.DDS;|RAW "
                                 "file|*.CR2;*.CR3;*.NEF;*.ARW;*.DNG;*.ORF;*.RW2;*.RAF;*.PEF;"));
}

TEST(FormatRegistry, FormatExtensionIndexWithinARecord) {
    struct Case {
        int32_t formatIndex;
        const char* given;
        const char* afterwards;
        int32_t result;
    };
    // Each case gives a record, the extension passed and the extension afterwards. A missing
    // leading dot is added to the argument in place. The index is -1 for an extension the record
    // lacks or for record -1, which does not raise.
    const Case cases[] = {
        {10, "jpe", ".jpe", 2}, {10, ".JPEG", ".JPEG", 1}, {16, "tif", ".tif", 0},
        {0, "jpg", ".jpg", -1}, {32, "bmp", ".bmp", -1},   {-1, ".bmp", ".bmp", -1},
        {0, "", ".", -1},
    };
    for (const Case& c : cases) {
        QString ext = QString::fromLatin1(c.given);
        EXPECT_EQ(kRegistry.FreeImageGetFormatExtensionIndex(c.formatIndex, ext), c.result)
            << c.formatIndex << " " << c.given;
        // The empty string still gains its dot, becoming ".".
        EXPECT_EQ(ext, QString::fromLatin1(c.afterwards));
    }
}

} // namespace
} // namespace orv
