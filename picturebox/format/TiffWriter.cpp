// The TIFF writer: libtiff with the tags of FreeImage's writer for a colour picture (8-bit RGB,
// LZW with horizontal prediction, strips of about 8 KB, 72 dpi, XMP packet and ICC profile).
// Every strip is compressed on its own, so groups of strips are compressed on several threads,
// each into a TIFF in memory of its own, and the finished strips are written in order as raw
// strips while later groups are compressed. The file is the one libtiff writes compressing strip
// after strip.

#include "picturebox/format/OrderedParts.h"
#include "picturebox/format/PictureWriters.h"
#include "picturebox/imaging/RowCopy.h"

#include <algorithm>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace orv::format {

namespace {

// libtiff's client calls over a file that grows in memory.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

tmsize_t MemoryRead(thandle_t handle, void* data, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t available =
        file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
    const auto count =
        static_cast<size_t>(std::min<uint64_t>(available, static_cast<uint64_t>(size)));
    std::memcpy(data, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t MemoryWrite(thandle_t handle, void* data, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    const auto count = static_cast<size_t>(size);
    if (file->position + count > file->bytes.size()) {
        file->bytes.resize(file->position + count);
    }
    std::memcpy(file->bytes.data() + file->position, data, count);
    file->position += count;
    return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file->position
                                               : file->bytes.size();
    file->position = base + offset;
    return file->position;
}

int MemoryClose(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// libtiff's client calls over the target.
tmsize_t TargetRead(thandle_t handle, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(
        static_cast<WriteTarget*>(handle)->Read(data, static_cast<size_t>(size)));
}

tmsize_t TargetWrite(thandle_t handle, void* data, tmsize_t size) {
    return static_cast<WriteTarget*>(handle)->Write(data, static_cast<size_t>(size)) ? size : -1;
}

toff_t TargetSeek(thandle_t handle, toff_t offset, int whence) {
    auto* target = static_cast<WriteTarget*>(handle);
    bool ok = true;
    if (whence == SEEK_SET) {
        ok = target->Seek(offset);
    } else if (whence == SEEK_CUR) {
        ok = target->Seek(target->Position() + offset);
    } else {
        ok = target->SeekToEnd() && (offset == 0 || target->Seek(target->Position() + offset));
    }
    return ok ? target->Position() : static_cast<toff_t>(-1);
}

int TargetClose(thandle_t) {
    return 0;
}

toff_t TargetSize(thandle_t handle) {
    return static_cast<WriteTarget*>(handle)->Size();
}

int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// The tags every strip's compression depends on.
void SetLayout(TIFF* tiff, uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (rowsPerStrip > 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    }
}

using Strip = std::vector<uint8_t>;

// Compresses strips [first, last) of the picture into strips; false when libtiff refuses.
bool CompressStrips(const QImage& picture, uint32_t rowsPerStrip, uint32_t first, uint32_t last,
                    std::vector<Strip>& strips) {
    const auto width = static_cast<uint32_t>(picture.width());
    const auto height = static_cast<uint32_t>(picture.height());
    const uint32_t top = first * rowsPerStrip;
    const uint32_t bottom = std::min(height, last * rowsPerStrip);
    MemoryFile memory;
    TIFF* tiff = TIFFClientOpen("strips", "w", &memory, MemoryRead, MemoryWrite, MemorySeek,
                                MemoryClose, MemorySize, NoMap, NoUnmap);
    if (tiff == nullptr) {
        return false;
    }
    SetLayout(tiff, width, bottom - top, rowsPerStrip);
    std::vector<uint8_t> rows(static_cast<size_t>(rowsPerStrip) * width * 3);
    bool ok = true;
    for (uint32_t s = first; s < last && ok; ++s) {
        const uint32_t from = s * rowsPerStrip;
        const uint32_t to = std::min(height, from + rowsPerStrip);
        for (uint32_t y = from; y < to; ++y) {
            imaging::CopyBgrxToRgb(picture.constScanLine(static_cast<int>(y)),
                                   rows.data() + static_cast<size_t>(y - from) * width * 3,
                                   static_cast<int32_t>(width));
        }
        const uint32_t local = s - first;
        const tmsize_t size = static_cast<tmsize_t>(to - from) * width * 3;
        ok = TIFFWriteEncodedStrip(tiff, local, rows.data(), size) == size;
        if (ok) {
            const uint64_t offset = TIFFGetStrileOffset(tiff, local);
            const uint64_t count = TIFFGetStrileByteCount(tiff, local);
            ok = offset + count <= memory.bytes.size();
            if (ok) {
                strips[s].assign(memory.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                 memory.bytes.begin() +
                                     static_cast<std::ptrdiff_t>(offset + count));
            }
        }
    }
    TIFFClose(tiff);
    return ok;
}

void OnTiffMessage(const char*, const char*, va_list) {}

} // namespace

bool WriteTiff(const QImage& picture, const WriterMetadata& metadata, int threads,
               WriteTarget& target) {
    // libtiff's messages go to standard error by default; a failure is reported by the result.
    static const bool quiet = [] {
        TIFFSetErrorHandler(OnTiffMessage);
        TIFFSetWarningHandler(OnTiffMessage);
        return true;
    }();
    (void)quiet;
    TIFF* tiff = TIFFClientOpen("target", "w", &target, TargetRead, TargetWrite, TargetSeek,
                                TargetClose, TargetSize, NoMap, NoUnmap);
    if (tiff == nullptr) {
        return false;
    }
    const auto width = static_cast<uint32_t>(picture.width());
    const auto height = static_cast<uint32_t>(picture.height());
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    SetLayout(tiff, width, height, 0);
    const uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, static_cast<uint32_t>(-1));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(kDefaultDotsPerInch));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(kDefaultDotsPerInch));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!metadata.xmp.isEmpty()) {
        // Stored with its closing zero, as FreeImage stores it.
        const QByteArray xmp =
            metadata.xmp.endsWith('\0') ? metadata.xmp : metadata.xmp + QByteArray(1, '\0');
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(xmp.size()), xmp.constData());
    }
    if (!metadata.icc.isEmpty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()),
                     metadata.icc.constData());
    }

    // The strips go in groups of about a megabyte of samples, compressed on every thread and
    // written in order, a few groups ahead at most, so that only those groups' compressed
    // strips are held at a time.
    const uint32_t stripCount = (height + rowsPerStrip - 1) / rowsPerStrip;
    const uint32_t perGroup = std::max<uint32_t>(1, (1u << 20) / (rowsPerStrip * width * 3 + 1));
    const uint32_t groupCount = (stripCount + perGroup - 1) / perGroup;
    std::vector<Strip> strips(stripCount);
    const auto compress = [&](uint32_t group) {
        return CompressStrips(picture, rowsPerStrip, group * perGroup,
                              std::min(stripCount, (group + 1) * perGroup), strips);
    };
    const auto write = [&](uint32_t group) {
        bool ok = true;
        for (uint32_t s = group * perGroup; s < std::min(stripCount, (group + 1) * perGroup) && ok;
             ++s) {
            ok = TIFFWriteRawStrip(tiff, s, strips[s].data(),
                                   static_cast<tmsize_t>(strips[s].size())) ==
                 static_cast<tmsize_t>(strips[s].size());
            Strip().swap(strips[s]);
        }
        return ok;
    };
    bool ok = MakeAndWriteInOrder(groupCount, threads,
                                  2 * static_cast<uint32_t>(std::max(1, threads)), compress, write);
    ok = ok && TIFFWriteDirectory(tiff) != 0;
    TIFFClose(tiff);
    return ok;
}

} // namespace orv::format
