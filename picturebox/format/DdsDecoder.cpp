// DirectDraw Surface textures compressed with DXT1, DXT3 or DXT5, decoded to their full size:
// FreeImage decodes only whole blocks of 4 x 4 pixels and cuts a picture of another size.
// Other DDS variants are left to FreeImage. The colour and alpha interpolation is FreeImage's,
// so pictures of whole blocks come out as they did.

#include "picturebox/format/ByteOrder.h"
#include "picturebox/format/CodecDecoder.h"

#include <array>
#include <cstring>

namespace orv::format {
namespace {

constexpr size_t kHeaderSize = 128; // "DDS " and the 124-byte header

// Alpha defaults to opaque, so colour blocks without transparency need not set it.
struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// 5- and 6-bit channels widen to 8 bits by repeating their top bits, so 0 maps to 0 and the
// maximum maps to 255. Example: r = 16 gives 128 | 4 = 132.
Rgba From565(uint16_t value) {
    const auto r = static_cast<uint8_t>((value >> 11) & 31);
    const auto g = static_cast<uint8_t>((value >> 5) & 63);
    const auto b = static_cast<uint8_t>(value & 31);
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2), 255};
}

// The 16 colours of a colour block; DXT1's three-colour mode has a transparent fourth.
void ColourBlock(const uint8_t* block, bool dxt1, std::array<Rgba, 16>& out) {
    // The two endpoint colours are little-endian RGB565 values.
    const auto c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const auto c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    std::array<Rgba, 4> colours{From565(c0), From565(c1), Rgba{}, Rgba{}};
    const Rgba& a = colours[0];
    const Rgba& b = colours[1];
    // DXT3 and DXT5 colour blocks always use four colours. DXT1 uses four only when c0 is greater
    // than c1 as raw 16-bit numbers. Otherwise it uses three colours and transparent black.
    if (!dxt1 || c0 > c1) {
        // Thirds are rounded down. Example: a.r = 255 and b.r = 0 give 170 for colour 2 and 85 for
        // colour 3.
        colours[2] = {static_cast<uint8_t>((2 * a.r + b.r) / 3),
                      static_cast<uint8_t>((2 * a.g + b.g) / 3),
                      static_cast<uint8_t>((2 * a.b + b.b) / 3), 255};
        colours[3] = {static_cast<uint8_t>((a.r + 2 * b.r) / 3),
                      static_cast<uint8_t>((a.g + 2 * b.g) / 3),
                      static_cast<uint8_t>((a.b + 2 * b.b) / 3), 255};
    } else {
        // In three-colour mode the third colour is the midpoint, also rounded down.
        colours[2] = {static_cast<uint8_t>((a.r + b.r) / 2), static_cast<uint8_t>((a.g + b.g) / 2),
                      static_cast<uint8_t>((a.b + b.b) / 2), 255};
        colours[3] = {0, 0, 0, 0};
    }
    // There are 2 bits per pixel, pixel 0 in the lowest bits, pixels in row order within the 4 x 4
    // block.
    const uint32_t indices = kLittleEndian.U32(block + 4);
    for (int i = 0; i < 16; ++i) {
        out[static_cast<size_t>(i)] = colours[(indices >> (2 * i)) & 3];
    }
}

// DXT3: four bits of alpha a pixel.
void ExplicitAlpha(const uint8_t* block, std::array<Rgba, 16>& out) {
    for (int i = 0; i < 16; ++i) {
        // The low nibble holds the even pixel. Multiplying by 17 stretches 0–15 to 0–255; for
        // example 8 becomes 136.
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[static_cast<size_t>(i)].a = static_cast<uint8_t>(nibble * 17);
    }
}

