#pragma once
// FreeImage's input stream over a file or a memory block.
//
// A small read (at most kZeroFillLimit bytes: a number, a marker, a character) that reaches
// past the end of the data gets zeros for the missing bytes, while still reporting the short
// count. Several of FreeImage's decoders ignore short reads of such fields and loop on the stale
// value for ever (WBMP's multi-byte sizes, OpenEXR's attribute names); a zero ends those loops.
// Larger reads, whose buffers are sized by the decoder, get only the bytes that exist, as with
// FreeImage's own streams.

#include "picturebox/format/ByteSource.h"

#include <FreeImage.h>
#include <cstddef>
#include <cstdint>

namespace orv::format {

class FreeImageStream {
public:
    explicit FreeImageStream(const ByteSource& bytes);

    // The callbacks and the handle to pass to FreeImage's *FromHandle functions.
    FreeImageIO* Io() { return &m_io; }
    fi_handle Handle() { return this; }
    static constexpr size_t kZeroFillLimit = 16;

    // Back to the start, for the next detection or load.
    void Rewind() { m_position = 0; }

private:
    static unsigned Read(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static unsigned Write(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static int Seek(fi_handle handle, long offset, int origin);
    static long Tell(fi_handle handle);

    const ByteSource& m_bytes;
    uint64_t m_position = 0;
    FreeImageIO m_io;
};

} // namespace orv::format
