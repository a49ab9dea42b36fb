#pragma once
// The picture document of the control, without any window: the source picture at natural size,
// the name of the file it came from, and the error model that every load shares. The control
// (a widget) adds the dialogs, the pointer, the view update and the events around it; the
// batch tool uses it as it stands, so both load and commit pictures with the same code.

#include "picturebox/document/Picture.h"
#include "picturebox/document/PictureSaver.h"
#include "picturebox/format/PictureDecoder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace orv {

namespace sandbox {
class DecoderProcess;
}

class PictureDocument {
public:
    // The source picture (the committed picture); null when there is none. While a first frame
    // stands in for the picture, this waits for the full decode (AwaitFullPicture).
    const Picture& Source() const;
    bool HasPicture() const { return !m_source.isNull() || m_firstFrame.has_value(); }
    // The picture's size, the full picture's while a first frame stands in; never waits.
    int32_t Width() const;
    int32_t Height() const;
    // What the view draws: the first frame while it stands in, otherwise the source.
    const Picture& ShownPixels() const { return m_firstFrame ? m_firstFrame->frame : m_source; }

    // Replaces the source picture; with commit it becomes a plain RGB32 copy of its own (the
    // commit step), otherwise the given picture is kept as it is.
    // Both count as an edit.
    void SetSource(Picture picture, bool commit);

    // Hands the source picture over and leaves the document without one, so that a caller
    // holding the only reference may change its pixels in place before setting it back.
    Picture TakeSource() {
        AwaitFullPicture();
        m_edited = true;
        return std::move(m_source);
    }

    // True when the picture was changed since it was loaded or saved: every replacement of the
    // source sets it, a load and a save clear it.
    bool Edited() const { return m_edited && HasPicture(); }
    void SetEdited(bool edited) { m_edited = edited; }

    // What the last load found in the file: the format it was decoded with (-1 for the system
    // loader), whether it had an alpha channel (lost in the committed picture), and its
    // metadata blocks.
    int32_t LoadedFormat() const { return m_loadedFormat; }
    bool HadTransparency() const { return m_hadTransparency; }
    const PictureMetadata& Metadata() const { return m_metadata; }
    // The frames of the loaded file's animation, of which the first is shown; 1 for a still
    // picture.
    int32_t FrameCount() const { return m_frameCount; }

    // The commit step: the source becomes a plain RGB32 picture that shares nothing with
    // pictures handed out before. Leaves the picture in place when the copy cannot be made.
    void Commit();

    // The decoder process this document's loads go to; the shared one unless a caller that loads
    // several pictures at once (the batch tool) gives each document one of its own.
    void SetDecoder(sandbox::DecoderProcess* decoder) { m_decoder = decoder; }

    const QString& CurrentFile() const { return m_currentFile; }
    void SetCurrentFile(const QString& path) { m_currentFile = path; }

    // Error properties, written only by a failed load.
    int32_t LastErrorCode() const { return m_lastErrorCode; }
    const QString& LastErrorDescription() const { return m_lastErrorDescription; }
    int32_t LastErrorFlag() const { return m_lastErrorFlag; }
    void SetLastError(int32_t code, const QString& description, int32_t flag);
    void SetLastError(const ErrorValue& error, int32_t flag);

    // Options of the FreeImage load.
    bool FastLoad = false;
    int32_t JpegLoadQuality = 2;
    int64_t MaxLoadPixels = modFreeImage::kDefaultMaxPixels;
    // RGB value 0x00BBGGRR that transparent pixels are composited over.
    uint32_t BackColorRgb = 0x00F0F0F0;
    // Pictures are turned upright by the orientation their files record (EXIF and the like).
    bool ExifRotate = true;

    // Decodes the file through FreeImage, in the decoder process shared by all controls; a
    // file on which that process crashes, hangs or runs out of memory fails with code 170. On
    // success the decoded picture becomes the source (committed unless FastLoad; the error
    // picture when nothing usable came out), the path becomes CurrentFile and usedFormat the
    // format decoded with. On failure only the error properties change.
    bool LoadWithFreeImage(const QString& path, int32_t forceType, int32_t& usedFormat);

    // The decode options LoadWithFreeImage uses with these settings.
    modFreeImage::DecodeOptions DecodeOptionsFor(int32_t forceType) const;

    // Takes a decode of path made elsewhere (with DecodeOptionsFor's options) as
    // LoadWithFreeImage takes its own: the same outcome, error properties and usedFormat.
    bool InstallDecoded(const QString& path, modFreeImage::DecodeResult result,
                        int32_t& usedFormat);

    // Takes a reduced decode of path (DecodeResult::scaleDenominator above 1) as the picture
    // to show until the full one is there: the document then stands for the full picture (its
    // size, file, format and metadata) and draws the first frame. Source and every change of
    // the picture wait for the full picture: waitForFull is asked for it first (it may give
    // none, e.g. when its decode was cancelled), and otherwise the file is decoded here with
    // fullOptions. False, with the error properties set, for a failed decode.
    using FullDecode = std::function<std::optional<modFreeImage::DecodeResult>(const QString&)>;
    bool InstallFirstFrame(const QString& path, modFreeImage::DecodeResult result,
                           const modFreeImage::DecodeOptions& fullOptions, FullDecode waitForFull,
                           int32_t& usedFormat);
    bool AwaitsFullPicture() const { return m_firstFrame.has_value(); }
    // Replaces the first frame by the full picture (a decode of the same file with the full
    // options); a failed decode leaves the error picture and sets the error properties.
    void InstallFullPicture(modFreeImage::DecodeResult full);
    // Gets the full picture behind a first frame, waiting for it; nothing when there is none.
    void AwaitFullPicture();

    // Loads through the system picture loader (BMP, ICO, CUR, GIF, JPEG). A WMF file, or a file
    // that does not exist or cannot be read, sets the loader's run-time error (flag 16) and
    // changes nothing else. The extension check is the caller's. The file is read in the
    // decoder process; one that crashes, hangs or exhausts it fails with the same code and the
    // decoder's text saying so.
    bool LoadWithSystemLoader(const QString& path);

    // The extensions the system loader accepts, lower case with dot.
    static bool IsSystemLoaderExtension(const QString& lowerExtensionWithDot);

    // The error picture: 100 x 100, black, "LOAD" and "ERROR" in red on two centred lines.
    static Picture LoadErrorPicture();

private:
    void Loaded(int32_t format, bool hadTransparency, PictureMetadata metadata);
    sandbox::DecoderProcess& Decoder() const;

    struct FirstFrame {
        Picture frame;
        int32_t fullWidth = 0;
        int32_t fullHeight = 0;
        modFreeImage::DecodeOptions fullOptions;
        FullDecode waitForFull;
    };

    Picture m_source;
    std::optional<FirstFrame> m_firstFrame;
    QString m_currentFile;
    bool m_edited = false;
    int32_t m_loadedFormat = -1;
    bool m_hadTransparency = false;
    PictureMetadata m_metadata;
    int32_t m_frameCount = 1;
    int32_t m_lastErrorCode = 0;
    QString m_lastErrorDescription;
    int32_t m_lastErrorFlag = 0;
    sandbox::DecoderProcess* m_decoder = nullptr;
};

} // namespace orv
