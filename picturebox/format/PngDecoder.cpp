// PNG through libpng, straight into the picture's BGRX memory: libpng widens every colour type
// to 8-bit BGR(A) in place, so there is no intermediate bitmap. The pixels are those of the
// FreeImage path: 16-bit samples reduced to their high byte, grey and palettes widened,
// transparency (alpha, tRNS) composited over the background with the same rounding, and a
// 32-bit picture whose alpha is 0 everywhere shown as its colours, as FreeImage's conversion
// did. Files whose gamma would change the pixels (a gAMA far from the usual 1/2.2), and grey
// below 8 bits with a transparent shade, are left to FreeImage, whose gamma handling and
// 16-bit arithmetic those depend on.
//
// A file that ends early or breaks off in its picture data shows the rows read, the rest in the
// background colour, as other viewers show it; an error before the first row refuses the file.

#include "picturebox/format/ByteOrder.h"
#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/PictureMetadata.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>

namespace orv::format {
namespace {

// FreeImage's image types, as the FreeImage path reports them (FREE_IMAGE_TYPE).
constexpr int32_t kFitBitmap = 1;
constexpr int32_t kFitUint16 = 2;
constexpr int32_t kFitRgb16 = 9;
constexpr int32_t kFitRgba16 = 10;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) {
        png_error(png, "the file ends too early");
    }
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// libpng reports errors by calling this, which must not return: it jumps back to the decoding
// function with the text kept. No object with a destructor lives in the frames it jumps over.
struct ErrorState {
    char text[200];
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->text, sizeof state->text, "%s", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped, as FreeImage's loader drops them.
void OnWarning(png_structp, png_const_charp) {}

// The read structures, destroyed with the object.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorState errors{};

    Reader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~Reader() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// How the decoded BGRA rows become BGRX.
enum class Alpha {
    None,        // opaque: libpng writes the filler byte
    Composite,   // composited over the background
    Conditional, // composited, unless alpha is 0 everywhere (then the colours as they stand)
};

// What the FreeImage path made of a file of this colour type and depth: its image type and bits
// a pixel, whether it had transparency, and how its alpha is treated.
struct Layout {
    int32_t imageType = kFitBitmap;
    int32_t bitsPerPixel = 0;
    bool transparent = false;
    Alpha alpha = Alpha::None;
    // The grey shade that tRNS makes transparent (8-bit grey only), or -1.
    int32_t transparentGrey = -1;
};

// Sets libpng's transformations to 8-bit BGR(X/A) and says what FreeImage's path made of the
// same file; false for the files left to FreeImage.
bool Configure(png_structp png, png_infop info, Layout& layout) {
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    double gamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) != 0 && png_get_gAMA(png, info, &gamma) != 0 &&
        std::fabs(2.2 * gamma - 1.0) >= 0.04) {
        return false;
    }
    const bool wide = depth == 16;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (trns && depth < 8) {
            return false;
        }
        if (wide && trns) {
            layout = {kFitRgba16, 64, true, Alpha::Composite, -1};
            png_set_tRNS_to_alpha(png);
        } else {
            layout = {wide ? kFitUint16 : kFitBitmap, depth == 2 ? 8 : depth, false, Alpha::None,
                      -1};
            if (trns) {
                png_bytep alphas = nullptr;
                int count = 0;
                png_color_16p shade = nullptr;
                png_get_tRNS(png, info, &alphas, &count, &shade);
                layout.transparent = shade != nullptr;
                layout.transparentGrey = shade != nullptr ? shade->gray : -1;
            }
            png_set_expand_gray_1_2_4_to_8(png);
        }
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        layout = {wide ? kFitRgba16 : kFitBitmap, wide ? 64 : 32, true,
                  wide ? Alpha::Composite : Alpha::Conditional, -1};
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_RGB:
        if (trns) {
            layout = {wide ? kFitRgba16 : kFitBitmap, wide ? 64 : 32, true,
                      wide ? Alpha::Composite : Alpha::Conditional, -1};
            png_set_tRNS_to_alpha(png);
        } else {
            layout = {wide ? kFitRgb16 : kFitBitmap, wide ? 48 : 24, false, Alpha::None, -1};
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        layout = {wide ? kFitRgba16 : kFitBitmap, wide ? 64 : 32, true,
                  wide ? Alpha::Composite : Alpha::Conditional, -1};
        break;
    case PNG_COLOR_TYPE_PALETTE:
        // FreeImage kept the indices (2 bits, and below 8 with tRNS, widened to 8) and looked
        // them up in the palette, transparent entries composited.
        layout = {kFitBitmap, depth == 2 || (trns && depth < 8) ? 8 : depth, trns,
                  trns ? Alpha::Composite : Alpha::None, -1};
        png_set_palette_to_rgb(png);
        if (trns) {
            png_set_tRNS_to_alpha(png);
        }
        break;
    default:
        return false;
    }
    if (wide) {
        png_set_strip_16(png);
    }
    png_set_bgr(png);
    if (layout.alpha == Alpha::None) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<size_t>(png_get_image_width(png, info)) * 4;
}

