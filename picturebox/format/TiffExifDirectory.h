#pragma once
// Puts the tags of an EXIF block into a TIFF file that has none (the TIFF writer of FreeImage
// keeps no EXIF). The file's first directory is written again at its end, with the block's
// describing tags (camera, dates, author) beside the file's own, a pointer to a copy of the
// block's EXIF and GPS directories, and orientation 1, since the pixels are stored upright.
// The old directory stays where it was, unused, so the pixel data is not moved.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orv::format {

// Reads size bytes of the file at offset; false when they cannot all be read.
using ReadAt = std::function<bool(uint64_t offset, void* buffer, size_t size)>;

struct TiffExifPatch {
    std::string appendix;       // written at the end of the file as it is
    std::string firstDirectory; // the four bytes that replace those at offset 4
};

// The change for a classic TIFF file of fileSize bytes and a raw EXIF block as a JPEG carries
// it ("Exif\0\0" and a TIFF structure); nothing when either is not well formed, so that the
// file is kept as written.
std::optional<TiffExifPatch> TiffExifPatchFor(const ReadAt& read, uint64_t fileSize,
                                              const std::string& exif);

} // namespace orv::format
