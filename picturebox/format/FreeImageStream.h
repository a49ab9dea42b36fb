#pragma once
// FreeImage's input stream over a file or a memory block.
//
// With zero filling on, a read that reaches past the end of the data fills the rest of the
// caller's buffer with zeros (and still reports the short count). OpenEXR, as FreeImage feeds
// it, ignores short reads and would go on with stale bytes: its header parser then never sees
// an end and loops for ever. Zeros end its name lists. It stays off for the other decoders,
// some of which ask for more bytes than their buffer holds; there only the bytes that exist
// are copied.

#include "picturebox/format/ByteSource.h"

#include <FreeImage.h>
#include <cstdint>

namespace orv::format {

class FreeImageStream {
public:
    explicit FreeImageStream(const ByteSource& bytes);

    // The callbacks and the handle to pass to FreeImage's *FromHandle functions.
    FreeImageIO* Io() { return &m_io; }
    fi_handle Handle() { return this; }
    // Back to the start, for the next detection or load.
    void Rewind(bool zeroFillPastEnd) {
        m_position = 0;
        m_zeroFill = zeroFillPastEnd;
    }

private:
    static unsigned Read(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static unsigned Write(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static int Seek(fi_handle handle, long offset, int origin);
    static long Tell(fi_handle handle);

    const ByteSource& m_bytes;
    uint64_t m_position = 0;
    bool m_zeroFill = false;
    FreeImageIO m_io;
};

} // namespace orv::format