// The text chunks FreeImage's loader kept: the XMP packet and the comment (the last of each).
void ReadText(png_structp png, png_infop info, CodecOutput& out) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& text = texts[i];
        const size_t length = std::max(text.text_length, text.itxt_length);
        std::string value(text.text != nullptr ? text.text : "", text.text != nullptr ? length : 0);
        while (!value.empty() && value.back() == '\0') {
            value.pop_back();
        }
        if (std::strcmp(text.key, "XML:com.adobe.xmp") == 0) {
            out.metadata.xmp = std::move(value);
        } else if (std::strcmp(text.key, "Comment") == 0) {
            out.metadata.comment = std::move(value);
        }
    }
}

// The ICC profile (iCCP) and the EXIF block (eXIf, given the signature of a JPEG's block so
// that a save can write it back), which the FreeImage path did not keep.
void ReadProfileAndExif(png_structp png, png_infop info, CodecOutput& out) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) != 0 &&
        profile != nullptr) {
        out.iccProfile.assign(profile, profile + profileSize);
        out.metadata.icc.assign(reinterpret_cast<const char*>(profile), profileSize);
    }
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr) {
        out.metadata.exif.assign("Exif\0\0", 6);
        out.metadata.exif.append(reinterpret_cast<const char*>(exif), exifSize);
        if (!SetExifOrientationToNormal(out.metadata.exif)) {
            out.metadata.exif.clear();
        }
    }
}

// The first rows as FreeImage's conversion leaves them: alpha composited over the
// background, the transparent grey shade replaced by it, the fourth byte 0xFF.
void FinishRows(PixelBuffer& pixels, int32_t rows, const Layout& layout, bool composite,
                uint32_t backColor) {
    const int32_t width = pixels.Width();
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = pixels.Row(y);
        if (composite) {
            CompositeRow(row, row, width, ChannelOrder::Bgra, backColor);
        } else if (layout.alpha != Alpha::None) {
            for (int32_t x = 0; x < width; ++x) {
                row[static_cast<size_t>(x) * 4 + 3] = 0xFF;
            }
        }
        if (layout.transparentGrey >= 0) {
            const uint8_t back[4] = {static_cast<uint8_t>(backColor >> 16),
                                     static_cast<uint8_t>(backColor >> 8),
                                     static_cast<uint8_t>(backColor), 0xFF};
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = row + static_cast<size_t>(x) * 4;
                if (pixel[0] == layout.transparentGrey) {
                    std::memcpy(pixel, back, 4);
                }
            }
        }
    }
}

// Whether any of the first rows has alpha above 0, and any below 255.
void ScanAlpha(const PixelBuffer& pixels, int32_t rows, bool& anyAbove0, bool& anyBelow255) {
    anyAbove0 = false;
    anyBelow255 = false;
    for (int32_t y = 0; y < rows && !(anyAbove0 && anyBelow255); ++y) {
        const uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.Width(); ++x) {
            const uint8_t alpha = row[static_cast<size_t>(x) * 4 + 3];
            anyAbove0 = anyAbove0 || alpha != 0;
            anyBelow255 = anyBelow255 || alpha != 255;
        }
    }
}

void Fill(PixelBuffer& pixels, int32_t first, uint32_t backColor) {
    const uint32_t value = 0xFF000000u | ((backColor & 0xFF) << 16) | (backColor & 0xFF00) |
                           ((backColor >> 16) & 0xFF);
    for (int32_t y = first; y < pixels.Height(); ++y) {
        std::fill_n(reinterpret_cast<uint32_t*>(pixels.Row(y)), pixels.Width(), value);
    }
}

