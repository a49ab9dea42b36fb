#include "picturebox/format/FrameCount.h"

#include "picturebox/format/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

namespace orv::format {
namespace {

bool Is(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, std::strlen(tag)) == 0;
}

// Skips a chain of GIF data sub-blocks from pos; size when the chain runs past the end.
size_t SkipSubBlocks(const uint8_t* data, size_t size, size_t pos) {
    while (pos < size && data[pos] != 0) {
        pos += size_t{data[pos]} + 1;
    }
    return std::min(pos + 1, size);
}

bool IsGif(const uint8_t* data, size_t size) {
    return size >= 13 && (Is(data, "GIF87a") || Is(data, "GIF89a"));
}

// The image descriptors up to the trailer or the end of what is there; the first one's
// rectangle goes to first when given.
int32_t GifFrames(const uint8_t* data, size_t size, GifRectangle* first = nullptr) {
    size_t pos = 13;
    if (data[10] & 0x80) {
        pos += size_t{3} << ((data[10] & 0x07) + 1);
    }
    int32_t frames = 0;
    while (pos < size && data[pos] != 0x3B) {
        if (data[pos] == 0x2C && pos + 10 < size) {
            if (frames++ == 0 && first != nullptr) {
                *first = {kLittleEndian.U16(data + pos + 1), kLittleEndian.U16(data + pos + 3),
                          kLittleEndian.U16(data + pos + 5), kLittleEndian.U16(data + pos + 7)};
                return frames;
            }
            const uint8_t packed = data[pos + 9];
            pos += 10;
            if (packed & 0x80) {
                pos += size_t{3} << ((packed & 0x07) + 1);
            }
            pos = SkipSubBlocks(data, size, pos + 1); // after the LZW code size
        } else if (data[pos] == 0x21 && pos + 2 < size) {
            pos = SkipSubBlocks(data, size, pos + 2);
        } else {
            break;
        }
    }
    return frames;
}

// acTL's frame count, found before the image data.
int32_t PngFrames(const uint8_t* data, size_t size) {
    for (size_t pos = 8; pos + 8 <= size;) {
        const uint32_t length = kBigEndian.U32(data + pos);
        const uint8_t* type = data + pos + 4;
        if (Is(type, "IDAT") || Is(type, "IEND")) {
            break;
        }
        if (Is(type, "acTL") && length >= 8 && pos + 12 <= size) {
            return static_cast<int32_t>(
                std::min<uint32_t>(kBigEndian.U32(data + pos + 8), INT32_MAX));
        }
        if (length > size) {
            break;
        }
        pos += size_t{length} + 12;
    }
    return 1;
}

int32_t WebpFrames(const uint8_t* data, size_t size) {
    int32_t frames = 0;
    for (size_t pos = 12; pos + 8 <= size;) {
        const uint32_t length = kLittleEndian.U32(data + pos + 4);
        if (Is(data + pos, "ANMF")) {
            ++frames;
        }
        if (length > size) {
            break;
        }
        pos += 8 + size_t{length} + (length & 1);
    }
    return frames;
}

// One ISO base media box: its type and its content.
struct Box {
    const uint8_t* type = nullptr;
    const uint8_t* body = nullptr;
    size_t length = 0;
};

// The box at pos within [data, data + size), or false at the end or on a damaged box.
bool NextBox(const uint8_t* data, size_t size, size_t& pos, Box& box) {
    if (pos + 8 > size) {
        return false;
    }
    uint64_t boxSize = kBigEndian.U32(data + pos);
    size_t header = 8;
    if (boxSize == 1) {
        if (pos + 16 > size) {
            return false;
        }
        boxSize =
            (uint64_t{kBigEndian.U32(data + pos + 8)} << 32) | kBigEndian.U32(data + pos + 12);
        header = 16;
    } else if (boxSize == 0) {
        boxSize = size - pos;
    }
    if (boxSize < header || boxSize > size - pos) {
        return false;
    }
    box.type = data + pos + 4;
    box.body = data + pos + header;
    box.length = static_cast<size_t>(boxSize) - header;
    pos += static_cast<size_t>(boxSize);
    return true;
}

// The first box of the type among the boxes of [data, data + size).
bool FindBox(const uint8_t* data, size_t size, const char* type, Box& found) {
    Box box;
    for (size_t pos = 0; NextBox(data, size, pos, box);) {
        if (Is(box.type, type)) {
            found = box;
            return true;
        }
    }
    return false;
}

// The sample count of the first image sequence track ('pict' handler) of the movie box.
int32_t SequenceFrames(const uint8_t* data, size_t size) {
    Box moov;
    if (!FindBox(data, size, "moov", moov)) {
        return 1;
    }
    Box trak;
    for (size_t pos = 0; NextBox(moov.body, moov.length, pos, trak);) {
        Box mdia;
        Box hdlr;
        Box minf;
        Box stbl;
        Box stsz;
        if (!Is(trak.type, "trak") || !FindBox(trak.body, trak.length, "mdia", mdia) ||
            !FindBox(mdia.body, mdia.length, "hdlr", hdlr) || hdlr.length < 12 ||
            !Is(hdlr.body + 8, "pict") || !FindBox(mdia.body, mdia.length, "minf", minf) ||
            !FindBox(minf.body, minf.length, "stbl", stbl) ||
            !FindBox(stbl.body, stbl.length, "stsz", stsz) || stsz.length < 12) {
            continue;
        }
        return static_cast<int32_t>(std::min<uint32_t>(kBigEndian.U32(stsz.body + 8), INT32_MAX));
    }
    return 1;
}

// The frames of an MNG: the count its header states, or where it states none (0, as
// ImageMagick writes it) the pictures it embeds (PNG and JNG headers), each of which a simple MNG
// shows as one frame.
int32_t MngFrames(const uint8_t* data, size_t size) {
    constexpr size_t kStateCount = 8 + 8 + 16;
    if (size >= kStateCount + 4 && Is(data + 12, "MHDR")) {
        const uint32_t stated = kBigEndian.U32(data + kStateCount);
        if (stated > 0) {
            return static_cast<int32_t>(std::min<uint32_t>(stated, INT32_MAX));
        }
    }
    int32_t pictures = 0;
    for (size_t pos = 8; pos + 12 <= size;) {
        const size_t length = kBigEndian.U32(data + pos);
        if (Is(data + pos + 4, "IHDR") || Is(data + pos + 4, "JHDR")) {
            ++pictures;
        } else if (Is(data + pos + 4, "MEND") || length > size - pos - 12) {
            break;
        }
        pos += 12 + length;
    }
    return pictures;
}

// The frames a JPEG XL animation shows, as libjxl composes them (layers of one frame counted
// once); libjxl reads the frame headers and skips the pixels.
int32_t JxlFrames(const uint8_t* data, size_t size) {
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (decoder == nullptr ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS) {
        return 1;
    }
    JxlDecoderCloseInput(decoder.get());
    int32_t frames = 0;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                info.have_animation == JXL_FALSE) {
                return 1;
            }
            break;
        }
        case JXL_DEC_FRAME:
            if (frames == INT32_MAX) {
                return frames;
            }
            ++frames;
            break;
        default:
            // The end, or a damaged file: the frames met so far.
            return frames;
        }
    }
}

} // namespace

