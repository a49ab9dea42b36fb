#pragma once
// Writes a picture to a file through FreeImage, without any window, so that the control and the
// batch tool save with the same code. The picture is written at its natural size as 24 bits a
// pixel. The file is first written to a new temporary file in the target's folder and renamed
// over the target only when FreeImage reports success, so a failed or interrupted save leaves
// an existing file as it was; a replaced file keeps its permission bits.

#include "picturebox/control/Picture.h"

#include <QString>
#include <cstdint>
#include <functional>

struct FIBITMAP;

namespace orv {

// Error numbers and texts of a save (the flag is the message-box icon a caller should use).
inline constexpr int32_t kErrNoPicture = 400;
inline constexpr int32_t kErrSaveFailed = 900;
inline constexpr const char* kTextNoPicture = "There is no picture to save";
inline constexpr const char* kTextSaveFailed = "Unable to save picture, unknown error";

struct SaveResult {
    bool ok = false;
    int32_t format = -1; // the FreeImage format written (or that would have been)
    int32_t errorCode = 0;
    QString errorDescription;
    int32_t errorFlag = 0;
};

class PictureSaver {
public:
    // The call that writes a FreeImage image to a path (FreeImage_Save by default); tests put
    // in one that fails part-way.
    using WriteFunction =
        std::function<bool(int32_t format, FIBITMAP* image, const char* path, int32_t flags)>;

    PictureSaver();

    // The format for a path: fifType unless it is -1, else the extension map; -1 when neither
    // gives one.
    static int32_t FormatFor(const QString& path, int32_t fifType);

    // Saves the picture to path. quality is FreeImage's flags argument for every format (for
    // JPEG the quality in percent). Errors: 400 no picture, 101 format unknown, 170 the pixels
    // could not be handed to FreeImage, 900 FreeImage could not write the file (also when the
    // temporary file cannot be made or renamed), 500 anything unexpected.
    SaveResult Save(const Picture& picture, const QString& path, int32_t quality,
                    int32_t fifType) const;

    void SetWriteFunction(WriteFunction write) { m_write = std::move(write); }

private:
    WriteFunction m_write;
};

} // namespace orv
