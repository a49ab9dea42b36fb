#include "picturebox/document/PictureDocument.h"

#include "common/Files.h"
#include "common/Paths.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <QFont>
#include <QPainter>
#include <new>
#include <unistd.h>
#include <utility>

namespace orv {

namespace {

// FreeImage's image types with an alpha channel besides 32-bit bitmaps.
constexpr int32_t kTypeBitmap = 1;
constexpr int32_t kTypeRgba16 = 10;
constexpr int32_t kTypeRgbaFloat = 12;

bool SourceHadAlpha(const modFreeImage::DecodeResult& result) {
    return result.hasTransparency ||
           (result.sourceImageType == kTypeBitmap && result.sourceBitsPerPixel == 32) ||
           result.sourceImageType == kTypeRgba16 || result.sourceImageType == kTypeRgbaFloat;
}

PictureMetadata MetadataOf(const modFreeImage::DecodeResult& result) {
    const auto bytes = [](const std::string& block) {
        return QByteArray(block.data(), static_cast<qsizetype>(block.size()));
    };
    PictureMetadata metadata;
    metadata.exif = bytes(result.exif);
    metadata.icc = bytes(result.icc);
    metadata.xmp = bytes(result.xmp);
    metadata.comment = bytes(result.comment);
    return metadata;
}

} // namespace

const Picture& PictureDocument::Source() const {
    // Waiting for the pixels changes when they are there, not what the document stands for.
    const_cast<PictureDocument*>(this)->AwaitFullPicture();
    return m_source;
}

int32_t PictureDocument::Width() const {
    return m_firstFrame ? m_firstFrame->fullWidth : m_source.width();
}

int32_t PictureDocument::Height() const {
    return m_firstFrame ? m_firstFrame->fullHeight : m_source.height();
}

void PictureDocument::SetSource(Picture picture, bool commit) {
    m_firstFrame.reset();
    m_source = std::move(picture);
    m_edited = true;
    if (commit) {
        Commit();
    }
}

void PictureDocument::Commit() {
    if (m_source.isNull()) {
        return;
    }
    // A picture already in the plain layout that nobody else holds is committed as it is.
    if (m_source.format() == QImage::Format_RGB32 && m_source.isDetached()) {
        return;
    }
    Picture plain = ToPlainPicture(m_source, BackColorRgb);
    // A deep copy so that the source shares no pixels with a picture handed out earlier.
    Picture own = plain.copy();
    if (!own.isNull()) {
        m_source = own;
    }
}

void PictureDocument::SetLastError(int32_t code, const QString& description, int32_t flag) {
    m_lastErrorCode = code;
    m_lastErrorDescription = description;
    m_lastErrorFlag = flag;
}

void PictureDocument::SetLastError(const ErrorValue& error, int32_t flag) {
    SetLastError(error.code, QString::fromStdString(error.description), flag);
}

sandbox::DecoderProcess& PictureDocument::Decoder() const {
    return m_decoder != nullptr ? *m_decoder : sandbox::SharedDecoder();
}

modFreeImage::DecodeOptions PictureDocument::DecodeOptionsFor(int32_t forceType) const {
    modFreeImage::DecodeOptions options;
    options.forceType = forceType;
    options.jpegFlags = JpegLoadQuality;
    options.maxPixels = MaxLoadPixels;
    options.backColor = BackColorRgb;
    options.applyOrientation = ExifRotate;
    return options;
}

bool PictureDocument::LoadWithFreeImage(const QString& path, int32_t forceType,
                                        int32_t& usedFormat) {
    try {
        // Decoded in the decoder process: a file that crashes or hangs it is an error here.
        return InstallDecoded(
            path,
            Decoder().DecodeFile(PathToLocalName(path).toStdString(), DecodeOptionsFor(forceType)),
            usedFormat);
    } catch (const std::exception&) {
        SetLastError(modFreeImage::kErrUnknown,
                     QString::fromLatin1(modFreeImage::DecodeErrorText(modFreeImage::kErrUnknown)),
                     modFreeImage::kFlagCritical);
        return false;
    }
}

bool PictureDocument::InstallDecoded(const QString& path, modFreeImage::DecodeResult result,
                                     int32_t& usedFormat) {
    try {
        if (!result.Ok()) {
            SetLastError(result.error, result.errorFlag);
            return false;
        }
        m_firstFrame.reset();
        m_source = PictureFromPixels(std::move(result.pixels));
        if (!FastLoad) {
            Commit();
        }
        if (m_source.isNull()) {
            m_source = LoadErrorPicture();
        }
        m_currentFile = path;
        usedFormat = result.format;
        m_frameCount = result.frameCount;
        Loaded(result.format, SourceHadAlpha(result), MetadataOf(result));
        return true;
    } catch (const std::exception&) {
        SetLastError(modFreeImage::kErrUnknown,
                     QString::fromLatin1(modFreeImage::DecodeErrorText(modFreeImage::kErrUnknown)),
                     modFreeImage::kFlagCritical);
        return false;
    }
}

bool PictureDocument::InstallFirstFrame(const QString& path, modFreeImage::DecodeResult result,
                                        const modFreeImage::DecodeOptions& fullOptions,
                                        FullDecode waitForFull, int32_t& usedFormat) {
    if (!result.Ok()) {
        SetLastError(result.error, result.errorFlag);
        return false;
    }
    FirstFrame first;
    first.frame = PictureFromPixels(std::move(result.pixels));
    first.fullWidth = result.fullWidth;
    first.fullHeight = result.fullHeight;
    first.fullOptions = fullOptions;
    first.fullOptions.neededWidth = 0;
    first.fullOptions.neededHeight = 0;
    first.waitForFull = std::move(waitForFull);
    m_source = Picture();
    m_firstFrame = std::move(first);
    m_currentFile = path;
    usedFormat = result.format;
    m_frameCount = result.frameCount;
    Loaded(result.format, SourceHadAlpha(result), MetadataOf(result));
    return true;
}

void PictureDocument::InstallFullPicture(modFreeImage::DecodeResult full) {
    if (!m_firstFrame) {
        return;
    }
    m_firstFrame.reset();
    if (!full.Ok()) {
        // The file is no longer what its first frame came from: the picture is lost, as with a
        // decode that gives nothing usable.
        SetLastError(full.error, full.errorFlag);
        m_source = LoadErrorPicture();
        return;
    }
    m_source = PictureFromPixels(std::move(full.pixels));
    if (!FastLoad) {
        Commit();
    }
    if (m_source.isNull()) {
        m_source = LoadErrorPicture();
    }
    const bool edited = m_edited;
    Loaded(full.format, SourceHadAlpha(full), MetadataOf(full));
    m_edited = edited;
}

void PictureDocument::AwaitFullPicture() {
    if (!m_firstFrame) {
        return;
    }
    std::optional<modFreeImage::DecodeResult> full;
    if (m_firstFrame->waitForFull) {
        full = m_firstFrame->waitForFull(m_currentFile);
    }
    if (!full) {
        try {
            full = Decoder().DecodeFile(PathToLocalName(m_currentFile).toStdString(),
                                        m_firstFrame->fullOptions);
        } catch (const std::exception&) {
            full.emplace();
            full->error.code = modFreeImage::kErrUnknown;
            full->error.description = modFreeImage::DecodeErrorText(modFreeImage::kErrUnknown);
            full->errorFlag = modFreeImage::kFlagCritical;
        }
    }
    InstallFullPicture(std::move(*full));
}

bool PictureDocument::IsSystemLoaderExtension(const QString& ext) {
    static const QStringList kAccepted = {QStringLiteral(".bmp"),  QStringLiteral(".ico"),
                                          QStringLiteral(".gif"),  QStringLiteral(".jpg"),
                                          QStringLiteral(".jpeg"), QStringLiteral(".wmf"),
                                          QStringLiteral(".cur")};
    return kAccepted.contains(ext);
}

bool PictureDocument::LoadWithSystemLoader(const QString& path) {
    // Checked through a descriptor opened without waiting, so that a named pipe or a device put
    // in the picture's place cannot stall the program. A missing file or a folder keeps the code
    // "not found", anything else that is no picture file the code of an invalid picture.
    FileProblem problem = FileProblem::None;
    const int fd = modFreeImage::OpenPictureFile(PathToLocalName(path).toStdString(), problem);
    if (fd < 0) {
        SetLastError(problem == FileProblem::Missing || FolderExistsCheck(path)
                         ? kErrFileNotFound
                         : kErrInvalidPicture,
                     problem == FileProblem::Missing
                         ? QString::fromLatin1(DocumentErrorText(kErrFileNotFound))
                         : QString::fromUtf8(FileProblemText(problem)),
                     16);
        return false;
    }
    close(fd);
    if (ExtensionOfPath(path, false).compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0) {
        SetLastError(kErrInvalidPicture,
                     QStringLiteral("Windows Metafiles (WMF) cannot be shown on this system"), 16);
        return false;
    }
    // Read by Qt's readers in the decoder process, so that a file that crashes or hangs them
    // fails here like any other picture those readers cannot read.
    modFreeImage::DecodeOptions options;
    options.systemReader = true;
    options.maxPixels = MaxLoadPixels;
    options.backColor = BackColorRgb;
    modFreeImage::DecodeResult result;
    try {
        result = Decoder().DecodeFile(PathToLocalName(path).toStdString(), options);
    } catch (const std::exception&) {
        result.error.code = modFreeImage::kErrUnknown;
    }
    if (!result.Ok()) {
        SetLastError(kErrInvalidPicture,
                     sandbox::DecodedUnsafely(result)
                         ? QString::fromStdString(result.error.description)
                         : QString::fromLatin1(DocumentErrorText(kErrInvalidPicture)),
                     16);
        return false;
    }
    // The system loader's picture is used as it is: no commit step on this path, only the
    // conversion to the control's pixel layout, done by the decoder.
    m_firstFrame.reset();
    m_source = PictureFromPixels(std::move(result.pixels));
    m_currentFile = path;
    m_frameCount = result.frameCount;
    Loaded(-1, result.hasTransparency, {});
    return true;
}

void PictureDocument::Loaded(int32_t format, bool hadTransparency, PictureMetadata metadata) {
    m_edited = false;
    m_loadedFormat = format;
    m_hadTransparency = hadTransparency;
    m_metadata = std::move(metadata);
}

Picture PictureDocument::LoadErrorPicture() {
    Picture picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(0, 0, 100, 50), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("LOAD"));
    painter.drawText(QRect(0, 50, 100, 50), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("ERROR"));
    return picture;
}

} // namespace orv
