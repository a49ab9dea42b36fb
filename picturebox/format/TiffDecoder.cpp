// TIFF through libtiff. The first page is read into a FreeImage bitmap of the layout FreeImage's
// TIFF loader made of the same file, so that the conversion to the control's pixels (palettes,
// 16-bit reduction, the display of floating-point values, compositing) is the one the FreeImage
// path runs, byte for byte. What this decoder does better: grey with alpha composited pixel by
// pixel, 2-bit grey and palettes, CMYK through its ICC profile, and libtiff's messages and memory
// kept in bounds. Layouts it does not know (old-style JPEG, YCbCr other than JPEG's, CIELAB and
// LogLuv, planes stored apart, odd bit depths, more than four samples) are refused, and FreeImage
// tries them as before.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/ColourProfile.h"
#include "picturebox/format/DibPtr.h"
#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/TiffFloat.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/imaging/RowCopy.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <tiffio.h>
#include <vector>

namespace orv::format {
namespace {

// The file in memory, as libtiff's client procedures see it. Mapping it lets libtiff read the
// strips in place instead of copying them.
struct MemoryFile {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size <= 0 || file->offset >= file->size) {
        return 0;
    }
    const uint64_t count =
        std::min<uint64_t>(static_cast<uint64_t>(size), file->size - file->offset);
    std::memcpy(buffer, file->data + file->offset, count);
    file->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->offset : whence == SEEK_END ? file->size : 0;
    file->offset = base + offset;
    return file->offset;
}

int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}

