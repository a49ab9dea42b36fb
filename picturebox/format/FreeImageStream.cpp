/*
 * Gives FreeImage a read-only, seekable view of a ByteSource through four static callbacks. Each
 * callback gets the stream back from the fi_handle, which is the object itself. The only state is
 * a read position: a read goes to ByteSource::Read at that offset and moves it on by the bytes
 * got.
 */
#include "picturebox/format/FreeImageStream.h"

#include <cstdio>
#include <cstring>

namespace orv::format {

FreeImageStream::FreeImageStream(const ByteSource& bytes) : m_bytes(bytes) {
    m_io.read_proc = &FreeImageStream::Read;
    m_io.write_proc = &FreeImageStream::Write;
    m_io.seek_proc = &FreeImageStream::Seek;
    m_io.tell_proc = &FreeImageStream::Tell;
}

unsigned FreeImageStream::Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* self = static_cast<FreeImageStream*>(handle);
    const size_t wanted = static_cast<size_t>(size) * count;
    // This covers size 0 as well as count 0, so the division by size below never divides by zero.
    if (wanted == 0) {
        return 0;
    }
    const size_t got = self->m_bytes.Read(self->m_position, buffer, wanted);
    if (wanted <= kZeroFillLimit) {
        std::memset(static_cast<uint8_t*>(buffer) + got, 0, wanted - got);
    }
    self->m_position += got;
    // Counts whole items only; a partial last item is left out, though the position has already
    // moved past its bytes.
    return static_cast<unsigned>(got / size);
}

unsigned FreeImageStream::Write(void*, unsigned, unsigned, fi_handle) {
    return 0;
}

int FreeImageStream::Seek(fi_handle handle, long offset, int origin) {
    auto* self = static_cast<FreeImageStream*>(handle);
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = static_cast<int64_t>(self->m_position);
    } else if (origin == SEEK_END) {
        base = static_cast<int64_t>(self->m_bytes.Size());
    } else if (origin != SEEK_SET) {
        return -1;
    }
    const int64_t target = base + offset;
    // Only a negative target fails, and the position is left unchanged; seeking past the end is
    // allowed.
    if (target < 0) {
        return -1;
    }
    self->m_position = static_cast<uint64_t>(target);
    return 0;
}

long FreeImageStream::Tell(fi_handle handle) {
    return static_cast<long>(static_cast<FreeImageStream*>(handle)->m_position);
}

} // namespace orv::format
