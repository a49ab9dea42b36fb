/*
 * Reads bytes at any offset from either a memory block or a file descriptor wrapped in a stdio
 * stream. Both sources clamp reads at their recorded size and return 0 at or past it. The file
 * source measures its size once, by seeking to the end. It then tracks the stream position, so a
 * read that continues where the last one stopped needs no seek.
 */
#include "picturebox/format/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace orv::format {

size_t MemoryByteSource::Read(uint64_t offset, void* buffer, size_t count) const {
    if (offset >= m_size) {
        return 0;
    }
    // The count is clamped to the bytes left. For example, size 100, offset 90 and count 32 copy
    // 10 bytes.
    const size_t available = std::min<uint64_t>(count, m_size - offset);
    std::memcpy(buffer, m_data + offset, available);
    return available;
}

FileByteSource::FileByteSource(int fd) : m_file(fd >= 0 ? fdopen(fd, "rb") : nullptr) {
    // fdopen failed, so the descriptor was not handed to a stream and would otherwise stay open.
    // The source then stays closed, with size 0.
    if (fd >= 0 && m_file == nullptr) {
        close(fd);
    }
    if (m_file != nullptr && fseeko(m_file, 0, SEEK_END) == 0) {
        const off_t size = ftello(m_file);
        m_size = size > 0 ? static_cast<uint64_t>(size) : 0;
        // The stream now stands at the end, and m_position records that. Every valid offset is
        // below m_size, so the first read always seeks.
        m_position = m_size;
    }
}

FileByteSource::~FileByteSource() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

size_t FileByteSource::Read(uint64_t offset, void* buffer, size_t count) const {
    if (m_file == nullptr || offset >= m_size) {
        return 0;
    }
    if (offset != m_position && fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        // After a failed seek the stream position is unknown. Setting m_position to m_size makes
        // the next read at any valid offset seek again.
        m_position = m_size;
        return 0;
    }
    const size_t got = std::fread(buffer, 1, count, m_file);
    // fread may return fewer than count bytes near the end of the file or on error. The position
    // follows what was actually read.
    m_position = offset + got;
    return got;
}

} // namespace orv::format
