/*
 * Gathers a decoded picture's metadata from a FreeImage bitmap so that a later save can write it
 * back: transparency, the raw EXIF block, the ICC profile, the XMP packet and the comment.
 * TagBytes copies one tag's value out of FreeImage, and ReadMetadata puts the blocks together.
 * SetExifOrientationToNormal works on the EXIF bytes in place, and ReadMetadata clears the EXIF
 * block whenever that call fails.
 */
#include "picturebox/format/PictureMetadata.h"

#include "picturebox/format/ByteOrder.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstring>

namespace orv::format {

namespace {

constexpr char kExifSignature[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t kSignatureSize = sizeof(kExifSignature);
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// Copies the raw value of the tag key in model. An absent tag, a null value or a zero length all
// give an empty string, which the caller treats as no block.
std::string TagBytes(FREE_IMAGE_MDMODEL model, FIBITMAP* dib, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(model, dib, key, &tag) || tag == nullptr) {
        return {};
    }
    const void* value = FreeImage_GetTagValue(tag);
    const DWORD length = FreeImage_GetTagLength(tag);
    if (value == nullptr || length == 0) {
        return {};
    }
    std::string bytes(static_cast<const char*>(value), length);
    // ASCII values come with their closing zero; the saver adds its own.
    if (FreeImage_GetTagType(tag) == FIDT_ASCII) {
        while (!bytes.empty() && bytes.back() == '\0') {
            bytes.pop_back();
        }
    }
    return bytes;
}

} // namespace

// Requires the six-byte signature plus at least the eight-byte TIFF header. It then walks only the
// first directory, whose entries are 12 bytes each after a 2-byte count.
bool SetExifOrientationToNormal(std::string& exif) {
    if (exif.size() < kSignatureSize + 8 ||
        std::memcmp(exif.data(), kExifSignature, kSignatureSize) != 0) {
        return false;
    }
    auto* tiff = reinterpret_cast<unsigned char*>(exif.data()) + kSignatureSize;
    const size_t size = exif.size() - kSignatureSize;
    ByteOrder endian;
    if (!ByteOrder::FromTiffHeader(tiff, endian)) {
        return false;
    }
    // The directory offset counts from the TIFF header, not from the signature. It is held in 64
    // bits so that a huge offset cannot wrap the bounds check; for example, an offset of 8 with 10
    // entries needs 8 + 2 + 120 = 130 bytes.
    const uint64_t ifd = endian.U32(tiff + 4);
    if (ifd + 2 > size) {
        return false;
    }
    const uint16_t count = endian.U16(tiff + ifd);
    if (ifd + 2 + uint64_t{count} * 12 > size) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        unsigned char* entry = tiff + ifd + 2 + size_t{i} * 12;
        if (endian.U16(entry) == kOrientationTag) {
            // Only a single SHORT is rewritten. Its value sits in the first two bytes of the
            // entry's value field, so Put16 at offset 8 keeps the rest of the entry intact.
            if (endian.U16(entry + 2) != kTypeShort || endian.U32(entry + 4) != 1) {
                return false;
            }
            endian.Put16(entry + 8, 1);
            return true;
        }
    }
    // No orientation tag: the pixels already stand as stored.
    return true;
}

MetadataBlocks ReadMetadata(FIBITMAP* dib) {
    MetadataBlocks blocks;
    blocks.transparent = FreeImage_IsTransparent(dib) != 0;
    blocks.exif = TagBytes(FIMD_EXIF_RAW, dib, "ExifRaw");
    // A block that is not well formed is dropped, so the saved file never carries an orientation
    // that disagrees with the stored pixels.
    if (!SetExifOrientationToNormal(blocks.exif)) {
        blocks.exif.clear();
    }
    if (const FIICCPROFILE* profile = FreeImage_GetICCProfile(dib);
        profile != nullptr && profile->data != nullptr && profile->size > 0) {
        blocks.icc.assign(static_cast<const char*>(profile->data), profile->size);
    }
    blocks.xmp = TagBytes(FIMD_XMP, dib, "XMLPacket");
    blocks.comment = TagBytes(FIMD_COMMENTS, dib, "Comment");
    return blocks;
}

} // namespace orv::format
