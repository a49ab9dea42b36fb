// QOI ("qoif"): RGB or RGBA pixels, each coded against the previous pixel or a small table of
// recent ones. Neither FreeImage nor Qt reads it.

#include "picturebox/format/ByteOrder.h"
#include "picturebox/format/CodecDecoder.h"

#include <cstring>

namespace orv::format {
namespace {

// The header holds the "qoif" tag, the big-endian width at byte 4 and height at byte 8, the
// channel count at byte 12, and one more byte that is not read.
constexpr size_t kHeaderSize = 14;
// The stream's end: seven zero bytes and a one.
constexpr size_t kEndSize = 8;
// The longest run one byte codes; no file holds more pixels than this times its bytes.
constexpr uint64_t kLongestRun = 62;

// The previous pixel, which is opaque black before the first pixel is read.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A pixel's place in the 64-entry table of recent pixels; opaque black, for example, gives 255 ×
// 11 = 2805, and 2805 % 64 = 53.
size_t Slot(const Rgba& p) {
    return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) % 64u;
}

} // namespace

bool DecodeQoi(const CodecInput& in, CodecOutput& out) {
    if (in.size < kHeaderSize || std::memcmp(in.data, "qoif", 4) != 0) {
        out.reason = "not a QOI file";
        return false;
    }
    const uint32_t width = kBigEndian.U32(in.data + 4);
    const uint32_t height = kBigEndian.U32(in.data + 8);
    const uint8_t channels = in.data[12];
    // The width limit keeps a row of four-byte pixels within int32.
    if (width == 0 || height == 0 || (channels != 3 && channels != 4) ||
        width > static_cast<uint32_t>(INT32_MAX / 4) || height > static_cast<uint32_t>(INT32_MAX)) {
        out.reason = "the header is invalid";
        return false;
    }
    if (!WithinPixelLimit(width, height, in.maxPixels, out)) {
        return false;
    }
    // A byte codes at most 62 pixels, so a 100-byte file holds at most 6200; a header that claims
    // more fails before the buffer is allocated.
    if (uint64_t{width} * height > uint64_t{in.size} * kLongestRun) {
        out.reason = "the file ends too early";
        return false;
    }
    out.sourceBitsPerPixel = channels * 8;
    PixelBuffer pixels =
        PixelBuffer::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // The table starts as transparent black (alpha is cleared below), unlike px, which starts
    // opaque.
    Rgba index[64] = {};
    for (Rgba& entry : index) {
        entry.a = 0;
    }
    Rgba px;
    size_t pos = kHeaderSize;
    // Reading stops before the 8-byte end marker; a file shorter than header and marker gets end
    // equal to the header size, so its first pixel fails.
    const size_t end = in.size >= kHeaderSize + kEndSize ? in.size - kEndSize : kHeaderSize;
    uint32_t run = 0;
    const uint8_t* d = in.data;
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.Width(); ++x, row += 4) {
            // A run byte codes its low 6 bits plus one pixels: the byte's own pixel, then run
            // repeats of px that read nothing.
            if (run > 0) {
                --run;
            } else {
                if (pos >= end) {
                    out.reason = "the file ends too early";
                    return false;
                }
                const uint8_t b1 = d[pos++];
                // These are tested before the 2-bit tags because 0xFE and 0xFF also have both top
                // bits set; 0xFE keeps the previous alpha.
                if (b1 == 0xFE || b1 == 0xFF) {
                    const size_t need = b1 == 0xFE ? 3 : 4;
                    if (end - pos < need) {
                        out.reason = "the file ends too early";
                        return false;
                    }
                    px.r = d[pos];
                    px.g = d[pos + 1];
                    px.b = d[pos + 2];
                    if (b1 == 0xFF) {
                        px.a = d[pos + 3];
                    }
                    pos += need;
                } else if ((b1 & 0xC0) == 0x00) {
                    px = index[b1];
                } else if ((b1 & 0xC0) == 0x40) {
                    // Each 2-bit difference is biased by 2, so it spans -2 to 1 and wraps modulo
                    // 256; 0x7F adds 1 to each channel.
                    px.r = static_cast<uint8_t>(px.r + ((b1 >> 4) & 3) - 2);
                    px.g = static_cast<uint8_t>(px.g + ((b1 >> 2) & 3) - 2);
                    px.b = static_cast<uint8_t>(px.b + (b1 & 3) - 2);
                } else if ((b1 & 0xC0) == 0x80) {
                    if (pos >= end) {
                        out.reason = "the file ends too early";
                        return false;
                    }
                    const uint8_t b2 = d[pos++];
                    // Green's difference spans -32 to 31, and red's and blue's are taken relative
                    // to it, each in 4 bits biased by 8.
                    const int green = (b1 & 0x3F) - 32;
                    px.r = static_cast<uint8_t>(px.r + green - 8 + ((b2 >> 4) & 0x0F));
                    px.g = static_cast<uint8_t>(px.g + green);
                    px.b = static_cast<uint8_t>(px.b + green - 8 + (b2 & 0x0F));
                } else {
                    run = b1 & 0x3F;
                }
                // Each pixel read from the stream, whatever its code, enters the table for later
                // index codes.
                index[Slot(px)] = px;
            }
            // The bytes go in blue, green, red, alpha order, the order CompositeRow is told.
            row[0] = px.b;
            row[1] = px.g;
            row[2] = px.r;
            row[3] = px.a;
        }
        CompositeRow(pixels.Row(y), pixels.Row(y), pixels.Width(), ChannelOrder::Bgra,
                     in.backColor);
    }
    out.pixels = std::move(pixels);
    return true;
}

} // namespace orv::format