// DXT5: two alpha values and three-bit indices into the values between them.
void InterpolatedAlpha(const uint8_t* block, std::array<Rgba, 16>& out) {
    const int a0 = block[0];
    const int a1 = block[1];
    std::array<int, 8> alphas{a0, a1};
    // When a0 > a1, the six middle values are sevenths between a0 and a1. Otherwise they are four
    // fifths, with fixed 0 and 255. Example: a0 = 255 and a1 = 0 give alphas[2] = 6 * 255 / 7 =
    // 218.
    if (a0 > a1) {
        for (int i = 2; i < 8; ++i) {
            alphas[static_cast<size_t>(i)] = ((8 - i) * a0 + (i - 1) * a1) / 7;
        }
    } else {
        for (int i = 2; i < 6; ++i) {
            alphas[static_cast<size_t>(i)] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The six index bytes are collected little-endian into 48 bits, giving sixteen 3-bit indices,
    // pixel 0 lowest.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= uint64_t{block[2 + i]} << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        out[static_cast<size_t>(i)].a = static_cast<uint8_t>(alphas[(bits >> (3 * i)) & 7]);
    }
}

} // namespace

bool DecodeDds(const CodecInput& in, CodecOutput& out) {
    // This reads fewer than 128 bytes only when it refuses, so every fixed header offset below
    // lies within the data.
    if (in.size < kHeaderSize || std::memcmp(in.data, "DDS ", 4) != 0) {
        out.reason = "no DDS header";
        return false;
    }
    // The DDS header stores height before width, at offsets 12 and 16.
    const uint32_t height = kLittleEndian.U32(in.data + 12);
    const uint32_t width = kLittleEndian.U32(in.data + 16);
    // The fourCC sits at offset 84, inside the pixel format block of the header.
    const uint8_t* fourCc = in.data + 84;
    int kind = 0; // 1, 3 or 5
    if (std::memcmp(fourCc, "DXT1", 4) == 0) {
        kind = 1;
    } else if (std::memcmp(fourCc, "DXT3", 4) == 0) {
        kind = 3;
    } else if (std::memcmp(fourCc, "DXT5", 4) == 0) {
        kind = 5;
    } else {
        out.reason = "not compressed with DXT1, DXT3 or DXT5";
        return false;
    }
    // Sizes above INT32_MAX are refused because PixelBuffer::Allocate takes int32_t dimensions.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
        out.reason = "the picture has no size";
        return false;
    }
    if (!WithinPixelLimit(width, height, in.maxPixels, out)) {
        return false;
    }
    // Block counts round up. Example: a width of 5 needs 2 block columns.
    const uint64_t columns = (uint64_t{width} + 3) / 4;
    const uint64_t rows = (uint64_t{height} + 3) / 4;
    const uint64_t blockBytes = kind == 1 ? 8 : 16;
    // in.size is at least kHeaderSize here, so the subtraction cannot wrap. Example: a 5 x 5 DXT1
    // picture needs 2 * 2 * 8 = 32 bytes after the header.
    if (columns * rows * blockBytes > in.size - kHeaderSize) {
        out.reason = "the file ends early";
        return false;
    }
    out.sourceBitsPerPixel = 32;
    out.pixels = PixelBuffer::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
    const uint8_t* block = in.data + kHeaderSize;
    std::array<Rgba, 16> pixels;
    std::array<uint8_t, 16> rgba{};
    for (uint64_t by = 0; by < rows; ++by) {
        for (uint64_t bx = 0; bx < columns; ++bx, block += blockBytes) {
            // DXT3 and DXT5 blocks hold 8 alpha bytes and then 8 colour bytes. A DXT1 block is its
            // 8 colour bytes alone, and only DXT1 may use the three-colour mode.
            ColourBlock(block + (kind == 1 ? 0 : 8), kind == 1, pixels);
            if (kind == 3) {
                ExplicitAlpha(block, pixels);
            } else if (kind == 5) {
                InterpolatedAlpha(block, pixels);
            }
            // Edge blocks are clipped. Their pixels beyond the picture's width or height are
            // decoded but never written, which gives the picture its full, unrounded size.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const Rgba& p = pixels[y * 4 + x];
                    // Each pixel is reordered to BGRA and composited singly over backColor, so
                    // transparent DXT1 pixels take the background colour.
                    rgba = {p.b, p.g, p.r, p.a};
                    CompositeRow(rgba.data(),
                                 out.pixels.Row(static_cast<int32_t>(by * 4 + y)) +
                                     (bx * 4 + x) * 4,
                                 1, ChannelOrder::Bgra, in.backColor);
                }
            }
        }
    }
    return true;
}

} // namespace orv::format
