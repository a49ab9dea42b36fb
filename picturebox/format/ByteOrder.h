#pragma once
// Numbers of two and four bytes in a file's byte order: big-endian for JPEG markers and PNG
// chunks, little-endian for RIFF, and for TIFF-structured data (a TIFF file, or the EXIF block of
// the other containers) the order its header names: "II" little-endian, "MM" big-endian.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::format {

struct ByteOrder {
    bool little = true;

    // Reads the order from a TIFF header of at least 4 bytes; false when the header names no
    // order or lacks the number 42 that follows it.
    static bool FromTiffHeader(const uint8_t* header, ByteOrder& order) {
        if (header[0] == 'I' && header[1] == 'I') {
            order.little = true;
        } else if (header[0] == 'M' && header[1] == 'M') {
            order.little = false;
        } else {
            return false;
        }
        return order.U16(header + 2) == 42;
    }

    uint16_t U16(const uint8_t* p) const {
        return little ? static_cast<uint16_t>(p[0] | p[1] << 8)
                      : static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint32_t U32(const uint8_t* p) const {
        return little ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                         uint32_t{p[3]} << 24)
                      : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
                         uint32_t{p[3]});
    }
    void Put16(uint8_t* p, uint16_t v) const {
        p[little ? 0 : 1] = static_cast<uint8_t>(v);
        p[little ? 1 : 0] = static_cast<uint8_t>(v >> 8);
    }
    void Put32(uint8_t* p, uint32_t v) const {
        for (size_t i = 0; i < 4; ++i) {
            p[little ? i : 3 - i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    void Put16(std::string& out, size_t at, uint16_t v) const {
        Put16(reinterpret_cast<uint8_t*>(out.data()) + at, v);
    }
    void Put32(std::string& out, size_t at, uint32_t v) const {
        Put32(reinterpret_cast<uint8_t*>(out.data()) + at, v);
    }
};

inline constexpr ByteOrder kBigEndian{false};
inline constexpr ByteOrder kLittleEndian{true};

} // namespace orv::format
