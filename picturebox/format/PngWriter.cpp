// The PNG writer: libpng with the settings of FreeImage's writer, so that the files are the same:
// 8-bit RGB, the zlib level of the save flags (else zlib's default), the filtered strategy with
// the none, sub and Paeth filters, a pHYs chunk of 72 dpi, the ICC profile as "Embedded Profile"
// and the comment and XMP packet as uncompressed iTXt chunks. The rows go in as they are, the
// fourth byte stripped by libpng.

#include "picturebox/format/PictureWriters.h"

#include <csetjmp>
#include <png.h>
#include <utility>
#include <zlib.h>

namespace orv::format {

namespace {

struct Sink {
    WriteTarget* target = nullptr;
    bool failed = false;
};

// A failed write is remembered and the rest dropped, so that libpng finishes normally.
void WriteData(png_structp png, png_bytep data, size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (!sink->failed && !sink->target->Write(data, size)) {
        sink->failed = true;
    }
}

void Flush(png_structp) {}

void OnWarning(png_structp, png_const_charp) {}

// The text without the closing zero it may be stored with.
QByteArray Text(const QByteArray& value) {
    const qsizetype end = value.indexOf('\0');
    return end >= 0 ? value.left(end) : value;
}

// The rows of one compression, kept apart from the function that owns the libpng structures
// so that nothing with a destructor lives across setjmp.
bool Compress(png_structp png, png_infop info, const QImage& picture, int32_t flags,
              const WriterMetadata& metadata, const QByteArray& comment, const QByteArray& xmp) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int level = flags & 0x0F;
    if (level >= 1 && level <= 9) {
        png_set_compression_level(png, level);
    }
    png_set_compression_strategy(png, Z_FILTERED);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_pHYs(png, info, kDefaultDotsPerMeter, kDefaultDotsPerMeter, PNG_RESOLUTION_METER);
    if (!metadata.icc.isEmpty()) {
        png_set_iCCP(png, info, "Embedded Profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(metadata.icc.constData()),
                     static_cast<png_uint_32>(metadata.icc.size()));
    }
    png_text texts[2]{};
    int count = 0;
    for (const auto& [key, value] :
         {std::pair{"Comment", &comment}, std::pair{"XML:com.adobe.xmp", &xmp}}) {
        if (value->isEmpty()) {
            continue;
        }
        png_text& text = texts[count++];
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>(key);
        text.text = const_cast<png_charp>(value->constData());
        text.itxt_length = static_cast<size_t>(value->size());
        text.lang = const_cast<png_charp>("");
        text.lang_key = const_cast<png_charp>("");
    }
    if (count > 0) {
        png_set_text(png, info, texts, count);
    }
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.height(); ++y) {
        png_write_row(png, picture.constScanLine(y));
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool WritePng(const QImage& picture, int32_t flags, const WriterMetadata& metadata,
              WriteTarget& target) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, OnWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A colour profile libpng finds broken is left out with a warning instead of failing the
    // whole save.
    png_set_benign_errors(png, 1);
    Sink sink{&target};
    png_set_write_fn(png, &sink, WriteData, Flush);
    const QByteArray comment = Text(metadata.comment);
    const QByteArray xmp = Text(metadata.xmp);
    const bool ok = Compress(png, info, picture, flags, metadata, comment, xmp);
    png_destroy_write_struct(&png, &info);
    return ok && !sink.failed;
}

} // namespace orv::format
