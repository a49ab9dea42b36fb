#pragma once
// Writes a picture to a file, without any window, so that the control and the batch tool save
// with the same code: JPEG, PNG, TIFF and WebP with the saver's own writers straight from the
// picture's rows (format/PictureWriters.h), the other formats through FreeImage. The picture is
// written at its natural size as 24 bits a pixel. The file is first written to a new temporary file
// in the target's folder, created exclusively and written through its own descriptor; every write,
// the sync and the close are checked, and only when all of them succeeded is it renamed over the
// target. So a failed, full-disk or interrupted save leaves an existing file byte for byte as it
// was; a replaced file keeps its permission bits and, where the saver may set it, its owner.

#include "common/core/ErrorValue.h"
#include "picturebox/document/DocumentErrors.h"
#include "picturebox/document/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace orv {

struct SaveResult {
    bool ok = false;
    int32_t format = -1; // the FreeImage format written (or that would have been)
    ErrorValue error;
    int32_t errorFlag = 0;
};

// Metadata blocks of the picture a save replaces, attached to the written file where its format
// holds them. Each is empty when the original had none.
struct PictureMetadata {
    QByteArray exif; // the raw EXIF block as a JPEG APP1 segment carries it ("Exif\0\0" first)
    QByteArray icc;  // the ICC colour profile
    QByteArray xmp;  // the XMP packet
    QByteArray comment;

    bool IsEmpty() const {
        return exif.isEmpty() && icc.isEmpty() && xmp.isEmpty() && comment.isEmpty();
    }
};

class PictureSaver {
public:
    // The call that writes bytes to the temporary file (::write by default); tests put in one
    // that fails part-way, as a full disk does. It answers as ::write does, errno included.
    using WriteBytes = std::function<ssize_t(int fd, const void* data, size_t size)>;

    // The number that makes a temporary file's name unique (random by default); tests put in
    // one that names files they prepared.
    using TemporaryNumber = std::function<uint32_t()>;

    PictureSaver();

    // The format for a path: fifType unless it is -1, else the extension map; -1 when neither
    // gives one.
    static int32_t FormatFor(const QString& path, int32_t fifType);

    // Saves the picture to path. quality is FreeImage's flags argument for every format (for
    // JPEG the quality in percent); metadata, when given, is attached where the format holds
    // it. Errors: 400 no picture, 101 format unknown, 170 the pixels could not be handed to
    // FreeImage, 75 the target is read-only, 900 the file could not be written (with the
    // system's reason, "Disk full" for a full disk, or the folder that cannot be written), 500
    // anything unexpected.
    SaveResult Save(const Picture& picture, const QString& path, int32_t quality, int32_t fifType,
                    const PictureMetadata* metadata = nullptr) const;

    // Replaces path with an exact copy of the file source, with the same care as Save; format
    // is only reported back.
    SaveResult CopyFile(const QString& source, const QString& path, int32_t format) const;

    void SetWriteBytes(WriteBytes write) { m_write = std::move(write); }
    // How many threads one save may use (the TIFF writer's strips); all cores by default.
    void SetThreads(int threads) { m_threads = threads; }
    void SetTemporaryNumber(TemporaryNumber number) { m_number = std::move(number); }

    // Makes SIGINT, SIGTERM and SIGHUP remove a temporary file that is being written before
    // the process ends as the signal would end it (for the batch tool).
    static void RemoveTemporaryOnSignals();

private:
    WriteBytes m_write;
    TemporaryNumber m_number;
    int m_threads;
};

} // namespace orv