int MapProc(thandle_t handle, void** base, toff_t* size) {
    const auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<uint8_t*>(file->data);
    *size = file->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages go to the decoder's last message (a damaged file may raise thousands, so
// each is cut short and none reaches the terminal); the latest error is the reason of a refusal.
std::string MessageText(const char* format, va_list args) {
    char text[256] = {};
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    std::string& error = *static_cast<std::string*>(user);
    error = MessageText(format, args);
    modFreeImage::SetLastMessage(error);
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char* format, va_list args) {
    modFreeImage::SetLastMessage(MessageText(format, args));
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
// How a TIFF scan line becomes a row of the bitmap.
enum class RowKind {
    Copy,        // the bytes as they stand
    SwapRedBlue, // 8-bit RGB(A): FreeImage keeps blue first
    Expand2,     // 2-bit indices or grey levels, one byte each
    GreyAlpha8,  // grey and alpha to 32-bit RGBA
    GreyAlpha16, // grey and alpha to 16-bit RGBA
    Cmyk,        // 8-bit CMYK to 24-bit RGB, 16-bit CMYK to 48-bit RGB
};

struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    FREE_IMAGE_TYPE type = FIT_BITMAP;
    unsigned bitmapBits = 0;
    RowKind kind = RowKind::Copy;
    bool halfFloats = false;
    bool associatedAlpha = false;
};

uint16_t Field16(TIFF* tiff, uint32_t tag, uint16_t fallback) {
    uint16_t value = fallback;
    return TIFFGetField(tiff, tag, &value) == 1 ? value : fallback;
}

// The bitmap layout FreeImage's loader gives the picture; false with reason set for a layout
// left to FreeImage.
bool ChooseLayout(TIFF* tiff, Layout& l, std::string& reason) {
    const uint16_t compression = Field16(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    l.photometric = Field16(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    l.bits = Field16(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    l.samples = Field16(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t format = Field16(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 1 && extraCount > 0 &&
        extraTypes != nullptr) {
        l.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (compression == COMPRESSION_OJPEG) {
        reason = "old-style JPEG compression";
        return false;
    }
    if (planar != PLANARCONFIG_CONTIG && l.samples > 1) {
        reason = "colour planes stored apart";
        return false;
    }
    // JPEG-compressed YCbCr comes out of libjpeg as RGB.
    if (l.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && l.bits == 8 &&
        l.samples == 3) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    const bool uint = format == SAMPLEFORMAT_UINT;
    const bool signedInt = format == SAMPLEFORMAT_INT;
    const bool floats = format == SAMPLEFORMAT_IEEEFP;
    const uint16_t bits = l.bits;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE: {
        const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
        const bool white = l.photometric == PHOTOMETRIC_MINISWHITE;
        if (l.samples == 1 && uint && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
            l.bitmapBits = bits == 2 ? 8 : bits;
            l.kind = bits == 2 ? RowKind::Expand2 : RowKind::Copy;
            return true;
        }
        if (palette || (white && bits > 8)) {
            break;
        }
        if (l.samples == 1) {
            l.bitmapBits = bits;
            l.halfFloats = floats && bits == 16;
            if (uint && bits == 16) {
                l.type = FIT_UINT16;
            } else if (uint && bits == 32) {
                l.type = FIT_UINT32;
            } else if (signedInt && bits == 16) {
                l.type = FIT_INT16;
            } else if (signedInt && bits == 32) {
                l.type = FIT_INT32;
            } else if (floats && bits == 16) {
                l.type = FIT_UINT16;
            } else if (floats && bits == 32) {
                l.type = FIT_FLOAT;
            } else if (floats && bits == 64) {
                l.type = FIT_DOUBLE;
            } else {
                break;
            }
            return true;
        }
        if (l.samples == 2 && !white && uint && (bits == 8 || bits == 16)) {
            l.type = bits == 8 ? FIT_BITMAP : FIT_RGBA16;
            l.bitmapBits = bits * 4;
            l.kind = bits == 8 ? RowKind::GreyAlpha8 : RowKind::GreyAlpha16;
            return true;
        }
        if (l.samples == 2 && !white && floats && bits == 16) {
            l.type = FIT_UINT32;
            l.bitmapBits = 32;
            l.halfFloats = true;
            return true;
        }
        break;
    }
    case PHOTOMETRIC_RGB:
        if (l.samples != 3 && l.samples != 4) {
            break;
        }
        l.bitmapBits = bits * l.samples;
        if (uint && bits == 8) {
            l.kind = RowKind::SwapRedBlue;
        } else if (uint && bits == 16) {
            l.type = l.samples == 3 ? FIT_RGB16 : FIT_RGBA16;
        } else if (floats && bits == 16) {
            l.type = l.samples == 3 ? FIT_RGB16 : FIT_RGBA16;
            l.halfFloats = true;
        } else if (floats && bits == 32) {
            l.type = l.samples == 3 ? FIT_RGBF : FIT_RGBAF;
        } else {
            break;
        }
        return true;
    case PHOTOMETRIC_SEPARATED:
        if (Field16(tiff, TIFFTAG_INKSET, INKSET_CMYK) == INKSET_CMYK && l.samples == 4 && uint &&
            (bits == 8 || bits == 16)) {
            l.type = bits == 8 ? FIT_BITMAP : FIT_RGB16;
            l.bitmapBits = bits * 3;
            l.kind = RowKind::Cmyk;
            return true;
        }
        break;
    default:
        break;
    }
    reason = "unsupported layout (photometric " + std::to_string(l.photometric) + ", " +
             std::to_string(l.samples) + " samples of " + std::to_string(bits) + " bits)";
    return false;
}

// The palette FreeImage's loader gives 1- to 8-bit pictures (its rounding included): grey
// levels evenly spaced, or the colour map reduced to 8 bits when any entry needs more.
bool FillPalette(TIFF* tiff, const Layout& l, FIBITMAP* dib) {
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    const int colours = 1 << l.bits;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || red == nullptr) {
            return false;
        }
        const bool wide =
            std::any_of(red, red + colours, [](uint16_t v) { return v >= 256; }) ||
            std::any_of(green, green + colours, [](uint16_t v) { return v >= 256; }) ||
            std::any_of(blue, blue + colours, [](uint16_t v) { return v >= 256; });
        const auto reduce = [wide](uint16_t v) {
            return static_cast<BYTE>(wide ? v * 255L / 65535L : v);
        };
        for (int i = 0; i < colours; ++i) {
            palette[i].rgbRed = reduce(red[i]);
            palette[i].rgbGreen = reduce(green[i]);
            palette[i].rgbBlue = reduce(blue[i]);
        }
        return true;
    }
    const int step = 255 / (colours - 1);
    for (int i = 0; i < colours; ++i) {
        const int level = l.photometric == PHOTOMETRIC_MINISWHITE ? 255 - i * step : i * step;
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(level);
    }
    return true;
}

// Writes one scan line of the file into bitmap row out.
void ConvertRow(const Layout& l, const uint8_t* in, BYTE* out, size_t lineBytes,
                const CmykToRgb* cmyk, std::vector<uint8_t>& scratch) {
    const uint32_t width = l.width;
    switch (l.kind) {
    case RowKind::Copy:
        std::memcpy(out, in, lineBytes);
        break;
    case RowKind::SwapRedBlue: {
        const unsigned step = l.samples;
        for (uint32_t x = 0; x < width; ++x, in += step, out += step) {
            out[FI_RGBA_RED] = in[0];
            out[FI_RGBA_GREEN] = in[1];
            out[FI_RGBA_BLUE] = in[2];
            if (step == 4) {
                out[FI_RGBA_ALPHA] = in[3];
            }
        }
        break;
    }
    case RowKind::Expand2:
        for (uint32_t x = 0; x < width; ++x) {
            out[x] = static_cast<BYTE>((in[x / 4] >> (6 - 2 * (x % 4))) & 3);
        }
        break;
    case RowKind::GreyAlpha8:
        for (uint32_t x = 0; x < width; ++x, in += 2, out += 4) {
            out[FI_RGBA_RED] = out[FI_RGBA_GREEN] = out[FI_RGBA_BLUE] = in[0];
            out[FI_RGBA_ALPHA] = in[1];
        }
        break;
    case RowKind::GreyAlpha16: {
        auto* pixel = reinterpret_cast<FIRGBA16*>(out);
        for (uint32_t x = 0; x < width; ++x, in += 4, ++pixel) {
            uint16_t grey = 0;
            uint16_t alpha = 0;
            std::memcpy(&grey, in, 2);
            std::memcpy(&alpha, in + 2, 2);
            pixel->red = pixel->green = pixel->blue = grey;
            pixel->alpha = alpha;
        }
        break;
    }
    case RowKind::Cmyk:
        if (l.bits == 8) {
            cmyk->ToBgr(in, out, static_cast<int32_t>(width));
            break;
        }
        // The line's samples need not be aligned for 16-bit access.
        scratch.resize(size_t{width} * 8);
        std::memcpy(scratch.data(), in, scratch.size());
        cmyk->ToRgb16(reinterpret_cast<const uint16_t*>(scratch.data()),
                      reinterpret_cast<uint16_t*>(out), static_cast<int32_t>(width));
        break;
    }
}

// No buffer of the reading comes near this for a picture within the decoder's limits; a
// directory that asks for more is refused before anything is allocated.
constexpr uint64_t kMaxBuffer = uint64_t{1} << 30;

using RowSink = std::function<void(uint32_t y, const uint8_t* line)>;

// The scan lines of an uncompressed strip of 8-bit samples where they lie in the file, which
// libtiff would only copy as they are; nullptr when the strip is compressed, of other samples or
// bit order, or does not hold its rows within the file.
const uint8_t* StripInFile(TIFF* tiff, const Layout& l, const MemoryFile& file, uint32_t strip,
                           uint64_t bytes) {
    if (l.bits != 8 || Field16(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != COMPRESSION_NONE ||
        Field16(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) != FILLORDER_MSB2LSB) {
        return nullptr;
    }
    const uint64_t offset = TIFFGetStrileOffset(tiff, strip);
    const uint64_t count = TIFFGetStrileByteCount(tiff, strip);
    if (count < bytes || offset > file.size || file.size - offset < bytes) {
        return nullptr;
    }
    return file.data + offset;
}

// Hands each scan line of the first page to sink, top row first, from strips or tiles. A strip
// or tile that does not decode leaves its rows black, as FreeImage's loader did (fax files often
// have one); false when none decodes.
bool ReadRows(TIFF* tiff, const Layout& l, const MemoryFile& file, const RowSink& sink,
              std::string& reason) {
    const tmsize_t scanLine = TIFFScanlineSize(tiff);
    if (scanLine <= 0) {
        reason = "damaged directory";
        return false;
    }
    const auto line = static_cast<size_t>(scanLine);
    size_t failed = 0;
    size_t pieces = 0;
    if (TIFFIsTiled(tiff) != 0) {
        uint32_t tileWidth = 0;
        uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileSize = TIFFTileSize(tiff);
        const tmsize_t tileRow = TIFFTileRowSize(tiff);
        if (tileWidth == 0 || tileHeight == 0 || tileSize <= 0 || tileRow <= 0 ||
            static_cast<uint64_t>(tileSize) > kMaxBuffer ||
            uint64_t{line} * std::min(tileHeight, l.height) > kMaxBuffer) {
            reason = "damaged tile layout";
            return false;
        }
        const uint32_t bandRows = std::min(tileHeight, l.height);
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
        std::vector<uint8_t> band(line * bandRows);
        for (uint64_t y = 0; y < l.height; y += tileHeight) {
            const auto rows = static_cast<uint32_t>(std::min<uint64_t>(tileHeight, l.height - y));
            size_t offset = 0;
            for (uint64_t x = 0; x < l.width && offset < line;
                 x += tileWidth, offset += static_cast<size_t>(tileRow)) {
                ++pieces;
                std::fill(tile.begin(), tile.end(), 0);
                if (TIFFReadTile(tiff, tile.data(), static_cast<uint32_t>(x),
                                 static_cast<uint32_t>(y), 0, 0) < 0) {
                    ++failed;
                }
                const size_t count = std::min(static_cast<size_t>(tileRow), line - offset);
                for (uint32_t k = 0; k < rows; ++k) {
                    std::memcpy(band.data() + k * line + offset,
                                tile.data() + k * static_cast<size_t>(tileRow), count);
                }
            }
            for (uint32_t k = 0; k < rows; ++k) {
                sink(static_cast<uint32_t>(y) + k, band.data() + k * line);
            }
        }
    } else {
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = rowsPerStrip == 0 ? l.height : std::min(rowsPerStrip, l.height);
        if (uint64_t{line} * rowsPerStrip > kMaxBuffer) {
            reason = "damaged strip layout";
            return false;
        }
        std::vector<uint8_t> strip;
        for (uint64_t y = 0; y < l.height; y += rowsPerStrip) {
            const auto rows = static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, l.height - y));
            ++pieces;
            const uint32_t number = TIFFComputeStrip(tiff, static_cast<uint32_t>(y), 0);
            const uint8_t* lines = StripInFile(tiff, l, file, number, uint64_t{line} * rows);
            if (lines == nullptr) {
                if (strip.empty()) {
                    strip.resize(line * rowsPerStrip);
                }
                std::fill(strip.begin(), strip.end(), 0);
                if (TIFFReadEncodedStrip(tiff, number, strip.data(),
                                         static_cast<tmsize_t>(line * rows)) < 0) {
                    ++failed;
                }
                lines = strip.data();
            }
            for (uint32_t k = 0; k < rows; ++k) {
                sink(static_cast<uint32_t>(y) + k, lines + k * line);
            }
        }
    }
    if (failed == pieces) {
        if (reason.empty()) {
            reason = "no part of the picture decodes";
        }
        return false;
    }
    if (failed > 0) {
        modFreeImage::SetLastMessage("The picture is incomplete: parts of it do not decode");
    }
    return true;
}

// 8-bit RGB, the layout of most TIFF files, goes from the file's lines straight into the
// control's pixels; the pixels are those of the bitmap path below.
bool ReadRgbAsBgrx(TIFF* tiff, const Layout& l, const MemoryFile& file, CodecOutput& out,
                   const std::string& error) {
    out.pixels =
        PixelBuffer::Allocate(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height));
    const auto width = static_cast<int32_t>(l.width);
    const RowSink sink = [&](uint32_t y, const uint8_t* line) {
        imaging::CopyRgbToBgrx(line, out.pixels.Row(static_cast<int32_t>(y)), width);
    };
    if (!ReadRows(tiff, l, file, sink, out.reason)) {
        if (!error.empty()) {
            out.reason = error;
        }
        return false;
    }
    out.sourceBitsPerPixel = 24;
    out.sourceImageType = FIT_BITMAP;
    out.transparent = false;
    out.metadata.transparent = false;
    return true;
}

bool Run(TIFF* tiff, const MemoryFile& file, const CodecInput& in, CodecOutput& out,
         std::string& error) {
    Layout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    if (l.width == 0 || l.height == 0) {
        out.reason = "the picture has no pixels";
        return false;
    }
    if (l.width > INT32_MAX || l.height > INT32_MAX) {
        out.reason = "the picture is too wide or too tall";
        return false;
    }
    out.width = l.width;
    out.height = l.height;
    if (!WithinPixelLimit(l.width, l.height, in.maxPixels, out)) {
        return false;
    }
    if (!ChooseLayout(tiff, l, out.reason)) {
        return false;
    }
    if (in.onSize) {
        in.onSize(l.width, l.height);
    }
    uint32_t iccSize = 0;
    const uint8_t* icc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) != 1 || icc == nullptr) {
        iccSize = 0;
    }
    std::unique_ptr<CmykToRgb> cmyk;
    if (l.kind == RowKind::Cmyk) {
        cmyk = std::make_unique<CmykToRgb>(icc, iccSize, false, l.bits == 16);
    } else if (iccSize > 0) {
        out.iccProfile.assign(icc, icc + iccSize);
        out.metadata.icc.assign(reinterpret_cast<const char*>(icc), iccSize);
    }
    uint32_t xmpSize = 0;
    const char* xmp = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &xmpSize, &xmp) == 1 && xmp != nullptr) {
        out.metadata.xmp.assign(xmp, xmpSize);
        while (!out.metadata.xmp.empty() && out.metadata.xmp.back() == '\0') {
            out.metadata.xmp.pop_back();
        }
    }

    if (l.kind == RowKind::SwapRedBlue && l.samples == 3) {
        return ReadRgbAsBgrx(tiff, l, file, out, error);
    }
    const auto width = static_cast<int>(l.width);
    const auto height = static_cast<int>(l.height);
    DibPtr dib(l.type == FIT_BITMAP
                   ? FreeImage_Allocate(width, height, static_cast<int>(l.bitmapBits),
                                        FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)
                   : FreeImage_AllocateT(l.type, width, height, static_cast<int>(l.bitmapBits)));
    if (dib == nullptr) {
        throw std::bad_alloc();
    }
    if (l.bitmapBits <= 8 && !FillPalette(tiff, l, dib.get())) {
        out.reason = "the colour map is missing";
        return false;
    }
    const size_t lineBytes =
        std::min<size_t>(FreeImage_GetLine(dib.get()),
                         static_cast<size_t>(std::max<tmsize_t>(TIFFScanlineSize(tiff), 0)));
    std::vector<uint8_t> scratch;
    const RowSink sink = [&](uint32_t y, const uint8_t* line) {
        BYTE* row = FreeImage_GetScanLine(dib.get(), height - 1 - static_cast<int>(y));
        ConvertRow(l, line, row, lineBytes, cmyk.get(), scratch);
    };
    if (!ReadRows(tiff, l, file, sink, out.reason)) {
        if (!error.empty()) {
            out.reason = error;
        }
        return false;
    }
    if (l.associatedAlpha) {
        Unpremultiply(dib.get());
    }
    if (DibPtr display{DisplayFloatPicture(dib.get(), l.halfFloats)}) {
        dib = std::move(display);
    }
    out.pixels = ConvertToBgrx32(dib.get(), in.backColor);
    if (out.pixels.Empty()) {
        out.reason = "its pixel type cannot be shown";
        return false;
    }
    out.sourceBitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib.get()));
    out.sourceImageType = static_cast<int32_t>(FreeImage_GetImageType(dib.get()));
    out.transparent = FreeImage_IsTransparent(dib.get()) != 0;
    out.metadata.transparent = out.transparent;
    return true;
}

} // namespace

bool DecodeTiff(const CodecInput& in, CodecOutput& out) {
    MemoryFile file{in.data, in.size};
    std::string error;
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (options == nullptr) {
        throw std::bad_alloc();
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxBuffer));
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("picture", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options.get()));
    if (tiff == nullptr) {
        out.reason = error.empty() ? "not a TIFF file" : error;
        return false;
    }
    if (!Run(tiff.get(), file, in, out, error)) {
        out.pixels = PixelBuffer();
        return false;
    }
    return true;
}

} // namespace orv::format
