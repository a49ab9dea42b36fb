/*
 * Builds an eXIf chunk from an EXIF block that starts with the JPEG signature, and splices it into
 * a PNG byte stream as that stream is written. PngExifChunk drops the six-byte signature, puts the
 * big-endian length and the type in front, and appends a zlib CRC-32. PngChunkInserter is a state
 * machine driven by Write. It holds back the eight signature bytes, then each eight-byte chunk
 * header, and forwards each chunk body and its CRC untouched. Once the insertion point is decided,
 * everything goes straight to the sink. Finish must follow the last Write so that held bytes are
 * not lost.
 */
#include "picturebox/format/PngExifChunk.h"

#include "picturebox/format/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace orv::format {

namespace {

constexpr char kPngSignature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
constexpr size_t kSignatureSize = sizeof(kPngSignature);
constexpr size_t kHeaderSize = 8; // length and type of a chunk
constexpr size_t kCrcSize = 4;
constexpr char kExifSignature[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t kExifSignatureSize = sizeof(kExifSignature);
// A PNG chunk holds at most 2^31 - 1 bytes.
constexpr size_t kMaxChunkData = 0x7fffffff;

void PutBigEndian32(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

uint32_t BigEndian32(const char* p) {
    return kBigEndian.U32(reinterpret_cast<const uint8_t*>(p));
}

} // namespace

std::string PngExifChunk(const std::string& exif) {
    // A block of only the signature is refused too, since the chunk needs data. Example: a
    // 106-byte block gives a chunk of 4 + 4 + 100 + 4 = 112 bytes.
    if (exif.size() <= kExifSignatureSize ||
        std::memcmp(exif.data(), kExifSignature, kExifSignatureSize) != 0 ||
        exif.size() - kExifSignatureSize > kMaxChunkData) {
        return {};
    }
    const size_t dataSize = exif.size() - kExifSignatureSize;
    std::string chunk;
    chunk.reserve(kHeaderSize + dataSize + kCrcSize);
    PutBigEndian32(chunk, static_cast<uint32_t>(dataSize));
    chunk += "eXIf";
    chunk.append(exif, kExifSignatureSize);
    // The CRC covers the type and the data, not the length.
    const auto* covered = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    // The covered length is at most 4 + 2^31 - 1, so it fits the 32-bit uInt that crc32 takes.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), covered, static_cast<uInt>(chunk.size() - 4));
    PutBigEndian32(chunk, static_cast<uint32_t>(crc));
    return chunk;
}

PngChunkInserter::PngChunkInserter(std::string chunk, Sink sink)
    : m_chunk(std::move(chunk)), m_sink(std::move(sink)) {
    // With nothing to insert, no parsing is needed and every byte is forwarded as it comes.
    if (m_chunk.empty()) {
        m_state = State::kPassing;
    }
}

bool PngChunkInserter::Write(const char* data, size_t size) {
    while (size > 0) {
        switch (m_state) {
        case State::kPassing:
            return m_sink(data, size);
        case State::kSignature: {
            // Writes may split the stream anywhere. For example, a first write of 3 bytes holds 3
            // and the next write supplies the remaining 5.
            const size_t take = std::min(size, kSignatureSize - m_held.size());
            m_held.append(data, take);
            data += take;
            size -= take;
            if (m_held.size() == kSignatureSize) {
                const bool png = std::memcmp(m_held.data(), kPngSignature, kSignatureSize) == 0;
                m_state = png ? State::kHeader : State::kPassing;
                const std::string held = std::exchange(m_held, {});
                if (!m_sink(held.data(), held.size())) {
                    return false;
                }
            }
            break;
        }
        case State::kHeader: {
            const size_t take = std::min(size, kHeaderSize - m_held.size());
            m_held.append(data, take);
            data += take;
            size -= take;
            if (m_held.size() == kHeaderSize && !Header()) {
                return false;
            }
            break;
        }
        case State::kBody: {
            // m_bodyLeft includes the CRC, so after the last byte of this chunk the next byte read
            // is a header.
            const size_t take = static_cast<size_t>(std::min<unsigned long long>(size, m_bodyLeft));
            if (!m_sink(data, take)) {
                return false;
            }
            data += take;
            size -= take;
            m_bodyLeft -= take;
            if (m_bodyLeft == 0) {
                m_state = State::kHeader;
            }
            break;
        }
        }
    }
    return true;
}

// A complete chunk header is held: the chunk goes in before the first IDAT; an eXIf of the
// stream's own or the end before any IDAT leaves the stream as it is.
bool PngChunkInserter::Header() {
    const std::string header = std::exchange(m_held, {});
    const std::string type = header.substr(4, 4);
    if (type == "IDAT") {
        m_state = State::kPassing;
        // The new chunk must reach the sink before the IDAT header that was held back.
        return m_sink(m_chunk.data(), m_chunk.size()) && m_sink(header.data(), header.size());
    }
    if (type == "eXIf" || type == "IEND") {
        m_state = State::kPassing;
    } else {
        m_state = State::kBody;
        // The length is at most 2^32 - 1, so adding the CRC size cannot overflow the 64-bit count.
        m_bodyLeft = static_cast<unsigned long long>(BigEndian32(header.data())) + kCrcSize;
    }
    return m_sink(header.data(), header.size());
}

bool PngChunkInserter::Finish() {
    const std::string held = std::exchange(m_held, {});
    m_state = State::kPassing;
    // A partial header held at the end is forwarded as raw bytes. Any later Write is passed
    // through.
    return held.empty() || m_sink(held.data(), held.size());
}

} // namespace orv::format
