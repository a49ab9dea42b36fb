/*
 * Holds a fixed table of picture formats: each record's name, extensions, description and flags
 * for save, load and quality. The table is built once on first use and served by index, with
 * lookups by extension and builders of the file-dialog filter strings. An index outside 0 to
 * kHighestIndex raises the subscript-out-of-range error in Record and everything that goes through
 * it. The filter-index functions and the pattern builders both count records in table order,
 * skipping those that cannot load or save, so filter positions and pattern entries stay in step.
 */
#include "picturebox/format/FormatRegistry.h"

#include "common/core/OrvError.h"
#include "picturebox/format/FreeImageExtensionMap.h"

#include <array>

namespace orv {
namespace {

using Table = std::array<FormatRecord, FormatRegistry::kHighestIndex + 1>;

// Builds each record from a format name, extensions, save and quality flags and a description. The
// fifth field, CanLoad, is always true, so every record counts as loadable.
Table BuildTable() {
    const auto rec = [](const char* format, QStringList extensions, bool canSave,
                        bool canSetQuality, const char* description) {
        return FormatRecord{QString::fromLatin1(format),
                            std::move(extensions),
                            QString::fromLatin1(description),
                            canSave,
                            true,
                            canSetQuality};
    };
    // A record's position here is its index. Adding, removing or reordering records changes the
    // indices callers pass, the filter positions and the order of the patterns.
    return Table{{
        rec("BMP", {"BMP"}, true, false, "Windows Bitmap, OS/2 Bitmap"),
        rec("WBMP", {"WBMP"}, true, false,
            "Wireless Bitmap A bitmap type used by cell phones, etc.  Black & white."),
        rec("PBM", {"PBM"}, true, false,
            "Portable Bitmap Black & white ASCII based bitmap format."),
        rec("PGM", {"PGM"}, true, false, "Portable Greymap Grayscale ASCII based bitmap format."),
        rec("PPM", {"PPM"}, true, false, "Portable Pixmap High color ASCII based bitmap format."),
        rec("PBMRAW", {"PBMRAW"}, true, false, "Portable Pixmap Raw (Binary version of .PBM)."),
        rec("PGMRAW", {"PGMRAW"}, true, false, "Portable Greymap Raw (Binary version of .PGM)"),
        rec("PPMRAW", {"PPMRAW"}, true, false, "Portable Pixmap Raw (Binary version of .PPM)"),
        rec("ICO", {"ICO"}, false, false, "Windows Icon"),
        rec("PSD", {"PSD"}, false, false, "Adobe Photoshop"),
        rec("JPG", {"JPG", "JPEG", "JPE"}, true, true,
            "Joint Photographic Experts Group (JPEG)(JFIF Compliant) - Popular high color bitmap "
            "format used on the WWW"),
        rec("JBIG", {"JBIG"}, false, false,
            "Joint Bi-level Image experts Group.  Cousin of JPEG, but B&W (REQUIRES PLUG-IN)"),
        rec("JNG", {"JNG"}, false, false,
            "JPEG Network Graphics.  Cousin of MNG, but uses JPEG compression"),
        rec("PNG", {"PNG"}, true, false,
            "Portable Network Graphics - The answer to GIF when UNISYS became intrusive about "
            "their LZW compression algorithm."),
        rec("MNG", {"MNG"}, false, false,
            "Multiple Network Graphics - PNG's answer to animated GIF."),
        rec("PCX", {"PCX"}, false, false, "Zsoft Paintbrush."),
        rec("TIFF", {"TIF", "TIFF"}, true, false,
            "Tag Image File Format - A widely used format for storing image data."),
        rec("TARGA", {"TGA", "TARGA"}, false, false,
            "Tagged Image File Format - Popular bitmap format on the Amiga and other computers."),
        rec("KOALA", {"KOALA"}, false, false,
            "KOALA files were popular on the commodore 64. Added for nostalgic reasons."),
        rec("PCD", {"PCD"}, false, false,
            "Kodak PhotoCD. The PhotoCD format was developed by Kodak as an alternative to."),
        rec("RAS", {"RAS"}, false, false, "Sun Raster File - Popular among Solaris computers."),
        rec("IFF", {"IFF"}, false, false,
            "Interchanged File Format - Designed by Electronic Arts as an Amiga image storage "
            "format."),
        rec("LBM", {"LBM"}, false, false,
            "LBM was created for the Deluxe Paint package, and is essentially the same as IFF. "
            "(still part of FreeImage.dll for backwards compatibility)."),
        rec("CUT", {"CUT"}, false, false, "Dr.Halo bitmap - Pretty popular some years ago."),
        rec("GIF", {"GIF"}, false, false, "GIF Picture"),
        rec("CUR", {"CUR"}, false, false, "Cursor File"),
        // Formats of the codec libraries, after the table's first 26 records.
        rec("WEBP", {"WEBP"}, true, true,
            "WebP - Lossy and lossless pictures for the web, with transparency and animation"),
        rec("AVIF", {"AVIF"}, false, false, "AV1 Image File Format"),
        rec("HEIF", {"HEIC", "HEIF"}, false, false,
            "High Efficiency Image File Format - The photo format of many phones"),
        rec("JXL", {"JXL"}, false, false, "JPEG XL"),
        rec("PAM", {"PAM"}, false, false,
            "Portable Arbitrary Map - Netpbm's format with a written header, grey or colour, "
            "with transparency"),
        rec("QOI", {"QOI"}, false, false, "Quite OK Image - Fast lossless pictures"),
        // Formats FreeImage decodes that the original table left out. Only those whose
        // FreeImage writer takes the saver's 24-bit pictures are saveable.
        rec("EXR", {"EXR"}, false, false,
            "ILM OpenEXR - High dynamic range pictures of film and visual effects"),
        rec("HDR", {"HDR"}, false, false, "Radiance RGBE - High dynamic range pictures"),
        rec("J2K", {"J2K", "J2C"}, true, false, "JPEG 2000 codestream"),
        rec("JP2", {"JP2"}, true, false, "JPEG 2000 File Format"),
        rec("PFM", {"PFM"}, false, false, "Portable Float Map - Floating point colour or grey"),
        rec("SGI", {"SGI", "RGB", "RGBA", "BW"}, false, false,
            "Silicon Graphics Image - The picture format of IRIX workstations"),
        rec("XPM", {"XPM"}, true, false, "X11 Pixmap - Colour pictures as C source text"),
        rec("XBM", {"XBM"}, false, false, "X11 Bitmap - Black & white pictures as C source text"),
        rec("DDS", {"DDS"}, false, false,
            "DirectDraw Surface - Compressed textures of games (DXT1, DXT3, DXT5)"),
        rec("RAW", {"CR2", "CR3", "NEF", "ARW", "DNG", "ORF", "RW2", "RAF", "PEF"}, false, false,
            "Camera RAW - Photos as a camera's sensor recorded them (Canon, Nikon, Sony, Adobe "
            "DNG, Olympus, Panasonic, Fujifilm, Pentax)"),
    }};
}

// A function-local static, so the table is built on first call, and C++ guarantees that
// initialisation happens once even with concurrent callers.
const Table& Records() {
    static const Table table = BuildTable();
    return table;
}

// Reports the error through OrvError, with the subscript error number, its standard text and
// "OrvPicture" as the source.
[[noreturn]] void RaiseSubscriptOutOfRange() {
    throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange), "OrvPicture");
}

