#include "picturebox/control/PictureSaver.h"

#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/imaging/RowCopy.h"

#include <FreeImage.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

struct FreeImageDeleter {
    void operator()(FIBITMAP* image) const { FreeImage_Unload(image); }
};
using FreeImagePtr = std::unique_ptr<FIBITMAP, FreeImageDeleter>;

SaveResult Failure(int32_t code, const QString& description, int32_t flag, int32_t format) {
    SaveResult result;
    result.format = format;
    result.errorCode = code;
    result.errorDescription = description;
    result.errorFlag = flag;
    return result;
}

// A 24-bit FreeImage image with the picture's pixels, the fourth byte dropped. FreeImage keeps
// its rows bottom-up, the picture top-down, so picture row y becomes FreeImage scan line
// height - 1 - y.
FreeImagePtr ImageFromPicture(const Picture& picture) {
    const QImage plain = picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    const int width = plain.width();
    const int height = plain.height();
    FreeImagePtr image(FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                          FI_RGBA_BLUE_MASK));
    if (!image || FreeImage_GetInfo(image.get()) == nullptr ||
        FreeImage_GetBits(image.get()) == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        imaging::CopyBgrxToBgr(plain.constScanLine(y),
                               FreeImage_GetScanLine(image.get(), height - 1 - y), width);
    }
    return image;
}

// Creates a new empty file beside target (same folder, so the rename stays on one file
// system) and returns its local path; empty when none can be made. The file is created with
// the usual mode (0666 less the umask) so that a new target gets ordinary permissions.
QByteArray NewTemporaryBeside(const QByteArray& target) {
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray name = slash >= 0 ? target.mid(slash + 1) : target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate =
            folder + '.' + name.left(40) + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// Flushes the written file to the disk so that the rename never exposes a file whose data
// is not yet stored.
bool SyncFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PictureSaver::PictureSaver()
    : m_write([](int32_t format, FIBITMAP* image, const char* path, int32_t flags) {
          return FreeImage_Save(static_cast<FREE_IMAGE_FORMAT>(format), image, path, flags) != 0;
      }) {}

int32_t PictureSaver::FormatFor(const QString& path, int32_t fifType) {
    if (fifType != -1) {
        return fifType;
    }
    return format::FifFromExtension(path.toStdString());
}

SaveResult PictureSaver::Save(const Picture& picture, const QString& path, int32_t quality,
                              int32_t fifType) const {
    if (picture.isNull()) {
        return Failure(kErrNoPicture, QString::fromLatin1(kTextNoPicture),
                       modFreeImage::kFlagWarning, -1);
    }
    const int32_t format = FormatFor(path, fifType);
    if (format == -1) {
        return Failure(modFreeImage::kErrFormatNotSupported,
                       QStringLiteral("File format not supported (") +
                           QString::fromStdString(format::ExtensionForMessage(path.toStdString())) +
                           QStringLiteral(")"),
                       modFreeImage::kFlagWarning, format);
    }
    const SaveResult failed = Failure(kErrSaveFailed, QString::fromLatin1(kTextSaveFailed),
                                      modFreeImage::kFlagCritical, format);
    try {
        FreeImagePtr image24 = ImageFromPicture(picture);
        if (!image24) {
            return Failure(modFreeImage::kErrConvertBitmap,
                           QString::fromLatin1(modFreeImage::kTextConvertBitmap),
                           modFreeImage::kFlagWarning, format);
        }
        // A link is followed, so that the file it points to is replaced and the link stays.
        const QFileInfo info(path);
        const QString finalPath =
            info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
        const QByteArray target = QFile::encodeName(finalPath);
        const QByteArray temporary = NewTemporaryBeside(target);
        if (temporary.isEmpty()) {
            return failed;
        }
        bool written = m_write(format, image24.get(), temporary.constData(), quality);
        image24.reset();
        if (written) {
            struct stat existing {};
            if (::stat(target.constData(), &existing) == 0) {
                ::chmod(temporary.constData(), existing.st_mode & 07777);
            }
            written =
                SyncFile(temporary) && ::rename(temporary.constData(), target.constData()) == 0;
        }
        if (!written) {
            ::unlink(temporary.constData());
            return failed;
        }
        SaveResult result;
        result.ok = true;
        result.format = format;
        return result;
    } catch (const std::exception&) {
        return Failure(modFreeImage::kErrUnknown, QString::fromLatin1(modFreeImage::kTextUnknown),
                       modFreeImage::kFlagCritical, format);
    }
}

} // namespace orv
