#pragma once
// Checks run on a picture's bytes before FreeImage sees them, for inputs on which FreeImage
// or a library it uses would hang or allocate without bound instead of failing. Each check only
// refuses what no valid file of its format can contain.

#include "picturebox/format/ByteSource.h"

#include <cstdint>

namespace orv::format {

// False when the bytes cannot be a decodable picture of FreeImage format fif because a check
// of that format fails; true for formats without checks.
//  - OpenEXR: every header attribute must lie inside the file, and a value of a known type
//    must have the size its type gives it. OpenEXR reads values by type and, out of step,
//    takes later bytes for sizes (allocations of gigabytes); and as FreeImage feeds it, it
//    does not stop at the end of the data, so a header running past it loops for ever.
//  - Windows icon and cursor: the first image, unless an embedded PNG, must have a complete
//    bitmap info header with a bit depth of 1, 4, 8, 16, 24 or 32; FreeImage reads the rows of
//    any other depth past the end of the picture it allocated (heap overflow).
//  - Photoshop: the merged image's data (raw, or run-length counts and packed lines) must lie
//    inside the file; FreeImage unpacks a truncated file's missing bytes past its rows.
//  - IFF: the chunks must reach the body, or use up the form's length exactly, inside the
//    file; FreeImage reads chunks past the end for ever otherwise.
//  - JNG and MNG: the chunks must reach the end chunk (IEND, MEND) inside the file; FreeImage
//    reads chunks past the end for ever otherwise.
bool PassesInputGuards(int32_t fif, const ByteSource& bytes);

// The size of a picture read from the header, for the formats whose FreeImage loader cannot
// read it without decoding the pixels (IFF, MNG, WBMP, X bitmap, DDS, GIF, SGI, JPEG 2000 code
// stream and JP2, PICT), so that a file claiming more pixels than allowed is refused before the
// decoder allocates them. NoReader for every other format; Malformed when the header that
// gives the size is missing or cut short, which FreeImage could not decode either.
enum class SizeRead { NoReader, Read, Malformed };
SizeRead ReadPictureSize(int32_t fif, const ByteSource& bytes, uint64_t& width, uint64_t& height);

} // namespace orv::format
