#pragma once
// Random access to the bytes of a picture, from a file or a memory block, for the input checks
// and for the stream FreeImage decodes from.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orv::format {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes from offset; returns how many were copied.
    virtual size_t Read(uint64_t offset, void* buffer, size_t count) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* buffer, size_t count) const override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

class FileByteSource final : public ByteSource {
public:
    // Takes over fd, an open regular file (see common/core/RegularFile.h).
    explicit FileByteSource(int fd);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* buffer, size_t count) const override;

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
    // Where the file stands, so that sequential reads need no seek.
    mutable uint64_t m_position = 0;
};

} // namespace orv::format
