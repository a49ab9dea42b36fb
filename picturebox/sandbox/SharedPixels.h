#pragma once
// Pixel memory shared between the decoder process and the viewer, so that a decoded picture
// crosses without a copy: the decoder converts straight into a memory file (memfd) and hands
// its descriptor over; the viewer maps it and the picture wraps that mapping.

#include "picturebox/format/PixelBuffer.h"

#include <cstdint>

namespace orv::sandbox {

// Decoder side: a pixel memory source whose blocks are shared memory files.
extern const format::PixelMemorySource kSharedPixelMemory;

// The memory file behind a block of kSharedPixelMemory, sealed against shrinking and growing so
// that the viewer's mapping stays valid whatever the decoder does afterwards; -1 when the
// block is not one of them or cannot be sealed. The descriptor stays owned by the block.
int SealedFdOfSharedBlock(const uint8_t* block);

// Viewer side: maps width x height BGRX pixels from a memory file received from the decoder.
// An empty buffer when the file is not sealed against shrinking, is smaller than the pixels or
// cannot be mapped. The descriptor is not closed here.
format::PixelBuffer MapSharedPixels(int fd, int32_t width, int32_t height);

} // namespace orv::sandbox
