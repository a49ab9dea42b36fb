#pragma once
// Puts an EXIF block into a PNG file as its eXIf chunk, on the way from the PNG writer to the
// file (the PNG writer of FreeImage keeps no EXIF). The chunk goes right before the first IDAT
// chunk, where every reader looks for it; the rest of the stream passes unchanged.

#include <cstddef>
#include <functional>
#include <string>

namespace orv::format {

// The complete eXIf chunk (length, type, data, CRC) for a raw EXIF block as a JPEG carries it
// ("Exif\0\0" and a TIFF structure); empty when the block does not start so.
std::string PngExifChunk(const std::string& exif);

// Passes the bytes of a PNG stream to the sink, with the chunk inserted before the first
// IDAT. A stream that does not look like a PNG, or that already has an eXIf chunk before its
// pixels, passes unchanged. The bytes of a chunk header are held back until the header is
// complete; Finish hands over what is still held.
class PngChunkInserter {
public:
    using Sink = std::function<bool(const char* data, size_t size)>;

    PngChunkInserter(std::string chunk, Sink sink);

    // False when the sink failed.
    bool Write(const char* data, size_t size);
    bool Finish();

private:
    bool Header();

    enum class State { kSignature, kHeader, kBody, kPassing };
    std::string m_chunk;
    Sink m_sink;
    State m_state = State::kSignature;
    std::string m_held;
    unsigned long long m_bodyLeft = 0;
};

} // namespace orv::format