// "*.EXT;" for each extension of the record, in order.
QString RecordPattern(const FormatRecord& record) {
    // Example: the JPG record gives "*.JPG;*.JPEG;*.JPE;", with a trailing semicolon that callers
    // joining patterns keep or chop.
    QString pattern;
    for (const QString& ext : record.Extensions) {
        pattern += QStringLiteral("*.") + ext + QLatin1Char(';');
    }
    return pattern;
}

QString RecordPair(const FormatRecord& record) {
    // Example: "TIFF file|*.TIF;*.TIFF;" is one description-and-pattern pair of a dialog filter.
    return record.Format + QStringLiteral(" file|") + RecordPattern(record);
}

} // namespace

FormatRegistry::FormatRegistry() {
    // Building the table here means the first lookup does not pay for it.
    Records();
}

const FormatRecord& FormatRegistry::Record(int32_t index) const {
    // Every accessor that goes through Record raises for an index outside the table.
    if (index < 0 || index > kHighestIndex) {
        RaiseSubscriptOutOfRange();
    }
    return Records()[static_cast<size_t>(index)];
}

QString FormatRegistry::FreeImageFormat(int32_t index) const {
    return Record(index).Format;
}

QString FormatRegistry::FreeImageFormatDescription(int32_t index) const {
    return Record(index).Description;
}

int32_t FormatRegistry::FreeImageFormatExtensionsCount(int32_t formatIndex) const {
    // Returns the highest extension index, not the count. JPG's three extensions give 2, and SGI's
    // four give 3.
    return static_cast<int32_t>(Record(formatIndex).Extensions.size()) - 1;
}

QString FormatRegistry::FreeImageFormatExtension(int32_t formatIndex,
                                                 int32_t extensionIndex) const {
    const QStringList& extensions = Record(formatIndex).Extensions;
    // The extension index is checked on its own, against this record's list.
    if (extensionIndex < 0 || extensionIndex >= extensions.size()) {
        RaiseSubscriptOutOfRange();
    }
    return extensions[extensionIndex];
}

bool FormatRegistry::FreeImageFormatCanSave(int32_t index) const {
    // A negative index returns false without raising, but an index above kHighestIndex still
    // raises through Record.
    return index >= 0 && Record(index).CanSave;
}

bool FormatRegistry::FreeImageFormatCanLoad(int32_t index) const {
    return index >= 0 && Record(index).CanLoad;
}

