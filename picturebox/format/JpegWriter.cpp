// The JPEG writer: libjpeg-turbo reads the picture's rows as they are (JCS_EXT_BGRX), with the
// settings of FreeImage's writer: libjpeg's defaults (4:2:0, islow DCT, standard tables), the
// quality, a JFIF header of 72 dpi, then the comment, ICC profile, XMP and EXIF markers.
//
// A picture of several stripes of rows is compressed a stripe on each thread: every stripe is a
// restart interval of its own, which starts from no earlier state, so each is encoded as a JPEG of
// its own and the files' entropy-coded data are joined with restart markers under the first
// stripe's header. The coefficients, and so the decoded pixels, are those of one compression.

#include "picturebox/format/OrderedParts.h"
#include "picturebox/format/PictureWriters.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace orv::format {

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr int kDefaultQuality = 75;
constexpr unsigned kMaxMarkerData = 65533;
constexpr unsigned kIccChunkData = kMaxMarkerData - 14;

// The rows of a restart interval: up to 16 rows of MCUs, no more MCUs than the restart
// interval's 16 bits count.
constexpr int kMcuSide = 16;
constexpr int kMaxStripeMcuRows = 16;
constexpr unsigned kMaxRestartInterval = 65535;
// The marker codes libjpeg's header leaves to its own writer.
constexpr int kStartOfFrame = 0xC0;
constexpr int kStartOfScan = 0xDA;

// Where the compressed bytes go: the target, or memory when target is null.
struct Destination {
    jpeg_destination_mgr pub{};
    WriteTarget* target = nullptr;
    std::vector<JOCTET> memory;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferSize);
    bool failed = false;

    bool Put(const JOCTET* data, size_t size) {
        if (target == nullptr) {
            memory.insert(memory.end(), data, data + size);
            return true;
        }
        return target->Write(data, size);
    }
};

struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// libjpeg's error_exit must not return: it jumps back to the writer.
void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

void StartDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

// A failed write is remembered and the rest is dropped, so that libjpeg finishes normally.
boolean EmptyDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<Destination*>(info->dest);
    if (!d->failed && !d->Put(d->buffer.data(), d->buffer.size())) {
        d->failed = true;
    }
    StartDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const size_t used = d->buffer.size() - d->pub.free_in_buffer;
    if (!d->failed && used > 0 && !d->Put(d->buffer.data(), used)) {
        d->failed = true;
    }
}

// The ICC profile in APP2 segments of at most 64 KB, numbered from 1.
void WriteIcc(jpeg_compress_struct& info, const QByteArray& icc) {
    const unsigned total = static_cast<unsigned>(icc.size());
    const unsigned count = (total + kIccChunkData - 1) / kIccChunkData;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned offset = i * kIccChunkData;
        const unsigned size = std::min(kIccChunkData, total - offset);
        jpeg_write_m_header(&info, JPEG_APP0 + 2, size + 14);
        for (const char c : QByteArray("ICC_PROFILE", 12)) {
            jpeg_write_m_byte(&info, c);
        }
        jpeg_write_m_byte(&info, static_cast<int>(i + 1));
        jpeg_write_m_byte(&info, static_cast<int>(count));
        for (unsigned k = 0; k < size; ++k) {
            jpeg_write_m_byte(&info, static_cast<uint8_t>(icc[offset + k]));
        }
    }
}

void WriteMarkers(jpeg_compress_struct& info, const WriterMetadata& metadata) {
    if (!metadata.comment.isEmpty()) {
        // The comment goes in without the closing zero of its text.
        const qsizetype end = metadata.comment.indexOf('\0');
        const QByteArray text = end >= 0 ? metadata.comment.left(end) : metadata.comment;
        if (!text.isEmpty() && text.size() <= kMaxMarkerData) {
            jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(text.constData()),
                              static_cast<unsigned>(text.size()));
        }
    }
    if (!metadata.icc.isEmpty()) {
        WriteIcc(info, metadata.icc);
    }
    if (!metadata.xmp.isEmpty()) {
        const QByteArray block = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + metadata.xmp +
                                 (metadata.xmp.endsWith('\0') ? QByteArray() : QByteArray(1, 0));
        if (block.size() <= kMaxMarkerData) {
            jpeg_write_marker(&info, JPEG_APP0 + 1,
                              reinterpret_cast<const JOCTET*>(block.constData()),
                              static_cast<unsigned>(block.size()));
        }
    }
    if (!metadata.exif.isEmpty() && metadata.exif.size() <= kMaxMarkerData) {
        jpeg_write_marker(&info, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(metadata.exif.constData()),
                          static_cast<unsigned>(metadata.exif.size()));
    }
}

