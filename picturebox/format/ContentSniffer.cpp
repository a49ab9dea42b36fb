/*
 * Identifies the codec-library formats from their leading bytes. Fixed signatures cover WebP, JPEG
 * XL (a bare codestream or the container) and PAM. QOI is matched the same way, and only then is
 * the first box of an ISO base media file read for AVIF and HEIF. Each test checks the length
 * before comparing, so data too short for a signature falls through to kFifUnknown.
 */
#include "picturebox/format/ContentSniffer.h"

#include "picturebox/format/ByteOrder.h"
#include "picturebox/format/FreeImageExtensionMap.h"

#include <cstring>
#include <string_view>

namespace orv::format {
namespace {

// Compares only when offset plus the text's length fits in size, so short data never reads past
// its end.
bool StartsWith(const uint8_t* data, size_t size, size_t offset, std::string_view text) {
    return size >= offset + text.size() &&
           std::memcmp(data + offset, text.data(), text.size()) == 0;
}

// An ISO base media file's first box is "ftyp": the major brand, a version, then compatible
// brands. Any AV1 brand makes it AVIF; the HEVC and generic image brands make it HEIF.
int32_t SniffFileTypeBox(const uint8_t* data, size_t size) {
    if (!StartsWith(data, size, 4, "ftyp")) {
        return kFifUnknown;
    }
    // The big-endian box size includes its 8-byte header. It must be at least 16 to hold the major
    // brand and version, and no larger than the data given or 4096 bytes.
    const size_t boxSize = kBigEndian.U32(data);
    if (boxSize < 16 || boxSize > size || boxSize > 4096) {
        return kFifUnknown;
    }
    bool image = false;
    // The major brand is at offset 8. The step then jumps 8 to offset 16, over the 4-byte minor
    // version, and goes on in 4s through the compatible brands. Example: a 24-byte box is read at
    // offsets 8, 16 and 20.
    for (size_t offset = 8; offset + 4 <= boxSize; offset += offset == 8 ? 8 : 4) {
        const std::string_view brand(reinterpret_cast<const char*>(data + offset), 4);
        // An AV1 brand returns at once, even after a HEIF brand such as "mif1", so a file listing
        // both is taken as AVIF.
        if (brand == "avif" || brand == "avis") {
            return kFifAvif;
        }
        image = image || brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" ||
                brand == "heim" || brand == "heis" || brand == "mif1" || brand == "msf1";
    }
    return image ? kFifHeif : kFifUnknown;
}

} // namespace

int32_t SniffCodecFormat(const uint8_t* data, size_t size) {
    if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP")) {
        return kFifWebp;
    }
    static constexpr uint8_t kJxlContainer[] = {0,   0,   0,    0x0C, 'J',  'X',
                                                'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // The two bytes 0xFF 0x0A start a bare JPEG XL codestream, and the 12-byte signature starts
    // the container form.
    if ((size >= 2 && data[0] == 0xFF && data[1] == 0x0A) ||
        (size >= sizeof kJxlContainer &&
         std::memcmp(data, kJxlContainer, sizeof kJxlContainer) == 0)) {
        return kFifJxl;
    }
    if (StartsWith(data, size, 0, "P7\n")) {
        return kFifPam;
    }
    if (StartsWith(data, size, 0, "qoif")) {
        return kFifQoi;
    }
    return SniffFileTypeBox(data, size);
}

} // namespace orv::format
