#pragma once
// The decoders of the formats that maintained codec libraries read (JPEG, PNG, WebP, HEIF and
// AVIF, JPEG XL), and Qt's image readers as the last resort: each takes the whole file in memory
// and writes the picture straight into the control's top-down BGRX layout, with transparent pixels
// composited over the background colour.

#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::format {

struct CodecInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Pictures of more pixels are refused before their pixels are decoded; 0 or less: no limit.
    int64_t maxPixels = 0;
    // RGB value 0x00BBGGRR that transparent pixels are composited over.
    uint32_t backColor = 0x00FFFFFF;
    // Applies the rotation and mirroring that the format's own container records (for JPEG:
    // the picture will be turned by its EXIF orientation after decoding).
    bool applyOrientation = true;
    // FreeImage's JPEG load flags (JPEG_ACCURATE, JPEG_GREYSCALE, ...), for the JPEG decoder.
    int32_t jpegFlags = 0;
    // The box, upright, that the picture will be shown fitted into; a decoder that can decode
    // smaller (JPEG) may do so down to the size that still fills it. 0: full size.
    int32_t neededWidth = 0;
    int32_t neededHeight = 0;
    // Refuses the file after its header when it would be decoded at full size (JPEG).
    bool reducedOnly = false;
    // Called with the full size once it is read and within the limit, before the pixels are
    // allocated, by the decoders that read the header first (JPEG); may be empty.
    std::function<void(uint64_t width, uint64_t height)> onSize;
};

struct CodecOutput {
    PixelBuffer pixels;
    int32_t sourceBitsPerPixel = 0;
    // FreeImage's image type (FREE_IMAGE_TYPE) of the same picture: 1 (FIT_BITMAP) unless a
    // decoder says otherwise.
    int32_t sourceImageType = 1;
    // Whether the picture had transparent pixels, for the decoders that tell (PNG).
    bool transparent = false;
    // The ICC colour profile the file embeds, for the conversion to sRGB; empty when none.
    std::vector<uint8_t> iccProfile;
    // Why the decoder refused the file, in the words of its library.
    std::string reason;
    // The metadata blocks a save writes back, for the decoders that read them (JPEG).
    MetadataBlocks metadata;
    // 1, or 2, 4 or 8 for a picture decoded at that fraction of its full size.
    int32_t scaleDenominator = 1;
    // Set when the picture has more pixels than maxPixels allows.
    bool tooLarge = false;
    // The full size as the file states it: set with tooLarge, and by the decoders that can
    // decode smaller than full size.
    uint64_t width = 0;
    uint64_t height = 0;
};

// Each returns true with the pixels in out, or false with out.reason (or out.tooLarge) set.
// Memory that cannot be had throws std::bad_alloc.
bool DecodeWebp(const CodecInput& in, CodecOutput& out);
// PNG through libpng, with the pixels and metadata of the FreeImage path (see PngDecoder.cpp
// for the files it leaves to FreeImage).
bool DecodePng(const CodecInput& in, CodecOutput& out);
// JPEG through libjpeg-turbo, with the pixels and metadata of FreeImage's JPEG loader for the
// load flags JPEG_FAST, JPEG_ACCURATE and JPEG_GREYSCALE (JpegTakesFlags).
bool DecodeJpeg(const CodecInput& in, CodecOutput& out);
// False for the JPEG load flags that only FreeImage's loader knows (JPEG_CMYK keeps CMYK as
// CMYK; the upper 16 bits ask for a size), which leave the file to it.
bool JpegTakesFlags(int32_t jpegFlags);
// TIFF through libtiff, its first page, with the pixels of the FreeImage path (see TiffDecoder.cpp
// for the layouts it leaves to FreeImage).
bool DecodeTiff(const CodecInput& in, CodecOutput& out);
bool DecodeHeif(const CodecInput& in, CodecOutput& out);
bool DecodeJxl(const CodecInput& in, CodecOutput& out);
bool DecodeWithQt(const CodecInput& in, CodecOutput& out);
// Plain PBM (P1) of the program's own; refuses every other Netpbm variant.
bool DecodePlainPbm(const CodecInput& in, CodecOutput& out);
// PAM (P7) of the program's own.
bool DecodePam(const CodecInput& in, CodecOutput& out);
// QOI of the program's own.
bool DecodeQoi(const CodecInput& in, CodecOutput& out);
// DDS compressed with DXT1, DXT3 or DXT5, to its full size; refuses other DDS variants.
bool DecodeDds(const CodecInput& in, CodecOutput& out);
// SGI of 8 and 16 bits a sample, verbatim or run-length encoded; refuses colour-mapped files.
bool DecodeSgi(const CodecInput& in, CodecOutput& out);
// The rows of a cut-off or damaged PNG before the damage, the rest transparent; refuses a file of
// which not one row can be read. libpng's progressive reader, fed the bytes there are, gives rows
// out of a cut data chunk, where the sequential reader of DecodePng stops at the chunk.
bool DecodePngPart(const CodecInput& in, CodecOutput& out);

// How much of a PNG file its decoders read: up to the first chunk other than picture data whose
// length runs past the end of the file, for which a damaged length field would have libpng
// allocate up to 2 GB the file does not hold; otherwise the whole file.
size_t PngReadableSize(const uint8_t* data, size_t size);

// Loads Qt's image format plug-ins now, while the file system is still open to the process;
// the decoder process calls it before it confines itself.
void PrepareQtReaders();

// True when width x height is within maxPixels (0 or less: no limit); otherwise records the
// size in out for the caller's message.
bool WithinPixelLimit(uint64_t width, uint64_t height, int64_t maxPixels, CodecOutput& out);

// Order of the colour bytes in a 4-byte source pixel.
enum class ChannelOrder { Bgra, Rgba };

// Writes one row of width 4-byte pixels (straight, not premultiplied alpha) as BGRX, with the
// alpha composited over backColor (0x00BBGGRR); in and out may be the same row.
void CompositeRow(const uint8_t* in, uint8_t* out, int32_t width, ChannelOrder order,
                  uint32_t backColor);

} // namespace orv::format
