#include "picturebox/format/InputGuards.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orv::format {
namespace {

constexpr int32_t kFifIco = 1;
constexpr int32_t kFifJng = 3;
constexpr int32_t kFifIff = 5;
constexpr int32_t kFifMng = 6;
constexpr int32_t kFifPsd = 20;
constexpr int32_t kFifExr = 29;

uint32_t Le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

// Reads a zero-terminated name of at most maxLength characters at offset; false when it does
// not end inside the file or is longer.
bool ReadName(const ByteSource& bytes, uint64_t& offset, size_t maxLength, std::string& name) {
    char buffer[256];
    const size_t count = bytes.Read(offset, buffer, std::min(sizeof buffer, maxLength + 1));
    const void* end = std::memchr(buffer, 0, count);
    if (end == nullptr) {
        return false;
    }
    name.assign(static_cast<const char*>(buffer), static_cast<const char*>(end));
    offset += name.size() + 1;
    return true;
}

// OpenEXR reads a value of a known attribute type by its content, not by the size the header
// gives; where the two disagree it goes on reading out of step and takes later bytes for
// attribute sizes. So each value of a known type must have exactly its type's size.
bool ExrValueMatchesItsType(const ByteSource& bytes, uint64_t offset, uint64_t size,
                            const std::string& type, size_t maxName) {
    static constexpr std::pair<const char*, uint64_t> kFixedSizes[] = {
        {"box2i", 16},      {"box2f", 16},   {"chromaticities", 32},
        {"compression", 1}, {"double", 8},   {"envmap", 1},
        {"float", 4},       {"int", 4},      {"keycode", 28},
        {"lineOrder", 1},   {"m33f", 36},    {"m33d", 72},
        {"m44f", 64},       {"m44d", 128},   {"rational", 8},
        {"tiledesc", 9},    {"timecode", 8}, {"v2i", 8},
        {"v2f", 8},         {"v2d", 16},     {"v3i", 12},
        {"v3f", 12},        {"v3d", 24},     {"deepImageState", 1},
    };
    for (const auto& [name, fixed] : kFixedSizes) {
        if (type == name) {
            return size == fixed;
        }
    }
    const uint64_t end = offset + size;
    if (type == "chlist") {
        // Channels of (name, 16 bytes) ended by an empty name.
        std::string channel;
        while (offset < end) {
            if (!ReadName(bytes, offset, maxName, channel)) {
                return false;
            }
            if (channel.empty()) {
                return offset == end;
            }
            offset += 16;
        }
        return false;
    }
    if (type == "stringvector") {
        while (offset < end) {
            uint8_t length[4];
            if (end - offset < 4 || bytes.Read(offset, length, 4) != 4) {
                return false;
            }
            offset += 4;
            const uint64_t stringLength = Le32(length);
            if (stringLength > end - offset) {
                return false;
            }
            offset += stringLength;
        }
        return true;
    }
    if (type == "preview") {
        uint8_t dimensions[8];
        if (size < 8 || bytes.Read(offset, dimensions, 8) != 8) {
            return false;
        }
        return 8 + uint64_t{Le32(dimensions)} * Le32(dimensions + 4) * 4 == size;
    }
    if (type == "floatvector") {
        return size % 4 == 0;
    }
    return true;
}

// OpenEXR: magic, version and flags, then one header (several for a multi-part file, ended by
// an empty one); a header is a list of (name, type, 32-bit size, value) ended by an empty name.
bool ExrHeadersInsideFile(const ByteSource& bytes) {
    uint8_t start[8];
    if (bytes.Read(0, start, sizeof start) != sizeof start) {
        return false;
    }
    const uint32_t flags = static_cast<uint32_t>(start[5]) << 8 | static_cast<uint32_t>(start[6])
                                                                      << 16;
    const bool longNames = (flags & 0x400) != 0;
    const bool multiPart = (flags & 0x1000) != 0;
    const size_t maxName = longNames ? 255 : 31;
    uint64_t offset = sizeof start;
    std::string name;
    std::string type;
    for (bool firstAttribute = true;;) {
        if (!ReadName(bytes, offset, maxName, name)) {
            return false;
        }
        if (name.empty()) {
            // End of a header; a multi-part file ends with an empty header.
            if (!multiPart || firstAttribute) {
                return true;
            }
            firstAttribute = true;
            continue;
        }
        firstAttribute = false;
        uint8_t size[4];
        if (!ReadName(bytes, offset, maxName, type) || bytes.Read(offset, size, 4) != 4) {
            return false;
        }
        const auto valueSize = static_cast<int32_t>(Le32(size));
        offset += 4;
        if (valueSize < 0 || offset + static_cast<uint64_t>(valueSize) > bytes.Size() ||
            !ExrValueMatchesItsType(bytes, offset, static_cast<uint64_t>(valueSize), type,
                                    maxName)) {
            return false;
        }
        offset += static_cast<uint64_t>(valueSize);
    }
}

// Windows icon or cursor: FreeImage decodes the first image of the directory. A bitmap image
// (not an embedded PNG) must have a complete info header with a bit depth a DIB can have;
// FreeImage sizes the picture for a standard depth but reads the rows the header's depth
// claims, which overruns the picture's memory.
bool IcoFirstImageHeaderValid(const ByteSource& bytes) {
    uint8_t directory[6 + 16];
    if (bytes.Read(0, directory, sizeof directory) != sizeof directory) {
        return false;
    }
    const uint32_t imageOffset = Le32(directory + 6 + 12);
    uint8_t header[40];
    if (bytes.Read(imageOffset, header, sizeof header) != sizeof header) {
        return false;
    }
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(header, kPngSignature, sizeof kPngSignature) == 0) {
        return true;
    }
    const uint32_t bitCount = Le16(header + 14);
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

uint64_t Be(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

// Photoshop: the header, three length-prefixed sections, then the merged image's compression
// and data, which must lie completely inside the file. FreeImage decodes the run lengths of a
// truncated file from bytes it never read and writes past its rows.
bool PsdImageDataInsideFile(const ByteSource& bytes) {
    uint8_t header[26];
    if (bytes.Read(0, header, sizeof header) != sizeof header) {
        return false;
    }
    const bool psb = Be(header + 4, 2) == 2;
    const uint64_t channels = Be(header + 12, 2);
    const uint64_t rows = Be(header + 14, 4);
    const uint64_t columns = Be(header + 18, 4);
    const uint64_t depth = Be(header + 22, 2);
    const uint64_t size = bytes.Size();
    uint64_t offset = sizeof header;
    for (const int lengthBytes : {4, 4, psb ? 8 : 4}) {
        uint8_t length[8];
        if (bytes.Read(offset, length, lengthBytes) != static_cast<size_t>(lengthBytes)) {
            return false;
        }
        offset += lengthBytes;
        const uint64_t sectionLength = Be(length, lengthBytes);
        if (sectionLength > size - offset) {
            return false;
        }
        offset += sectionLength;
    }
    uint8_t compression[2];
    if (bytes.Read(offset, compression, 2) != 2) {
        return false;
    }
    offset += 2;
    const uint64_t lines = channels * rows;
    const uint64_t lineBytes = (columns * depth + 7) / 8;
    switch (Be(compression, 2)) {
    case 0:
        return lines * lineBytes <= size - offset;
    case 1: {
        // A byte count for every line of every channel, then the packed lines.
        const int countBytes = psb ? 4 : 2;
        if (lines * countBytes > size - offset) {
            return false;
        }
        uint64_t packed = 0;
        uint8_t counts[4096];
        for (uint64_t done = 0; done < lines;) {
            const size_t chunk =
                static_cast<size_t>(std::min<uint64_t>(lines - done, sizeof counts / countBytes));
            if (bytes.Read(offset, counts, chunk * countBytes) != chunk * countBytes) {
                return false;
            }
            for (size_t i = 0; i < chunk; ++i) {
                packed += Be(counts + i * countBytes, countBytes);
            }
            offset += chunk * countBytes;
            done += chunk;
        }
        return packed <= size - offset;
    }
    default:
        return true;
    }
}

// JNG and MNG: after the 8-byte signature, chunks of (length, type, data, CRC) up to the end
// chunk, all inside the file. FreeImage's reader keeps reading chunks past the end of the file
// for ever when the end chunk is missing.
bool ChunksReachTheirEnd(const ByteSource& bytes, const char* endType) {
    const uint64_t size = bytes.Size();
    uint64_t offset = 8;
    while (offset + 12 <= size) {
        uint8_t chunk[8];
        if (bytes.Read(offset, chunk, sizeof chunk) != sizeof chunk) {
            return false;
        }
        const uint64_t length = Be(chunk, 4);
        if (length > size - offset - 12) {
            return false;
        }
        if (std::memcmp(chunk + 4, endType, 4) == 0) {
            return true;
        }
        offset += 12 + length;
    }
    return false;
}

// IFF (ILBM and PBM): "FORM", its length, the form type, then chunks of (type, length, data
// padded to an even length). FreeImage walks the chunks until the body, or until their lengths
// have counted the form's length down to exactly zero; when neither happens inside the file it
// reads chunks past the end for ever. So the same walk must reach one of them with every chunk
// inside the file.
bool IffChunksInsideFile(const ByteSource& bytes) {
    uint8_t header[12];
    if (bytes.Read(0, header, sizeof header) != sizeof header) {
        return false;
    }
    if (std::memcmp(header, "FORM", 4) != 0) {
        return true;
    }
    const uint64_t size = bytes.Size();
    // Counted down in 32 bits with wrapping, as FreeImage does.
    uint32_t formLeft = static_cast<uint32_t>(Be(header + 4, 4)) - 4;
    uint64_t offset = sizeof header;
    while (formLeft != 0) {
        uint8_t chunk[8];
        if (bytes.Read(offset, chunk, sizeof chunk) != sizeof chunk) {
            return false;
        }
        const uint64_t length = Be(chunk + 4, 4);
        if (length > size - offset - 8) {
            return false;
        }
        if (std::memcmp(chunk, "BODY", 4) == 0) {
            return true;
        }
        const uint64_t padded = length + (length & 1);
        formLeft -= static_cast<uint32_t>(padded + 8);
        offset += 8 + padded;
    }
    return true;
}

} // namespace

bool PassesInputGuards(int32_t fif, const ByteSource& bytes) {
    switch (fif) {
    case kFifExr:
        return ExrHeadersInsideFile(bytes);
    case kFifIco:
        return IcoFirstImageHeaderValid(bytes);
    case kFifPsd:
        return PsdImageDataInsideFile(bytes);
    case kFifIff:
        return IffChunksInsideFile(bytes);
    case kFifJng:
        return ChunksReachTheirEnd(bytes, "IEND");
    case kFifMng:
        return ChunksReachTheirEnd(bytes, "MEND");
    default:
        return true;
    }
}

} // namespace orv::format
