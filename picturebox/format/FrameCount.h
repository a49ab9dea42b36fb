#pragma once
// How many frames an animated picture has, read from its container without decoding: GIF
// image descriptors, APNG's animation control chunk, WebP's animation frames, the samples of
// an AVIF or HEIF image sequence track, the frames of an MNG and of a JPEG XL animation, and the
// pages of a TIFF. Every other picture, and one whose container says nothing of frames, counts
// as 1.

#include <cstddef>
#include <cstdint>

namespace orv::format {

int32_t FrameCount(const uint8_t* data, size_t size);

// The pages of a TIFF file: its chain of image directories, followed until an offset leads out
// of the file, back to an earlier directory, or past a count no real file reaches; 1 for a file
// that is no TIFF. Only for pictures decoded as TIFF: camera raw files share the structure and
// keep their previews in further directories.
int32_t TiffPageCount(const uint8_t* data, size_t size);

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
