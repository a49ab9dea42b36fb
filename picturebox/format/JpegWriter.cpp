// The JPEG writer: libjpeg-turbo reads the picture's rows as they are (JCS_EXT_BGRX), with the
// settings of FreeImage's writer: libjpeg's defaults (4:2:0, islow DCT, standard tables), the
// quality, a JFIF header of 72 dpi, then the comment, ICC profile, XMP and EXIF markers.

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

struct Destination {
    jpeg_destination_mgr pub{};
    WriteTarget* target = nullptr;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferSize);
    bool failed = false;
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
    if (!d->failed && !d->target->Write(d->buffer.data(), d->buffer.size())) {
        d->failed = true;
    }
    StartDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const size_t used = d->buffer.size() - d->pub.free_in_buffer;
    if (!d->failed && used > 0 && !d->target->Write(d->buffer.data(), used)) {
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

// The rows of one compression, kept out of the function that calls setjmp.
bool Compress(jpeg_compress_struct& info, ErrorManager& errors, const QImage& picture, int quality,
              const WriterMetadata& metadata) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    info.X_density = kDefaultDotsPerInch;
    info.Y_density = kDefaultDotsPerInch;
    info.density_unit = 1;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    WriteMarkers(info, metadata);
    while (info.next_scanline < info.image_height) {
        auto* row =
            const_cast<JSAMPLE*>(picture.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool WriteJpeg(const QImage& picture, int32_t flags, const WriterMetadata& metadata,
               WriteTarget& target) {
    if (picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION) {
        return false;
    }
    const int quality = (flags & 0x7F) != 0 ? (flags & 0x7F) : kDefaultQuality;
    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    jpeg_create_compress(&info);
    Destination destination;
    destination.target = &target;
    destination.pub.init_destination = StartDestination;
    destination.pub.empty_output_buffer = EmptyDestination;
    destination.pub.term_destination = TermDestination;
    info.dest = &destination.pub;
    const bool ok = Compress(info, errors, picture, quality, metadata);
    jpeg_destroy_compress(&info);
    return ok && !destination.failed;
}

} // namespace orv::format
