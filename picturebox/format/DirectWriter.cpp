#include "picturebox/format/PictureWriters.h"

#include <FreeImage.h>

namespace orv::format {

DirectWriter DirectWriterFor(int32_t fif, int32_t flags) {
    switch (fif) {
    case FIF_JPEG:
        // A quality in percent; the named qualities, subsampling, progressive and optimised
        // coding and baseline files stay with FreeImage.
        return (flags & ~0x7F) == 0 ? DirectWriter::Jpeg : DirectWriter::None;
    case FIF_PNG:
        // FreeImage reads a zlib level from the low four bits and ignores the others, save
        // uncompressed and interlaced.
        return (flags & (PNG_Z_NO_COMPRESSION | PNG_INTERLACED)) == 0 ? DirectWriter::Png
                                                                      : DirectWriter::None;
    case FIF_TIFF:
        // LZW, FreeImage's default for colour pictures; the other compressions stay with it.
        return (flags & ~(TIFF_LZW | 0xFF)) == 0 ? DirectWriter::Tiff : DirectWriter::None;
    case FIF_WEBP:
        return (flags & WEBP_LOSSLESS) == 0 ? DirectWriter::Webp : DirectWriter::None;
    default:
        return DirectWriter::None;
    }
}

} // namespace orv::format
