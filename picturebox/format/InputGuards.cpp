#include "picturebox/format/InputGuards.h"

#include <algorithm>
#include <cstring>

namespace orv::format {
namespace {

constexpr int32_t kFifIco = 1;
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
        if (valueSize < 0 || offset + static_cast<uint64_t>(valueSize) > bytes.Size()) {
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

} // namespace

size_t MemoryByteSource::Read(uint64_t offset, void* buffer, size_t count) const {
    if (offset >= m_size) {
        return 0;
    }
    const size_t available = std::min<uint64_t>(count, m_size - offset);
    std::memcpy(buffer, m_data + offset, available);
    return available;
}

FileByteSource::FileByteSource(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
    if (m_file != nullptr && std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        m_size = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
}

FileByteSource::~FileByteSource() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

size_t FileByteSource::Read(uint64_t offset, void* buffer, size_t count) const {
    if (m_file == nullptr || offset >= m_size ||
        std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        return 0;
    }
    return std::fread(buffer, 1, count, m_file);
}

bool HasInputGuards(int32_t fif) {
    return fif == kFifExr || fif == kFifIco || fif == kFifPsd;
}

bool PassesInputGuards(int32_t fif, const ByteSource& bytes) {
    switch (fif) {
    case kFifExr:
        return ExrHeadersInsideFile(bytes);
    case kFifIco:
        return IcoFirstImageHeaderValid(bytes);
    case kFifPsd:
        return PsdImageDataInsideFile(bytes);
    default:
        return true;
    }
}

} // namespace orv::format
