#pragma once
// The metadata blocks of a decoded picture that a later save writes back: the raw EXIF block,
// the ICC profile, the XMP packet and the comment. They are read in the decoder process, next
// to the pixels, since reading them means parsing the untrusted file.

#include <string>

struct FIBITMAP;

namespace orv::format {

struct MetadataBlocks {
    bool transparent = false;
    std::string exif;
    std::string icc;
    std::string xmp;
    std::string comment;
};

// The blocks FreeImage found in dib. The EXIF block gets orientation 1 (the pixels are kept as
// stored, so the saved file must not ask for a turn); a block whose structure does not hold
// together is dropped rather than passed on.
MetadataBlocks ReadMetadata(FIBITMAP* dib);

// Sets the orientation tag of the first image directory of a raw EXIF block ("Exif\0\0" and a
// TIFF structure) to 1. False, with the block unchanged, when it is not well formed there.
bool SetExifOrientationToNormal(std::string& exif);

} // namespace orv::format