// Rows [top, bottom) of the picture as a JPEG file of their own, with a restart marker every
// restart MCUs (0: none) and the metadata's markers when given; kept out of the function that
// calls setjmp.
bool Compress(jpeg_compress_struct& info, ErrorManager& errors, const QImage& picture, int top,
              int bottom, int quality, unsigned restart, const WriterMetadata* metadata) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(bottom - top);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    info.X_density = kDefaultDotsPerInch;
    info.Y_density = kDefaultDotsPerInch;
    info.density_unit = 1;
    info.restart_interval = restart;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (metadata != nullptr) {
        WriteMarkers(info, *metadata);
    }
    while (info.next_scanline < info.image_height) {
        auto* row =
            const_cast<JSAMPLE*>(picture.constScanLine(top + static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// Compresses rows [top, bottom) into destination (the target, or memory without one).
bool CompressInto(Destination& destination, const QImage& picture, int top, int bottom, int quality,
                  unsigned restart, const WriterMetadata* metadata) {
    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    jpeg_create_compress(&info);
    destination.pub.init_destination = StartDestination;
    destination.pub.empty_output_buffer = EmptyDestination;
    destination.pub.term_destination = TermDestination;
    info.dest = &destination.pub;
    const bool ok = Compress(info, errors, picture, top, bottom, quality, restart, metadata);
    jpeg_destroy_compress(&info);
    return ok && !destination.failed;
}

// The offset of the first marker of the given code among the segments that lead a JPEG file,
// before its scan data; 0 when there is none.
size_t FindMarker(const std::vector<JOCTET>& file, int code) {
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        if (file[at + 1] == code) {
            return at;
        }
        if (file[at + 1] == kStartOfScan) {
            break;
        }
        at += 2 + (size_t{file[at + 2]} << 8 | file[at + 3]);
    }
    return 0;
}

// The picture in stripes of stripeRows rows compressed on threads threads, joined into one file.
bool WriteStripes(const QImage& picture, int quality, const WriterMetadata& metadata,
                  int stripeRows, unsigned restart, int threads, WriteTarget& target) {
    const int height = picture.height();
    const auto count = static_cast<uint32_t>((height + stripeRows - 1) / stripeRows);
    std::vector<Destination> stripes(count);
    std::vector<size_t> dataStart(count, 0);
    const auto compress = [&](uint32_t s) {
        const int top = static_cast<int>(s) * stripeRows;
        Destination& stripe = stripes[s];
        if (!CompressInto(stripe, picture, top, std::min(height, top + stripeRows), quality,
                          restart, s == 0 ? &metadata : nullptr)) {
            return false;
        }
        std::vector<JOCTET>& file = stripe.memory;
        const size_t scan = FindMarker(file, kStartOfScan);
        if (scan == 0 || file.size() < scan + 6 || file[file.size() - 1] != JPEG_EOI) {
            return false;
        }
        // The data between the scan header and the end marker.
        file.resize(file.size() - 2);
        dataStart[s] = scan + 2 + (size_t{file[scan + 2]} << 8 | file[scan + 3]);
        if (s == 0) {
            // The first stripe's header, with the height of the whole picture.
            const size_t frame = FindMarker(file, kStartOfFrame);
            if (frame == 0) {
                return false;
            }
            file[frame + 5] = static_cast<JOCTET>(height >> 8);
            file[frame + 6] = static_cast<JOCTET>(height & 0xFF);
            dataStart[s] = 0;
        }
        return dataStart[s] <= file.size();
    };
    const auto write = [&](uint32_t s) {
        std::vector<JOCTET>& file = stripes[s].memory;
        bool ok = true;
        if (s > 0) {
            const JOCTET marker[2] = {0xFF, static_cast<JOCTET>(JPEG_RST0 + (s - 1) % 8)};
            ok = target.Write(marker, sizeof marker);
        }
        ok = ok && target.Write(file.data() + dataStart[s], file.size() - dataStart[s]);
        std::vector<JOCTET>().swap(file);
        return ok;
    };
    if (!MakeAndWriteInOrder(count, threads, 2 * static_cast<uint32_t>(std::max(1, threads)),
                             compress, write)) {
        return false;
    }
    const JOCTET end[2] = {0xFF, JPEG_EOI};
    return target.Write(end, sizeof end);
}

} // namespace

bool WriteJpeg(const QImage& picture, int32_t flags, const WriterMetadata& metadata, int threads,
               WriteTarget& target) {
    if (picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION) {
        return false;
    }
    const int quality = (flags & 0x7F) != 0 ? (flags & 0x7F) : kDefaultQuality;
    const auto mcusPerRow = static_cast<unsigned>((picture.width() + kMcuSide - 1) / kMcuSide);
    const int stripeMcuRows =
        std::min<int>(kMaxStripeMcuRows, static_cast<int>(kMaxRestartInterval / mcusPerRow));
    const int stripeRows = stripeMcuRows * kMcuSide;
    if (stripeMcuRows >= 1 && picture.height() > stripeRows) {
        return WriteStripes(picture, quality, metadata, stripeRows,
                            mcusPerRow * static_cast<unsigned>(stripeMcuRows), threads, target);
    }
    Destination destination;
    destination.target = &target;
    return CompressInto(destination, picture, 0, picture.height(), quality, 0, &metadata);
}

} // namespace orv::format
