// PAM, the Netpbm format with a written header (P7): grey, grey with alpha, RGB and RGB with
// alpha, 1 to 16 bits a sample. Neither FreeImage nor Qt reads it.

#include "picturebox/format/CodecDecoder.h"

#include <cstring>
#include <string>
#include <string_view>

namespace orv::format {
namespace {

// These are the values read from the header, each zero until its key appears. rasterOffset is the
// byte just past the ENDHDR line, where the samples begin.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t maxval = 0;
    size_t rasterOffset = 0;
};

// At most nine digits are taken, so the value stays below 10^9 and cannot overflow; an empty text,
// a sign or any other character is refused.
bool ParseNumber(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

// The header's lines up to ENDHDR; the tuple type is not needed, the depth says it all.
bool ParseHeader(const uint8_t* data, size_t size, Header& header, std::string& reason) {
    // The caller has already matched these three bytes, so the lines are read from just after
    // them.
    size_t pos = 3; // "P7\n"
    for (;;) {
        // Each pass takes one line ending in a newline; a header without ENDHDR runs out of
        // newlines and is refused.
        const void* end = std::memchr(data + pos, '\n', size - pos);
        if (end == nullptr) {
            reason = "the header does not end";
            return false;
        }
        const size_t next = static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1;
        std::string_view line(reinterpret_cast<const char*>(data + pos), next - 1 - pos);
        pos = next;
        // Spaces, tabs and a trailing carriage return are trimmed, so indented keys and CRLF lines
        // still match.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line == "ENDHDR") {
            header.rasterOffset = pos;
            return true;
        }
        const size_t space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        // Keys other than these four are passed over. A repeated key overwrites the earlier value,
        // and a known key without a value fails in ParseNumber.
        uint32_t* field = key == "WIDTH"    ? &header.width
                          : key == "HEIGHT" ? &header.height
                          : key == "DEPTH"  ? &header.depth
                          : key == "MAXVAL" ? &header.maxval
                                            : nullptr;
        if (field != nullptr && !ParseNumber(value, *field)) {
            reason = "unreadable " + std::string(key);
            return false;
        }
    }
}

} // namespace

bool DecodePam(const CodecInput& in, CodecOutput& out) {
    if (in.size < 3 || std::memcmp(in.data, "P7\n", 3) != 0) {
        out.reason = "not a PAM file";
        return false;
    }
    Header header;
    if (!ParseHeader(in.data, in.size, header, out.reason)) {
        return false;
    }
    // A depth of 1 to 4 stands for grey, grey with alpha, RGB and RGB with alpha. A maxval above
    // 65535 would not fit two-byte samples.
    if (header.width == 0 || header.height == 0 || header.depth == 0 || header.depth > 4 ||
        header.maxval == 0 || header.maxval > 65535) {
        out.reason = "the header's size, depth or maximum value is invalid";
        return false;
    }
    if (!WithinPixelLimit(header.width, header.height, in.maxPixels, out)) {
        return false;
    }
    // Samples take two big-endian bytes once maxval exceeds 255; for example, maxval 1000 at depth
    // 3 reads six bytes a pixel.
    const size_t sampleBytes = header.maxval > 255 ? 2 : 1;
    // The size is computed in 64 bits so that the product cannot wrap. rasterOffset never exceeds
    // in.size, so the subtraction below cannot underflow.
    const uint64_t rasterBytes =
        uint64_t{header.width} * header.height * header.depth * sampleBytes;
    if (rasterBytes > in.size - header.rasterOffset) {
        out.reason = "the file ends too early";
        return false;
    }
    const bool alpha = header.depth == 2 || header.depth == 4;
    const bool colour = header.depth >= 3;
    out.sourceBitsPerPixel = static_cast<int32_t>(header.depth * sampleBytes * 8);
    PixelBuffer pixels = PixelBuffer::Allocate(static_cast<int32_t>(header.width),
                                               static_cast<int32_t>(header.height));
    const uint8_t* in8 = in.data + header.rasterOffset;
    const uint32_t maxval = header.maxval;
    // This scales a sample to 0..255 with rounding. With maxval 1000, the value 500 gives
    // (500*255+500)/1000 = 128. Values above maxval are clamped to it first.
    const auto sample = [&]() -> uint32_t {
        const uint32_t v = sampleBytes == 2 ? (uint32_t{in8[0]} << 8) | in8[1] : in8[0];
        in8 += sampleBytes;
        const uint32_t clamped = v > maxval ? maxval : v;
        return (clamped * 255 + maxval / 2) / maxval;
    };
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.Width(); ++x) {
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            const uint32_t r = sample();
            const uint32_t g = colour ? sample() : r;
            const uint32_t b = colour ? sample() : r;
            // The channels are stored as B, G, R, A to match the Bgra order given to CompositeRow;
            // a grey sample is copied to all three colours.
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            p[3] = static_cast<uint8_t>(alpha ? sample() : 255);
        }
        // Each row is passed in place, with in.backColor, once all its pixels are set.
        CompositeRow(row, row, pixels.Width(), ChannelOrder::Bgra, in.backColor);
    }
    out.pixels = std::move(pixels);
    return true;
}

} // namespace orv::format