bool FormatRegistry::FreeImageCanSetQualitySave(int32_t index) const {
    // Unlike the save and load checks, a negative index raises here too.
    return Record(index).CanSetQuality;
}

bool FormatRegistry::HasExtension(const FormatRecord& record, const QString& extension) {
    // This is an exact, case-insensitive match against a bare extension: "jpg" matches JPG, while
    // ".jpg" does not.
    return record.Extensions.contains(extension, Qt::CaseInsensitive);
}

int32_t FormatRegistry::FreeImageGetFormatIndex(const QString& strExtension) const {
    // The first record with a matching extension wins. The extension matches with or without a
    // leading dot, so ".tiff" and "TIFF" both find TIFF; an unknown extension gives -1.
    for (int32_t i = 0; i <= kHighestIndex; ++i) {
        for (const QString& ext : Records()[i].Extensions) {
            if (strExtension.compare(ext, Qt::CaseInsensitive) == 0 ||
                strExtension.compare(QLatin1Char('.') + ext, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
    }
    return -1;
}

int32_t FormatRegistry::FreeImageGetFormatExtensionIndex(int32_t formatIndex,
                                                         QString& extension) const {
    // The caller's string gets a leading dot even when the format index turns out invalid. The
    // comparison below drops the dot again with mid(1).
    if (!extension.startsWith(QLatin1Char('.'))) {
        extension.prepend(QLatin1Char('.'));
    }
    if (formatIndex < 0 || formatIndex > kHighestIndex) {
        return -1;
    }
    const QStringList& extensions = Records()[formatIndex].Extensions;
    for (int32_t i = 0; i < extensions.size(); ++i) {
        if (extension.mid(1).compare(extensions[i], Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Loadable records count from 1, and the result is one more because the load filter's first entry
// is "All Supported formats". Example: "BMP", the first record, gives 2. The extension must be
// given without a dot.
int32_t FormatRegistry::GetLoadFilterIndex(const QString& strExtension) const {
    int32_t position = 0;
    for (const FormatRecord& record : Records()) {
        if (!record.CanLoad) {
            continue;
        }
        ++position;
        if (HasExtension(record, strExtension)) {
            return position + 1;
        }
    }
    return -1;
}

// Save filter positions count saveable records from 1, with no leading entry. Example: "BMP" gives
// 1 and "WBMP" gives 2.
int32_t FormatRegistry::GetSaveFilterIndex(const QString& strExtension) const {
    int32_t position = 0;
    for (const FormatRecord& record : Records()) {
        if (!record.CanSave) {
            continue;
        }
        ++position;
        if (HasExtension(record, strExtension)) {
            return position;
        }
    }
    return -1;
}

// This is the inverse of GetSaveFilterIndex: filter 1 gives "BMP". A position with no saveable
// record gives an empty string.
QString FormatRegistry::FreeImageGetSaveExt(int32_t filterIndex) const {
    int32_t position = 0;
    for (const FormatRecord& record : Records()) {
        if (record.CanSave && ++position == filterIndex) {
            return record.Extensions.value(0);
        }
    }
    return {};
}

QString FormatRegistry::FreeImageSavePattern(int32_t& findFilterIndex,
                                             const QString& fileExt) const {
    QStringList pairs;
    for (const FormatRecord& record : Records()) {
        if (record.CanSave) {
            // Pairs follow the order GetSaveFilterIndex counts, so the index it returns selects
            // the matching entry.
            pairs << RecordPair(record);
        }
    }
    // findFilterIndex is -1 when fileExt belongs to no saveable format.
    findFilterIndex = GetSaveFilterIndex(fileExt);
    return pairs.join(QLatin1Char('|'));
}

QString FormatRegistry::FreeImageSavePatternExt() const {
    QString pattern;
    for (const FormatRecord& record : Records()) {
        if (record.CanSave) {
            pattern += RecordPattern(record);
        }
    }
    return pattern;
}

QString FormatRegistry::FreeImageLoadPattern() const {
    QString all = FreeImageLoadPatternExt();
    // Drops the final ';' of the combined pattern, so the entry ends on an extension.
    all.chop(1);
    // The combined entry comes first, which is why GetLoadFilterIndex adds one to its position.
    QStringList entries{QStringLiteral("All Supported formats|") + all};
    for (const FormatRecord& record : Records()) {
        if (record.CanLoad) {
            entries << RecordPair(record);
        }
    }
    return entries.join(QLatin1Char('|'));
}

QString FormatRegistry::FreeImageLoadPatternExt() const {
    QString pattern;
    for (const FormatRecord& record : Records()) {
        if (record.CanLoad) {
            pattern += RecordPattern(record);
        }
    }
    return pattern;
}

int32_t FormatRegistry::GetFIFFormatFromExtension(const QString& strExtension) const {
    // The extension map decides the format number here, not this table, so the result need not
    // match a table index.
    return format::FifFromExtension(strExtension.toStdString());
}

} // namespace orv
