#include "picturebox/format/InputGuards.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orv::format {
namespace {

constexpr int32_t kFifIco = 1;
constexpr int32_t kFifJng = 3;
constexpr int32_t kFifIff = 5;
constexpr int32_t kFifMng = 6;
constexpr int32_t kFifWbmp = 19;
constexpr int32_t kFifPsd = 20;
constexpr int32_t kFifXbm = 22;
constexpr int32_t kFifDds = 24;
constexpr int32_t kFifGif = 25;
constexpr int32_t kFifSgi = 28;
constexpr int32_t kFifExr = 29;
constexpr int32_t kFifJ2k = 30;
constexpr int32_t kFifJp2 = 31;
constexpr int32_t kFifPict = 33;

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

// ---- Sizes from headers ---------------------------------------------------------------

struct Size {
    uint64_t width = 0;
    uint64_t height = 0;
};

// IFF: the bitmap header chunk (BMHD) holds width and height as 16-bit numbers.
std::optional<Size> IffSize(const ByteSource& bytes) {
    uint8_t header[12];
    if (bytes.Read(0, header, sizeof header) != sizeof header ||
        std::memcmp(header, "FORM", 4) != 0) {
        return std::nullopt;
    }
    for (uint64_t offset = sizeof header; offset + 8 <= bytes.Size();) {
        uint8_t chunk[12];
        if (bytes.Read(offset, chunk, sizeof chunk) != sizeof chunk) {
            return std::nullopt;
        }
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            return Size{Be(chunk + 8, 2), Be(chunk + 10, 2)};
        }
        const uint64_t length = Be(chunk + 4, 4);
        offset += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// MNG: the largest of the movie's frame (MHDR) and the headers of its embedded PNG and JNG
// pictures (IHDR, JHDR), each width then height as 32-bit numbers.
std::optional<Size> MngSize(const ByteSource& bytes) {
    std::optional<Size> largest;
    const uint64_t size = bytes.Size();
    for (uint64_t offset = 8; offset + 16 <= size;) {
        uint8_t chunk[16];
        if (bytes.Read(offset, chunk, sizeof chunk) != sizeof chunk) {
            break;
        }
        const uint64_t length = Be(chunk, 4);
        const bool hasSize = std::memcmp(chunk + 4, "MHDR", 4) == 0 ||
                             std::memcmp(chunk + 4, "IHDR", 4) == 0 ||
                             std::memcmp(chunk + 4, "JHDR", 4) == 0;
        if (hasSize && length >= 8) {
            const Size frame{Be(chunk + 8, 4), Be(chunk + 12, 4)};
            if (!largest || frame.width * frame.height > largest->width * largest->height) {
                largest = frame;
            }
        }
        if (std::memcmp(chunk + 4, "MEND", 4) == 0) {
            break;
        }
        offset += 12 + length;
    }
    return largest;
}

// WBMP: type 0 and a fixed header byte without extension headers, then width and height as
// multi-byte numbers (seven bits a byte, the high bit saying that another byte follows).
std::optional<Size> WbmpSize(const ByteSource& bytes) {
    uint64_t offset = 0;
    const auto number = [&]() -> std::optional<uint64_t> {
        uint64_t value = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t byte = 0;
            if (bytes.Read(offset++, &byte, 1) != 1) {
                return std::nullopt;
            }
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        return std::nullopt;
    };
    const std::optional<uint64_t> type = number();
    uint8_t fixedHeader = 0;
    if (type != uint64_t{0} || bytes.Read(offset++, &fixedHeader, 1) != 1 ||
        (fixedHeader & 0x80) != 0) {
        return std::nullopt;
    }
    const std::optional<uint64_t> width = number();
    const std::optional<uint64_t> height = number();
    if (!width || !height) {
        return std::nullopt;
    }
    return Size{*width, *height};
}

// X bitmap: "#define NAME_width N" and "#define NAME_height N" lines before the data.
std::optional<Size> XbmSize(const ByteSource& bytes) {
    char text[16 * 1024];
    const size_t count = bytes.Read(0, text, sizeof text);
    std::optional<uint64_t> width;
    std::optional<uint64_t> height;
    size_t line = 0;
    while (line < count && (!width || !height)) {
        const char* start = text + line;
        const void* newline = std::memchr(start, '\n', count - line);
        const size_t length = newline != nullptr
                                  ? static_cast<size_t>(static_cast<const char*>(newline) - start)
                                  : count - line;
        const std::string_view content(start, length);
        line += length + 1;
        if (!content.starts_with("#define")) {
            if (content.find('{') != std::string_view::npos) {
                break; // the data has begun
            }
            continue;
        }
        // "#define", the name, the number, separated by blanks.
        size_t at = 7;
        const auto skipBlanks = [&] {
            while (at < content.size() && (content[at] == ' ' || content[at] == '\t')) {
                ++at;
            }
        };
        skipBlanks();
        const size_t nameStart = at;
        while (at < content.size() && content[at] != ' ' && content[at] != '\t') {
            ++at;
        }
        const std::string_view name = content.substr(nameStart, at - nameStart);
        skipBlanks();
        uint64_t value = 0;
        size_t digits = 0;
        for (; at < content.size() && content[at] >= '0' && content[at] <= '9' && digits < 10;
             ++at, ++digits) {
            value = value * 10 + static_cast<uint64_t>(content[at] - '0');
        }
        if (digits == 0) {
            continue;
        }
        if (name.ends_with("width")) {
            width = value;
        } else if (name.ends_with("height")) {
            height = value;
        }
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return Size{*width, *height};
}

// DDS: "DDS ", then the surface description: its size, flags, height and width (32-bit).
std::optional<Size> DdsSize(const ByteSource& bytes) {
    uint8_t header[20];
    if (bytes.Read(0, header, sizeof header) != sizeof header ||
        std::memcmp(header, "DDS ", 4) != 0) {
        return std::nullopt;
    }
    return Size{Le32(header + 16), Le32(header + 12)};
}

// GIF: the logical screen and the first image, whose size FreeImage allocates; the larger.
std::optional<Size> GifSize(const ByteSource& bytes) {
    uint8_t screen[13];
    if (bytes.Read(0, screen, sizeof screen) != sizeof screen) {
        return std::nullopt;
    }
    Size largest{Le16(screen + 6), Le16(screen + 8)};
    uint64_t offset = sizeof screen;
    if ((screen[10] & 0x80) != 0) {
        offset += 3u << ((screen[10] & 7) + 1);
    }
    for (;;) {
        uint8_t introducer = 0;
        if (bytes.Read(offset++, &introducer, 1) != 1) {
            return std::nullopt;
        }
        if (introducer == 0x2C) {
            uint8_t descriptor[8];
            if (bytes.Read(offset, descriptor, sizeof descriptor) != sizeof descriptor) {
                return std::nullopt;
            }
            const Size image{Le16(descriptor + 4), Le16(descriptor + 6)};
            if (image.width * image.height > largest.width * largest.height) {
                largest = image;
            }
            return largest;
        }
        if (introducer != 0x21) {
            return std::nullopt;
        }
        // An extension: its label, then blocks of (length, data) up to an empty one.
        ++offset;
        for (uint8_t length = 1; length != 0; offset += length) {
            if (bytes.Read(offset++, &length, 1) != 1) {
                return std::nullopt;
            }
        }
    }
}

// SGI: magic 474, storage and bytes a channel, dimension count, then x, y and z sizes.
std::optional<Size> SgiSize(const ByteSource& bytes) {
    uint8_t header[12];
    if (bytes.Read(0, header, sizeof header) != sizeof header || Be(header, 2) != 474) {
        return std::nullopt;
    }
    const uint64_t dimensions = Be(header + 4, 2);
    return Size{Be(header + 6, 2), dimensions >= 2 ? Be(header + 8, 2) : 1};
}

// JPEG 2000 code stream: the start marker, then the size marker (SIZ) with the reference grid
// and the picture's offset on it.
std::optional<Size> J2kSizeAt(const ByteSource& bytes, uint64_t offset) {
    uint8_t marker[2 + 2 + 2 + 2 + 16];
    if (bytes.Read(offset, marker, sizeof marker) != sizeof marker || Be(marker, 2) != 0xFF4F ||
        Be(marker + 2, 2) != 0xFF51) {
        return std::nullopt;
    }
    const uint64_t gridWidth = Be(marker + 8, 4);
    const uint64_t gridHeight = Be(marker + 12, 4);
    const uint64_t left = Be(marker + 16, 4);
    const uint64_t top = Be(marker + 20, 4);
    if (left >= gridWidth || top >= gridHeight) {
        return std::nullopt;
    }
    return Size{gridWidth - left, gridHeight - top};
}

// JP2: boxes of (length, type, content); the header box (jp2h) holds the image header box
// (ihdr) with height and width. Without one, the code stream's own size counts.
std::optional<Size> Jp2Size(const ByteSource& bytes) {
    uint64_t end = bytes.Size();
    for (uint64_t offset = 0; offset + 8 <= end;) {
        uint8_t box[16];
        if (bytes.Read(offset, box, 8) != 8) {
            return std::nullopt;
        }
        uint64_t length = Be(box, 4);
        uint64_t headerLength = 8;
        if (length == 1) {
            if (bytes.Read(offset + 8, box + 8, 8) != 8) {
                return std::nullopt;
            }
            length = Be(box + 8, 8);
            headerLength = 16;
        } else if (length == 0) {
            length = end - offset;
        }
        if (length < headerLength || length > end - offset) {
            return std::nullopt;
        }
        if (std::memcmp(box + 4, "jp2h", 4) == 0) {
            // Into the header box: its boxes follow, up to its end.
            end = offset + length;
            offset += headerLength;
            continue;
        }
        if (std::memcmp(box + 4, "ihdr", 4) == 0) {
            uint8_t header[8];
            if (length < headerLength + 8 ||
                bytes.Read(offset + headerLength, header, sizeof header) != sizeof header) {
                return std::nullopt;
            }
            return Size{Be(header + 4, 4), Be(header, 4)};
        }
        if (std::memcmp(box + 4, "jp2c", 4) == 0) {
            return J2kSizeAt(bytes, offset + headerLength);
        }
        offset += length;
    }
    return std::nullopt;
}

// PICT: a 512-byte file header, the picture's size, then its frame (top, left, bottom, right).
std::optional<Size> PictSize(const ByteSource& bytes) {
    uint8_t frame[10];
    if (bytes.Read(512, frame, sizeof frame) != sizeof frame) {
        return std::nullopt;
    }
    const auto top = static_cast<int16_t>(Be(frame + 2, 2));
    const auto left = static_cast<int16_t>(Be(frame + 4, 2));
    const auto bottom = static_cast<int16_t>(Be(frame + 6, 2));
    const auto right = static_cast<int16_t>(Be(frame + 8, 2));
    return Size{static_cast<uint64_t>(std::max(right - left, 0)),
                static_cast<uint64_t>(std::max(bottom - top, 0))};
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

SizeRead ReadPictureSize(int32_t fif, const ByteSource& bytes, uint64_t& width, uint64_t& height) {
    std::optional<Size> size;
    switch (fif) {
    case kFifIff:
        size = IffSize(bytes);
        break;
    case kFifMng:
        size = MngSize(bytes);
        break;
    case kFifWbmp:
        size = WbmpSize(bytes);
        break;
    case kFifXbm:
        size = XbmSize(bytes);
        break;
    case kFifDds:
        size = DdsSize(bytes);
        break;
    case kFifGif:
        size = GifSize(bytes);
        break;
    case kFifSgi:
        size = SgiSize(bytes);
        break;
    case kFifJ2k:
        size = J2kSizeAt(bytes, 0);
        break;
    case kFifJp2:
        size = Jp2Size(bytes);
        break;
    case kFifPict:
        size = PictSize(bytes);
        break;
    default:
        return SizeRead::NoReader;
    }
    if (!size) {
        return SizeRead::Malformed;
    }
    width = size->width;
    height = size->height;
    return SizeRead::Read;
}

} // namespace orv::format