// The decoding itself. Everything the jump back from an error may meet is reached through r,
// reader and out, which live in the caller's frame; rowsRead counts the rows complete.
bool Run(Reader& r, MemoryReader& reader, const CodecInput& in, CodecOutput& out, Layout& layout,
         int32_t& rowsRead) {
    if (setjmp(png_jmpbuf(r.png)) != 0) {
        return false;
    }
    png_set_read_fn(r.png, &reader, ReadFromMemory);
    png_set_benign_errors(r.png, 1);
    png_read_info(r.png, r.info);
    out.width = png_get_image_width(r.png, r.info);
    out.height = png_get_image_height(r.png, r.info);
    if (!Configure(r.png, r.info, layout)) {
        std::snprintf(r.errors.text, sizeof r.errors.text, "%s", "left to FreeImage");
        return false;
    }
    out.sourceBitsPerPixel = layout.bitsPerPixel;
    out.sourceImageType = layout.imageType;
    ReadText(r.png, r.info, out);
    ReadProfileAndExif(r.png, r.info, out);
    if (!WithinPixelLimit(out.width, out.height, in.maxPixels, out)) {
        return false;
    }
    if (in.onSize) {
        in.onSize(out.width, out.height);
    }
    out.pixels =
        PixelBuffer::Allocate(static_cast<int32_t>(out.width), static_cast<int32_t>(out.height));
    const int32_t height = out.pixels.Height();
    if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE) {
        // Each pass fills some pixels of every row: the picture is whole only after the last.
        Fill(out.pixels, 0, in.backColor);
        const int passes = png_set_interlace_handling(r.png);
        for (int pass = 0; pass < passes; ++pass) {
            for (int32_t y = 0; y < height; ++y) {
                png_read_row(r.png, out.pixels.Row(y), nullptr);
            }
            // From the first pass on, every row shows something of the picture.
            rowsRead = height;
        }
    } else {
        for (int32_t y = 0; y < height; ++y) {
            png_read_row(r.png, out.pixels.Row(y), nullptr);
            rowsRead = y + 1;
        }
    }
    png_read_end(r.png, r.info);
    ReadText(r.png, r.info, out);
    return true;
}

} // namespace

size_t PngReadableSize(const uint8_t* data, size_t size) {
    constexpr size_t kSignature = 8;
    size_t pos = kSignature;
    // Each chunk: its length, its name, the data and a CRC of four bytes.
    while (pos + 12 <= size) {
        const uint64_t end = pos + uint64_t{12} + kBigEndian.U32(data + pos);
        if (end > size) {
            // Picture data is read as it streams in; a cut-off file shows the rows it holds.
            return std::memcmp(data + pos + 4, "IDAT", 4) == 0 ? size : pos;
        }
        pos = static_cast<size_t>(end);
    }
    return size;
}

bool DecodePng(const CodecInput& in, CodecOutput& out) {
    Reader r;
    if (r.png == nullptr || r.info == nullptr) {
        throw std::bad_alloc();
    }
    MemoryReader reader{in.data, PngReadableSize(in.data, in.size), 0};
    Layout layout;
    int32_t rowsRead = 0;
    const bool whole = Run(r, reader, in, out, layout, rowsRead);
    if (!whole && (out.pixels.Empty() || rowsRead == 0)) {
        out.pixels = PixelBuffer();
        if (!out.tooLarge) {
            out.reason = r.errors.text;
        }
        return false;
    }
    // The alpha of a file that breaks off counts over the rows read.
    bool composite = layout.alpha == Alpha::Composite;
    out.transparent = layout.transparent;
    if (layout.alpha == Alpha::Conditional) {
        bool anyAbove0 = false;
        bool anyBelow255 = false;
        ScanAlpha(out.pixels, rowsRead, anyAbove0, anyBelow255);
        composite = anyAbove0;
        // FreeImage's transparency flag of a 32-bit picture: some alpha below 255.
        out.transparent = anyBelow255;
    }
    FinishRows(out.pixels, rowsRead, layout, composite, in.backColor);
    if (rowsRead < out.pixels.Height()) {
        Fill(out.pixels, rowsRead, in.backColor);
    }
    return true;
}

} // namespace orv::format
