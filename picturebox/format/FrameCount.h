#pragma once
// How many frames an animated picture has, read from its container without decoding: GIF
// image descriptors, APNG's animation control chunk, WebP's animation frames, and the samples
// of an AVIF or HEIF image sequence track, the frames of an MNG and of a JPEG XL animation, and the
// pages of a TIFF. Every other picture, and one whose container says nothing of frames, counts
// as 1.

#include <cstddef>
#include <cstdint>

namespace orv::format {

int32_t FrameCount(const uint8_t* data, size_t size);

// Where a GIF's first image lies on its logical screen.
struct GifRectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// False when data is no GIF or has no image.
bool FirstGifImage(const uint8_t* data, size_t size, GifRectangle& first);

} // namespace orv::format
