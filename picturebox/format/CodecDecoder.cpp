/*
 * Holds helpers shared by the codec decoders. One is a pixel-count check that records the refused
 * size in the output for the caller's message. The other converts a row of 4-byte straight-alpha
 * pixels, in BGRA or RGBA order, to opaque BGRX composited over a background colour.
 */
#include "picturebox/format/CodecDecoder.h"

namespace orv::format {

bool WithinPixelLimit(uint64_t width, uint64_t height, int64_t maxPixels, CodecOutput& out) {
    // The product is taken in 64 bits. A maxPixels of 0 or less accepts any size, and width and
    // height are then left unrecorded.
    if (maxPixels <= 0 || width * height <= static_cast<uint64_t>(maxPixels)) {
        return true;
    }
    out.tooLarge = true;
    out.width = width;
    out.height = height;
    return false;
}

void CompositeRow(const uint8_t* in, uint8_t* out, int32_t width, ChannelOrder order,
                  uint32_t backColor) {
    const uint32_t backR = backColor & 0xFF;
    const uint32_t backG = (backColor >> 8) & 0xFF;
    const uint32_t backB = (backColor >> 16) & 0xFF;
    // Blue sits at byte 0 for BGRA and byte 2 for RGBA, and red takes the other end. Green and
    // alpha stay at bytes 1 and 3 in both orders.
    const int blue = order == ChannelOrder::Bgra ? 0 : 2;
    const int red = 2 - blue;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
        // All four source bytes are read before any is written, so in and out can be the same row
        // even for RGBA, where blue and red swap places.
        const uint32_t b = in[blue];
        const uint32_t g = in[1];
        const uint32_t r = in[red];
        const uint32_t a = in[3];
        // Opaque pixels are copied directly. The blend formula would give the same bytes with a =
        // 255.
        if (a == 255) {
            out[0] = static_cast<uint8_t>(b);
            out[1] = static_cast<uint8_t>(g);
            out[2] = static_cast<uint8_t>(r);
        } else {
            // The rounding of the FreeImage path's compositing, so both give the same bytes.
            out[0] = static_cast<uint8_t>((b * a + backB * (255 - a) + 127) / 255);
            // Example: g = 200, a = 128, backG = 255 gives (25600 + 32385 + 127) / 255 = 227.
            out[1] = static_cast<uint8_t>((g * a + backG * (255 - a) + 127) / 255);
            out[2] = static_cast<uint8_t>((r * a + backR * (255 - a) + 127) / 255);
        }
        out[3] = 0xFF;
    }
}

} // namespace orv::format