int32_t TiffPageCount(const uint8_t* data, size_t size) {
    ByteOrder order;
    if (size < 8 || !ByteOrder::FromTiffHeader(data, order)) {
        return 1;
    }
    constexpr int32_t kMaxPages = 65535;
    int32_t pages = 0;
    uint64_t last = 0;
    for (uint64_t offset = order.U32(data + 4); offset > last && offset + 2 <= size;) {
        const uint64_t next = offset + 2 + uint64_t{order.U16(data + offset)} * 12;
        if (next + 4 > size || ++pages == kMaxPages) {
            break;
        }
        last = offset;
        offset = order.U32(data + next);
    }
    return std::max(pages, 1);
}

int32_t FrameCount(const uint8_t* data, size_t size) {
    int32_t frames = 1;
    if (IsGif(data, size)) {
        frames = GifFrames(data, size);
    } else if (size >= 8 && Is(data, "\x89PNG\r\n\x1a\n")) {
        frames = PngFrames(data, size);
    } else if (size >= 12 && Is(data, "RIFF") && Is(data + 8, "WEBP")) {
        frames = WebpFrames(data, size);
    } else if (size >= 12 && Is(data + 4, "ftyp")) {
        frames = SequenceFrames(data, size);
    } else if (size >= 8 && Is(data, "\x8aMNG\r\n\x1a\n")) {
        frames = MngFrames(data, size);
    } else if (size >= 2 && JxlSignatureCheck(data, size) >= JXL_SIG_CODESTREAM) {
        frames = JxlFrames(data, size);
    }
    return std::max(frames, 1);
}

bool FirstGifImage(const uint8_t* data, size_t size, GifRectangle& first) {
    return IsGif(data, size) && GifFrames(data, size, &first) == 1;
}

} // namespace orv::format
