// Plain (text) PBM, the P1 variant of the Netpbm bitmap: FreeImage and Qt read only the layout
// with the digits apart, while the format lets them run together ("0110").

#include "picturebox/format/CodecDecoder.h"

#include <cstring>

namespace orv::format {
namespace {

class TextReader {
public:
    TextReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next character that is neither white space nor part of a comment; 0 at the end.
    uint8_t NextSignificant() {
        while (m_pos < m_size) {
            const uint8_t c = m_data[m_pos++];
            if (c == '#') {
                while (m_pos < m_size && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') {
                    ++m_pos;
                }
            } else if (std::strchr(" \t\r\n\v\f", c) == nullptr || c == 0) {
                return c;
            }
        }
        return 0;
    }

    // A decimal number of at most nine digits, followed by white space, a comment or the end;
    // false when none stands next.
    bool Number(uint32_t& value) {
        uint8_t c = NextSignificant();
        value = 0;
        for (int digits = 0; c >= '0' && c <= '9'; ++digits) {
            if (digits == 9) {
                return false;
            }
            value = value * 10 + (c - '0');
            if (m_pos == m_size) {
                return true;
            }
            c = m_data[m_pos];
            if (c < '0' || c > '9') {
                return std::strchr(" \t\r\n\v\f#", c) != nullptr && c != 0;
            }
            ++m_pos;
        }
        return false;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

bool DecodePlainPbm(const CodecInput& in, CodecOutput& out) {
    if (in.size < 2 || in.data[0] != 'P' || in.data[1] != '1') {
        out.reason = "not a plain bitmap";
        return false;
    }
    TextReader reader(in.data + 2, in.size - 2);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!reader.Number(width) || !reader.Number(height) || width == 0 || height == 0) {
        out.reason = "the header has no size";
        return false;
    }
    if (!WithinPixelLimit(width, height, in.maxPixels, out)) {
        return false;
    }
    // Each pixel takes at least one byte of the file: a size beyond that is a damaged header.
    if (static_cast<uint64_t>(width) * height > in.size) {
        out.reason = "the file ends too early";
        return false;
    }
    out.sourceBitsPerPixel = 1;
    PixelBuffer pixels =
        PixelBuffer::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.Width(); ++x, row += 4) {
            const uint8_t c = reader.NextSignificant();
            if (c != '0' && c != '1') {
                out.reason = c == 0 ? "the file ends too early" : "a pixel is neither 0 nor 1";
                return false;
            }
            // 1 is black.
            const uint8_t value = c == '1' ? 0 : 0xFF;
            row[0] = value;
            row[1] = value;
            row[2] = value;
            row[3] = 0xFF;
        }
    }
    out.pixels = std::move(pixels);
    return true;
}

} // namespace orv::format
