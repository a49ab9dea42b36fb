#pragma once
// Checks run on a picture's bytes before FreeImage sees them, for inputs on which FreeImage
// or a library it uses would hang or allocate without bound instead of failing. Each check only
// refuses what no valid file of its format can contain.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orv::format {

// Random access to the bytes of a picture: a file or a memory block.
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
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* buffer, size_t count) const override;

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
};

// Whether PassesInputGuards checks anything for FreeImage format fif.
bool HasInputGuards(int32_t fif);

// False when the bytes cannot be a decodable picture of FreeImage format fif because a check
// of that format fails; true for formats without checks.
//  - OpenEXR: every header attribute must lie inside the file. OpenEXR as FreeImage feeds it
//    does not stop at the end of the data, so a header running past it loops for ever while
//    allocating the sizes it reads from stale bytes.
//  - Windows icon and cursor: the first image, unless an embedded PNG, must have a complete
//    bitmap info header with a bit depth of 1, 4, 8, 16, 24 or 32; FreeImage reads the rows of
//    any other depth past the end of the picture it allocated (heap overflow).
//  - Photoshop: the merged image's data (raw, or run-length counts and packed lines) must lie
//    inside the file; FreeImage unpacks a truncated file's missing bytes past its rows.
bool PassesInputGuards(int32_t fif, const ByteSource& bytes);

} // namespace orv::format
