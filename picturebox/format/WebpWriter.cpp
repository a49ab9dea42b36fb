// The WebP writer: libwebp's lossy encoder with the settings of FreeImage's writer (libwebp's
// defaults but its slowest, best method, and the quality of the save flags), fed the picture's rows
// as they are; the ICC profile, EXIF block and XMP packet go into their chunks as FreeImage puts
// them.

#include "picturebox/format/PictureWriters.h"

#include <algorithm>
#include <utility>
#include <webp/encode.h>
#include <webp/mux.h>

namespace orv::format {

namespace {

constexpr int kDefaultQuality = 75;
constexpr int kMethod = 6;

int CollectBytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* bytes = static_cast<QByteArray*>(picture->custom_ptr);
    bytes->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return 1;
}

// The encoded picture with the metadata chunks added; empty when the muxer refuses.
QByteArray WithMetadata(const QByteArray& encoded, const WriterMetadata& metadata) {
    const WebPData bitstream{reinterpret_cast<const uint8_t*>(encoded.constData()),
                             static_cast<size_t>(encoded.size())};
    WebPMux* mux = WebPMuxCreate(&bitstream, 0);
    if (mux == nullptr) {
        return {};
    }
    bool ok = true;
    const QByteArray xmp = metadata.xmp.isEmpty() || metadata.xmp.endsWith('\0')
                               ? metadata.xmp
                               : metadata.xmp + QByteArray(1, '\0');
    for (const auto& [name, value] : {std::pair{"ICCP", &metadata.icc},
                                      std::pair{"EXIF", &metadata.exif}, std::pair{"XMP ", &xmp}}) {
        if (!value->isEmpty()) {
            const WebPData chunk{reinterpret_cast<const uint8_t*>(value->constData()),
                                 static_cast<size_t>(value->size())};
            ok = ok && WebPMuxSetChunk(mux, name, &chunk, 0) == WEBP_MUX_OK;
        }
    }
    WebPData assembled{};
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    QByteArray file;
    if (ok) {
        file = QByteArray(reinterpret_cast<const char*>(assembled.bytes),
                          static_cast<qsizetype>(assembled.size));
    }
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return file;
}

} // namespace

bool WriteWebp(const QImage& picture, int32_t flags, const WriterMetadata& metadata,
               WriteTarget& target) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        return false;
    }
    config.method = kMethod;
    config.quality =
        static_cast<float>((flags & 0x7F) != 0 ? std::min(flags & 0x7F, 100) : kDefaultQuality);
    WebPPicture input;
    if (!WebPPictureInit(&input)) {
        return false;
    }
    input.width = picture.width();
    input.height = picture.height();
    QByteArray encoded;
    input.writer = CollectBytes;
    input.custom_ptr = &encoded;
    bool ok = WebPPictureImportBGRX(&input, picture.constBits(),
                                    static_cast<int>(picture.bytesPerLine())) != 0 &&
              WebPEncode(&config, &input) != 0;
    WebPPictureFree(&input);
    if (!ok) {
        return false;
    }
    if (!metadata.icc.isEmpty() || !metadata.exif.isEmpty() || !metadata.xmp.isEmpty()) {
        encoded = WithMetadata(encoded, metadata);
        if (encoded.isEmpty()) {
            return false;
        }
    }
    return target.Write(encoded.constData(), static_cast<size_t>(encoded.size()));
}

} // namespace orv::format
