// SGI image files (.sgi, .rgb, .bw): one to four channels of 8 or 16 bits, stored plane by plane
// either verbatim or run-length encoded line by line, bottom row first. FreeImage reads only
// 8-bit files; ImageMagick writes 16-bit ones from any picture deeper than 8 bits.

#include "picturebox/format/ByteOrder.h"
#include "picturebox/format/CodecDecoder.h"

#include <vector>

namespace orv::format {
namespace {

constexpr size_t kHeaderSize = 512;
constexpr uint16_t kMagic = 474;

struct Header {
    bool rle = false;
    uint32_t bytesPerSample = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
};

bool ReadHeader(const uint8_t* data, size_t size, Header& header, std::string& reason) {
    if (size < kHeaderSize || kBigEndian.U16(data) != kMagic) {
        reason = "not an SGI file";
        return false;
    }
    const uint8_t storage = data[2];
    header.bytesPerSample = data[3];
    const uint16_t dimension = kBigEndian.U16(data + 4);
    header.width = kBigEndian.U16(data + 6);
    header.height = dimension >= 2 ? kBigEndian.U16(data + 8) : 1;
    header.channels = dimension >= 3 ? kBigEndian.U16(data + 10) : 1;
    const uint32_t colourMap = kBigEndian.U32(data + 104);
    if (storage > 1 || (header.bytesPerSample != 1 && header.bytesPerSample != 2) ||
        dimension < 1 || dimension > 3 || header.width == 0 || header.height == 0 ||
        header.channels == 0) {
        reason = "the header's storage, depth or size is invalid";
        return false;
    }
    if (colourMap != 0) {
        reason = "colour-mapped files are obsolete and not read";
        return false;
    }
    header.rle = storage == 1;
    return true;
}

// One line of one channel into samples (the first width are written), from verbatim bytes or
// from a run-length line of 8- or 16-bit codes: a count in the low 7 bits, the high bit set for
// a copy of count values, clear for count repeats of one value, a count of 0 ending the line.
class LineReader {
public:
    LineReader(const uint8_t* data, size_t size, const Header& header)
        : m_data(data), m_size(size), m_header(header) {}

    bool Read(uint32_t y, uint32_t channel, uint16_t* samples) const {
        return m_header.rle ? ReadRunLength(y, channel, samples)
                            : ReadVerbatim(y, channel, samples);
    }

private:
    uint16_t Value(size_t at) const {
        return m_header.bytesPerSample == 2 ? kBigEndian.U16(m_data + at) : m_data[at];
    }

    bool ReadVerbatim(uint32_t y, uint32_t channel, uint16_t* samples) const {
        const uint64_t lineBytes = uint64_t{m_header.width} * m_header.bytesPerSample;
        const uint64_t start = kHeaderSize + (uint64_t{channel} * m_header.height + y) * lineBytes;
        if (start + lineBytes > m_size) {
            return false;
        }
        for (uint32_t x = 0; x < m_header.width; ++x) {
            samples[x] = Value(start + uint64_t{x} * m_header.bytesPerSample);
        }
        return true;
    }

    bool ReadRunLength(uint32_t y, uint32_t channel, uint16_t* samples) const {
        const uint64_t entries = uint64_t{m_header.height} * m_header.channels;
        const uint64_t index = uint64_t{channel} * m_header.height + y;
        if (kHeaderSize + entries * 8 > m_size) {
            return false;
        }
        const uint64_t start = kBigEndian.U32(m_data + kHeaderSize + index * 4);
        const uint64_t length = kBigEndian.U32(m_data + kHeaderSize + (entries + index) * 4);
        if (start > m_size || length > m_size - start) {
            return false;
        }
        const size_t step = m_header.bytesPerSample;
        const uint64_t end = start + length;
        uint64_t at = start;
        uint32_t x = 0;
        while (at + step <= end) {
            const uint16_t code = Value(at);
            at += step;
            uint32_t count = code & 0x7F;
            if (count == 0) {
                break;
            }
            if (count > m_header.width - x) {
                return false;
            }
            if ((code & 0x80) != 0) {
                if (at + uint64_t{count} * step > end) {
                    return false;
                }
                for (; count > 0; --count, at += step) {
                    samples[x++] = Value(at);
                }
            } else {
                if (at + step > end) {
                    return false;
                }
                const uint16_t value = Value(at);
                at += step;
                for (; count > 0; --count) {
                    samples[x++] = value;
                }
            }
        }
        // A line that stops short leaves its remaining samples black, as other readers do.
        for (; x < m_header.width; ++x) {
            samples[x] = 0;
        }
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    const Header& m_header;
};

} // namespace

bool DecodeSgi(const CodecInput& in, CodecOutput& out) {
    Header header;
    if (!ReadHeader(in.data, in.size, header, out.reason)) {
        return false;
    }
    if (!WithinPixelLimit(header.width, header.height, in.maxPixels, out)) {
        return false;
    }
    // Grey, grey with alpha, RGB, RGB with alpha; channels past the fourth carry nothing shown.
    const uint32_t used = header.channels > 4 ? 3 : header.channels;
    const bool colour = used >= 3;
    const bool alpha = used == 2 || used == 4;
    // Sixteen-bit samples keep their high byte, as the PNG and FreeImage paths reduce theirs.
    const uint32_t shift = header.bytesPerSample == 2 ? 8 : 0;
    out.sourceBitsPerPixel = static_cast<int32_t>(used * header.bytesPerSample * 8);

    PixelBuffer pixels = PixelBuffer::Allocate(static_cast<int32_t>(header.width),
                                               static_cast<int32_t>(header.height));
    std::vector<uint16_t> lines(size_t{header.width} * used);
    const LineReader reader(in.data, in.size, header);
    for (uint32_t y = 0; y < header.height; ++y) {
        for (uint32_t c = 0; c < used; ++c) {
            if (!reader.Read(y, c, lines.data() + size_t{c} * header.width)) {
                out.reason = "the file ends too early or a line is damaged";
                return false;
            }
        }
        // The file's first line is the picture's bottom one.
        uint8_t* row = pixels.Row(static_cast<int32_t>(header.height - 1 - y));
        const uint16_t* grey = lines.data();
        const uint16_t* last = lines.data() + size_t{used - 1} * header.width;
        for (uint32_t x = 0; x < header.width; ++x) {
            uint8_t* p = row + size_t{x} * 4;
            const auto at = [&](uint32_t c) {
                return static_cast<uint8_t>(lines[size_t{c} * header.width + x] >> shift);
            };
            p[0] = colour ? at(2) : static_cast<uint8_t>(grey[x] >> shift);
            p[1] = colour ? at(1) : p[0];
            p[2] = colour ? at(0) : p[0];
            p[3] = alpha ? static_cast<uint8_t>(last[x] >> shift) : 255;
        }
        CompositeRow(row, row, pixels.Width(), ChannelOrder::Bgra, in.backColor);
    }
    out.pixels = std::move(pixels);
    return true;
}

} // namespace orv::format
