// The PNG writer: libpng with the settings of FreeImage's writer (8-bit RGB, the zlib level of the
// save flags, else zlib's default, with the filtered strategy; a pHYs chunk of 72 dpi, the ICC
// profile as "Embedded Profile" and the comment and XMP packet as uncompressed iTXt chunks), so
// that the files read back as the same pixels. libpng writes the chunks before and after the
// picture data; the picture data itself is filtered and compressed here, in bands of rows on
// several threads: each band is deflated on its own, primed with the 32 KB of filtered data
// before it as zlib's window, and the bands are joined into the one zlib stream of the file.

#include "picturebox/format/OrderedParts.h"
#include "picturebox/format/PictureWriters.h"
#include "picturebox/imaging/RowCopy.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <utility>
#include <vector>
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

constexpr int kChannels = 3;
constexpr size_t kWindow = 32768;

// Every row is filtered by its difference from the row above ("up"; the first row from zeros),
// one fixed filter as fast encoders choose it: the per-row trial of several filters that
// FreeImage's writer asks of libpng costs more than the compression at the usual levels, and
// on photographs "up" compresses about as well. out receives the filter byte and the row.
void FilterRow(const uint8_t* row, const uint8_t* prior, size_t bytes, uint8_t* out) {
    out[0] = PNG_FILTER_VALUE_UP;
    for (size_t i = 0; i < bytes; ++i) {
        out[i + 1] = static_cast<uint8_t>(row[i] - prior[i]);
    }
}

// One band of rows of the picture data: its filtered rows deflated, and their Adler-32 sum.
struct Band {
    std::vector<uint8_t> compressed;
    uLong adler = 1;
    size_t filteredBytes = 0;
};

// Filters rows [top, bottom) (and, for zlib's window, the rows before them that make up its 32 KB)
// and deflates them into band as part of a raw deflate stream; last ends the stream.
bool CompressBand(const QImage& picture, int level, int top, int bottom, bool last, Band& band) {
    const auto width = static_cast<size_t>(picture.width());
    const size_t rowBytes = width * kChannels;
    const size_t lineBytes = rowBytes + 1;
    const int primed = std::min(top, static_cast<int>((kWindow + lineBytes - 1) / lineBytes));
    const int first = top - primed;
    std::vector<uint8_t> filtered(static_cast<size_t>(bottom - first) * lineBytes);
    std::vector<uint8_t> rows[2]{std::vector<uint8_t>(rowBytes, 0),
                                 std::vector<uint8_t>(rowBytes, 0)};
    if (first > 0) {
        imaging::CopyBgrxToRgb(picture.constScanLine(first - 1), rows[(first + 1) % 2].data(),
                               static_cast<int32_t>(width));
    }
    for (int y = first; y < bottom; ++y) {
        std::vector<uint8_t>& row = rows[y % 2];
        const std::vector<uint8_t>& prior = rows[(y + 1) % 2];
        imaging::CopyBgrxToRgb(picture.constScanLine(y), row.data(), static_cast<int32_t>(width));
        FilterRow(row.data(), prior.data(), rowBytes,
                  filtered.data() + static_cast<size_t>(y - first) * lineBytes);
    }
    const size_t dictionary = std::min(kWindow, static_cast<size_t>(primed) * lineBytes);
    const uint8_t* data = filtered.data() + static_cast<size_t>(primed) * lineBytes;
    const size_t size = static_cast<size_t>(bottom - top) * lineBytes;
    band.filteredBytes = size;
    band.adler = adler32(1, data, static_cast<uInt>(size));

    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        return false;
    }
    bool ok = dictionary == 0 || deflateSetDictionary(&stream, data - dictionary,
                                                      static_cast<uInt>(dictionary)) == Z_OK;
    // A band's data never runs above deflate's bound; a flush adds a few bytes at most.
    band.compressed.resize(deflateBound(&stream, static_cast<uLong>(size)) + 16);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = band.compressed.data();
    stream.avail_out = static_cast<uInt>(band.compressed.size());
    const int end = last ? Z_STREAM_END : Z_OK;
    ok = ok && deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH) == end && stream.avail_in == 0 &&
         stream.avail_out > 0;
    band.compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return ok;
}

void WriteChunk(png_structp png, const char* name, const std::vector<uint8_t>& data) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data.data(), data.size());
}

// The picture data as IDAT chunks, one a band, compressed on threads threads, and the closing
// IEND chunk.
bool WritePictureData(png_structp png, const QImage& picture, int level, int threads) {
    const auto lineBytes = static_cast<size_t>(picture.width()) * kChannels + 1;
    const int height = picture.height();
    // About a megabyte of filtered data a band.
    const int bandRows = std::max(1, static_cast<int>((size_t{1} << 20) / lineBytes));
    const auto bandCount = static_cast<uint32_t>((height + bandRows - 1) / bandRows);
    std::vector<Band> bands(bandCount);
    uLong adler = 1;
    const auto compress = [&](uint32_t b) {
        const int top = static_cast<int>(b) * bandRows;
        return CompressBand(picture, level, top, std::min(height, top + bandRows),
                            b + 1 == bandCount, bands[b]);
    };
    const auto write = [&](uint32_t b) {
        Band& band = bands[b];
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
        if (b == 0) {
            // The zlib header of deflate's window and level, as zlib writes it.
            const int levelFlags = level == Z_DEFAULT_COMPRESSION || level == 6 ? 2
                                   : level < 2                                  ? 0
                                   : level < 6                                  ? 1
                                                                                : 3;
            unsigned header = (0x78u << 8) | (static_cast<unsigned>(levelFlags) << 6);
            header += 31 - header % 31;
            band.compressed.insert(band.compressed.begin(), {static_cast<uint8_t>(header >> 8),
                                                             static_cast<uint8_t>(header & 0xFF)});
        }
        if (b + 1 == bandCount) {
            for (const int shift : {24, 16, 8, 0}) {
                band.compressed.push_back(static_cast<uint8_t>(adler >> shift));
            }
        }
        WriteChunk(png, "IDAT", band.compressed);
        std::vector<uint8_t>().swap(band.compressed);
        return true;
    };
    if (!MakeAndWriteInOrder(bandCount, threads, 2 * static_cast<uint32_t>(std::max(1, threads)),
                             compress, write)) {
        return false;
    }
    WriteChunk(png, "IEND", {});
    return true;
}

// One compression, kept apart from the function that owns the libpng structures so that
// nothing with a destructor lives across setjmp.
bool Compress(png_structp png, png_infop info, const QImage& picture, int32_t flags, int threads,
              const WriterMetadata& metadata, const QByteArray& comment, const QByteArray& xmp) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int level = flags & 0x0F;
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
    return WritePictureData(png, picture, level >= 1 && level <= 9 ? level : Z_DEFAULT_COMPRESSION,
                            threads);
}

} // namespace

bool WritePng(const QImage& picture, int32_t flags, const WriterMetadata& metadata, int threads,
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
    const bool ok = Compress(png, info, picture, flags, threads, metadata, comment, xmp);
    png_destroy_write_struct(&png, &info);
    return ok && !sink.failed;
}

} // namespace orv::format
