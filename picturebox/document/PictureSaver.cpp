#include "picturebox/document/PictureSaver.h"

#include "common/Paths.h"
#include "common/core/RegularFile.h"
#include "picturebox/format/DibPtr.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/PictureWriters.h"
#include "picturebox/format/PngExifChunk.h"
#include "picturebox/format/TiffExifDirectory.h"
#include "picturebox/imaging/PointOpsKernels.h"
#include "picturebox/imaging/RowCopy.h"

#include <FreeImage.h>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

SaveResult Failure(int32_t code, const QString& description, int32_t flag, int32_t format) {
    SaveResult result;
    result.format = format;
    result.error.code = code;
    result.error.description = description.toStdString();
    result.errorFlag = flag;
    return result;
}

QString SystemReason(int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
        return QString::fromLatin1(kTextDiskFull);
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

// The picture's pixels as blue, green, red and an unused byte each, as every writer reads them.
QImage PlainPicture(const Picture& picture) {
    return picture.format() == QImage::Format_RGB32 ? QImage(picture)
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

// A 24-bit FreeImage image with the picture's pixels, the fourth byte dropped. FreeImage keeps
// its rows bottom-up, the picture top-down, so picture row y becomes FreeImage scan line
// height - 1 - y.
DibPtr ImageFromPicture(const Picture& picture) {
    const QImage plain = PlainPicture(picture);
    const int width = plain.width();
    const int height = plain.height();
    DibPtr image(FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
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

// FreeImage's numbers of the formats that hold black and white or grey pixels only.
constexpr int32_t kFifPbm = 7;
constexpr int32_t kFifPbmRaw = 8;
constexpr int32_t kFifPgm = 11;
constexpr int32_t kFifPgmRaw = 12;
constexpr int32_t kFifWbmp = 19;

// The picture as a bitmap of the given depth with a grey ramp palette: 8 for a greymap, 1 for
// a black and white bitmap, where grey levels from 128 up become white. Grey levels are the
// viewer's own (imaging::GreyLevel). The ramp runs from black to white, or from white to black
// for Netpbm's bitmaps, whose writer stores the bits as they are and whose set bit is black.
DibPtr GreyImageFromPicture(const Picture& picture, unsigned bits, bool whiteFirst) {
    const QImage plain = PlainPicture(picture);
    const int width = plain.width();
    const int height = plain.height();
    DibPtr image(FreeImage_Allocate(width, height, static_cast<int>(bits)));
    RGBQUAD* palette = image ? FreeImage_GetPalette(image.get()) : nullptr;
    if (palette == nullptr || FreeImage_GetBits(image.get()) == nullptr) {
        return nullptr;
    }
    const unsigned colours = 1u << bits;
    for (unsigned i = 0; i < colours; ++i) {
        const unsigned step = whiteFirst ? colours - 1 - i : i;
        const auto level = static_cast<BYTE>(step * 255 / (colours - 1));
        palette[i] = RGBQUAD{level, level, level, 0};
    }
    for (int y = 0; y < height; ++y) {
        const uchar* in = plain.constScanLine(y);
        BYTE* out = FreeImage_GetScanLine(image.get(), height - 1 - y);
        if (bits == 1) {
            std::memset(out, 0, FreeImage_GetPitch(image.get()));
        }
        for (int x = 0; x < width; ++x) {
            const uint8_t grey = imaging::GreyLevel(in[4 * x], in[4 * x + 1], in[4 * x + 2]);
            if (bits == 8) {
                out[x] = grey;
            } else if ((grey >= 128) != whiteFirst) {
                out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    }
    return image;
}

// The picture in the depth the format's file holds: black and white for the bitmap formats
// (whose writers refuse, or write as a colour pixmap, anything else), grey for the greymaps,
// 24-bit colour for the rest.
DibPtr ImageForFormat(const Picture& picture, int32_t format) {
    switch (format) {
    case kFifPbm:
    case kFifPbmRaw:
        return GreyImageFromPicture(picture, 1, true);
    case kFifWbmp:
        return GreyImageFromPicture(picture, 1, false);
    case kFifPgm:
    case kFifPgmRaw:
        return GreyImageFromPicture(picture, 8, false);
    default:
        return ImageFromPicture(picture);
    }
}

bool SetBlock(FIBITMAP* image, FREE_IMAGE_MDMODEL model, const char* key, FREE_IMAGE_MDTYPE type,
              const QByteArray& value) {
    FITAG* tag = FreeImage_CreateTag();
    if (tag == nullptr) {
        return false;
    }
    // An ASCII value is stored with its closing zero, as FreeImage's readers store it.
    const QByteArray stored = type == FIDT_ASCII ? value + '\0' : value;
    const bool ok = FreeImage_SetTagKey(tag, key) && FreeImage_SetTagType(tag, type) &&
                    FreeImage_SetTagCount(tag, static_cast<DWORD>(stored.size())) &&
                    FreeImage_SetTagLength(tag, static_cast<DWORD>(stored.size())) &&
                    FreeImage_SetTagValue(tag, stored.constData()) &&
                    FreeImage_SetMetadata(model, image, key, tag);
    FreeImage_DeleteTag(tag);
    return ok;
}

// Hands the metadata to FreeImage, which writes what the target format holds and leaves out
// the rest (EXIF goes into JPEG files, and is added to PNG and TIFF files after it; profiles,
// XMP and comments into JPEG, PNG and TIFF).
void AttachMetadata(FIBITMAP* image, const PictureMetadata& metadata) {
    if (!metadata.exif.isEmpty()) {
        SetBlock(image, FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, metadata.exif);
    }
    if (!metadata.icc.isEmpty()) {
        FreeImage_CreateICCProfile(image, const_cast<char*>(metadata.icc.constData()),
                                   static_cast<long>(metadata.icc.size()));
    }
    if (!metadata.xmp.isEmpty()) {
        SetBlock(image, FIMD_XMP, "XMLPacket", FIDT_ASCII, metadata.xmp);
    }
    if (!metadata.comment.isEmpty()) {
        SetBlock(image, FIMD_COMMENTS, "Comment", FIDT_ASCII, metadata.comment);
    }
}

// The temporary files being written, for the signal handler of the batch tool (which saves
// several pictures at once): fixed slots of a path and a state each, since a handler may not
// allocate or take locks. A save that finds no free slot goes on unregistered. A slot is
// "opening" from before its file is created until it is known whether the file is ours; a
// signal that comes meanwhile is left to the opening thread, which ends the program once the
// slot is settled, so that an own file is never left behind and another's never removed.
constexpr int kTemporarySlots = 32;
constexpr size_t kTemporaryPathSize = 4096;
enum SlotState : int { kSlotFree, kSlotOpening, kSlotActive };
struct TemporarySlot {
    std::atomic<int> state{kSlotFree};
    char path[kTemporaryPathSize];
};
TemporarySlot g_temporaries[kTemporarySlots];
std::atomic<int> g_pendingSignal{0};

// Claims a slot for path before the file is created; the slot number, or -1 when none is
// free or the path does not fit.
int ClaimTemporary(const QByteArray& path) {
    if (path.size() >= static_cast<qsizetype>(kTemporaryPathSize)) {
        return -1;
    }
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = kSlotFree;
        if (g_temporaries[i].state.compare_exchange_strong(expected, kSlotOpening)) {
            std::memcpy(g_temporaries[i].path, path.constData(),
                        static_cast<size_t>(path.size()) + 1);
            return i;
        }
    }
    return -1;
}

void ReleaseTemporary(int slot) {
    if (slot >= 0) {
        g_temporaries[slot].state = kSlotFree;
    }
}

// Removes the temporary files that are ours and ends the program as the signal would.
void EndOnSignal(int signalNumber) {
    for (TemporarySlot& slot : g_temporaries) {
        if (slot.state.load() == kSlotActive) {
            ::unlink(slot.path);
        }
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void RemoveActiveTemporaries(int signalNumber) {
    g_pendingSignal = signalNumber;
    for (const TemporarySlot& slot : g_temporaries) {
        if (slot.state.load() == kSlotOpening) {
            return;
        }
    }
    EndOnSignal(signalNumber);
}

// Settles a claimed slot: the file was created (it is ours) or not. A signal that arrived
// while the slot was opening ends the program now.
void SettleTemporary(int slot, bool created) {
    if (slot < 0) {
        return;
    }
    g_temporaries[slot].state = created ? kSlotActive : kSlotFree;
    if (const int signalNumber = g_pendingSignal.load(); signalNumber != 0) {
        EndOnSignal(signalNumber);
    }
}

// The process's file-creation mask, read from /proc/self/status: setting the mask to learn it
// would change it for a moment under the batch tool's other saving threads. Where the kernel
// does not tell, the strictest mask stands in, so that a new file is never more open than the
// user asked for.
mode_t CurrentUmask() {
    constexpr mode_t kStrictest = 077;
    std::string status;
    FileProblem problem = FileProblem::None;
    if (!ReadRegularFile("/proc/self/status", 1 << 16, status, problem)) {
        return kStrictest;
    }
    const size_t at = status.find("\nUmask:");
    if (at == std::string::npos) {
        return kStrictest;
    }
    char* end = nullptr;
    const unsigned long mask = std::strtoul(status.c_str() + at + 7, &end, 8);
    if (end == status.c_str() + at + 7 || mask > 0777) {
        return kStrictest;
    }
    return static_cast<mode_t>(mask);
}

// One replacement of a target file: the temporary file beside it, written through its
// descriptor, then renamed over the target. The first error of any step is kept; a
// replacement that is not committed removes its temporary file.
class Replacement {
public:
    Replacement(const QString& path, const PictureSaver::WriteBytes& write,
                const PictureSaver::TemporaryNumber& number)
        : m_write(write), m_number(number) {
        // A link is followed, so that the file it points to is replaced and the link stays.
        m_target = PathToLocalName(path);
        struct stat link {};
        struct stat pointed {};
        if (::lstat(m_target.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
            ::stat(m_target.constData(), &pointed) == 0) {
            if (char* real = ::realpath(m_target.constData(), nullptr)) {
                m_target = QByteArray(real);
                std::free(real);
            }
        }
    }

    ~Replacement() { Abandon(); }

    // Checks the target and creates the temporary file. On failure the result says why.
    bool Begin(SaveResult& failure, int32_t format) {
        m_exists = ::stat(m_target.constData(), &m_existing) == 0;
        // A file without its owner's write permission is read-only for every user, root
        // included, as it is for a delete; the kernel's answer covers the others.
        if (m_exists && (!(m_existing.st_mode & S_IWUSR) ||
                         (::access(m_target.constData(), W_OK) != 0 && errno != ENOENT))) {
            failure =
                Failure(kErrReadOnlyFile, QString::fromLatin1(DocumentErrorText(kErrReadOnlyFile)),
                        modFreeImage::kFlagWarning, format);
            return false;
        }
        const int slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash >= 0 ? m_target.left(slash + 1) : QByteArray();
        const QByteArray name = slash >= 0 ? m_target.mid(slash + 1) : m_target;
        int error = 0;
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const QByteArray candidate =
                folder + '.' + name.left(40) + '.' + QByteArray::number(m_number(), 16) + ".tmp";
            m_slot = ClaimTemporary(candidate);
            // Private until it is complete; its final mode is set through the descriptor.
            m_fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
            error = errno;
            if (m_fd >= 0) {
                m_temporary = candidate;
            }
            SettleTemporary(m_slot, m_fd >= 0);
            if (m_fd < 0) {
                m_slot = -1;
                if (error != EEXIST) {
                    break;
                }
            }
        }
        if (m_fd < 0) {
            const QString where =
                LocalNameToPath(folder.isEmpty() ? QByteArray(".") : folder.chopped(1));
            failure = Failure(kErrSaveFailed,
                              QStringLiteral("Cannot write to the folder \"") + where +
                                  QStringLiteral("\": ") + SystemReason(error),
                              modFreeImage::kFlagCritical, format);
            return false;
        }
        return true;
    }

    int Descriptor() const { return m_fd; }

    // Writes all bytes through the write call; false (and the error kept) when any fails.
    bool Write(const void* data, size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && m_error == 0) {
            const ssize_t written = m_write(m_fd, bytes, size);
            if (written < 0) {
                if (errno != EINTR) {
                    m_error = errno;
                }
            } else if (written == 0) {
                m_error = EIO;
            } else {
                bytes += written;
                size -= static_cast<size_t>(written);
            }
        }
        return m_error == 0;
    }

    // Records a failure; 0 stands for the encoder's own refusal, which has no system reason.
    void Fail(int error) {
        if (m_error == 0) {
            m_error = error != 0 ? error : kEncoderRefused;
        }
    }
    static constexpr int kEncoderRefused = -1;
    int Error() const { return m_error; }

    // Gives the file the target's owner and mode (a new file the usual mode), syncs, closes
    // and renames it over the target. False when any step failed, the target untouched.
    bool Commit() {
        if (m_error == 0) {
            if (m_exists) {
                // Only root may give a file away; for others the call fails and the file
                // stays theirs, as a file they create always is.
                if (::geteuid() == 0 && ::fchown(m_fd, m_existing.st_uid, m_existing.st_gid) != 0) {
                    m_error = errno;
                }
            }
            const mode_t mode = m_exists ? (m_existing.st_mode & 0777) : (0666 & ~CurrentUmask());
            if (m_error == 0 && ::fchmod(m_fd, mode) != 0) {
                m_error = errno;
            }
        }
        if (m_error == 0 && ::fsync(m_fd) != 0) {
            m_error = errno;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && m_error == 0) {
            m_error = errno;
        }
        if (m_error == 0 && ::rename(m_temporary.constData(), m_target.constData()) != 0) {
            m_error = errno;
        }
        if (m_error != 0) {
            return false;
        }
        ReleaseTemporary(m_slot);
        m_slot = -1;
        m_temporary.clear();
        SyncFolder();
        return true;
    }

private:
    void Abandon() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_temporary.isEmpty()) {
            ::unlink(m_temporary.constData());
            m_temporary.clear();
        }
        ReleaseTemporary(m_slot);
        m_slot = -1;
    }

    // The rename itself reaches the disk with the folder; a failure here loses nothing.
    void SyncFolder() const {
        const int slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? m_target.left(slash) : QByteArray(".");
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    const PictureSaver::WriteBytes& m_write;
    const PictureSaver::TemporaryNumber& m_number;
    QByteArray m_target;
    QByteArray m_temporary;
    struct stat m_existing {};
    bool m_exists = false;
    int m_fd = -1;
    int m_error = 0;
    int m_slot = -1;
};

// Where FreeImage's writes go: the replacement, through the eXIf inserter when a PNG gets an
// EXIF block.
struct Output {
    Replacement& file;
    std::optional<format::PngChunkInserter> png;
};

// FreeImage's I/O callbacks over the replacement's descriptor; a failed call is recorded, so
// that a write FreeImage does not check (the last one, at the end of a file) still counts.
unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* output = static_cast<Output*>(handle);
    const size_t bytes = static_cast<size_t>(size) * count;
    const bool ok = output->png ? output->png->Write(static_cast<const char*>(buffer), bytes)
                                : output->file.Write(buffer, bytes);
    return ok ? count : 0;
}

unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    Replacement& replacement = static_cast<Output*>(handle)->file;
    if (size == 0) {
        return 0;
    }
    const ssize_t got = ::read(replacement.Descriptor(), buffer, static_cast<size_t>(size) * count);
    if (got < 0) {
        replacement.Fail(errno);
        return 0;
    }
    return static_cast<unsigned>(static_cast<size_t>(got) / size);
}

int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
    Replacement& replacement = static_cast<Output*>(handle)->file;
    if (::lseek(replacement.Descriptor(), offset, origin) < 0) {
        replacement.Fail(errno);
        return -1;
    }
    return 0;
}

long DLL_CALLCONV TellProc(fi_handle handle) {
    Replacement& replacement = static_cast<Output*>(handle)->file;
    return static_cast<long>(::lseek(replacement.Descriptor(), 0, SEEK_CUR));
}

// The saver's own writers reach the file through the same output as FreeImage's writer.
class OutputTarget final : public format::WriteTarget {
public:
    explicit OutputTarget(Output& output) : m_output(output) {}

    bool Write(const void* data, size_t size) override {
        return m_output.png ? m_output.png->Write(static_cast<const char*>(data), size)
                            : m_output.file.Write(data, size);
    }
    bool Seek(uint64_t offset) override {
        return Checked(::lseek(Fd(), static_cast<off_t>(offset), SEEK_SET));
    }
    bool SeekToEnd() override { return Checked(::lseek(Fd(), 0, SEEK_END)); }
    uint64_t Position() override {
        const off_t at = ::lseek(Fd(), 0, SEEK_CUR);
        return at < 0 ? 0 : static_cast<uint64_t>(at);
    }
    uint64_t Size() override {
        struct stat info {};
        return ::fstat(Fd(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    }
    size_t Read(void* data, size_t size) override {
        const ssize_t got = ::read(Fd(), data, size);
        if (got < 0) {
            m_output.file.Fail(errno);
            return 0;
        }
        return static_cast<size_t>(got);
    }

private:
    int Fd() const { return m_output.file.Descriptor(); }
    bool Checked(off_t result) {
        if (result < 0) {
            m_output.file.Fail(errno);
            return false;
        }
        return true;
    }
    Output& m_output;
};

// Writes the picture with the saver's own writer for the format.
bool WriteDirect(format::DirectWriter writer, const Picture& picture, int32_t flags,
                 const PictureMetadata* metadata, int threads, Output& output) {
    format::WriterMetadata blocks;
    if (metadata != nullptr) {
        // PNG and TIFF files get the EXIF block from the saver, after the writer.
        if (writer == format::DirectWriter::Jpeg || writer == format::DirectWriter::Webp) {
            blocks.exif = metadata->exif;
        }
        blocks.icc = metadata->icc;
        blocks.xmp = metadata->xmp;
        // FreeImage's TIFF and WebP writers leave the comment out.
        if (writer == format::DirectWriter::Jpeg || writer == format::DirectWriter::Png) {
            blocks.comment = metadata->comment;
        }
    }
    const QImage plain = PlainPicture(picture);
    OutputTarget target(output);
    switch (writer) {
    case format::DirectWriter::Jpeg:
        return format::WriteJpeg(plain, flags, blocks, threads, target);
    case format::DirectWriter::Png:
        return format::WritePng(plain, flags, blocks, threads, target);
    case format::DirectWriter::Tiff:
        return format::WriteTiff(plain, blocks, threads, target);
    case format::DirectWriter::Webp:
        return format::WriteWebp(plain, flags, blocks, target);
    case format::DirectWriter::None:
        break;
    }
    return false;
}

// Adds the EXIF block's tags to the TIFF file FreeImage has just written. A block that does
// not hold together is left out and the file stays as written; a failed write fails the save.
void AddExifToTiff(Replacement& file, const std::string& exif) {
    const int fd = file.Descriptor();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.Fail(errno);
        return;
    }
    const auto readAt = [fd](uint64_t offset, void* buffer, size_t size) {
        return ::pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    const std::optional<format::TiffExifPatch> patch =
        format::TiffExifPatchFor(readAt, static_cast<uint64_t>(info.st_size), exif);
    if (!patch) {
        return;
    }
    if (::lseek(fd, 0, SEEK_END) < 0 || ::lseek(fd, 0, SEEK_CUR) != info.st_size) {
        file.Fail(errno != 0 ? errno : EIO);
        return;
    }
    if (!file.Write(patch->appendix.data(), patch->appendix.size())) {
        return;
    }
    if (::lseek(fd, 4, SEEK_SET) < 0) {
        file.Fail(errno);
        return;
    }
    file.Write(patch->firstDirectory.data(), patch->firstDirectory.size());
}

SaveResult Written(Replacement& replacement, bool encoderOk, int32_t format) {
    if (!encoderOk) {
        replacement.Fail(0);
    }
    if (!replacement.Commit()) {
        const QString reason = replacement.Error() == Replacement::kEncoderRefused
                                   ? QString::fromLatin1(DocumentErrorText(kErrSaveFailed))
                                   : SystemReason(replacement.Error());
        return Failure(kErrSaveFailed, reason, modFreeImage::kFlagCritical, format);
    }
    SaveResult result;
    result.ok = true;
    result.format = format;
    return result;
}

} // namespace

PictureSaver::PictureSaver()
    : m_write([](int fd, const void* data, size_t size) { return ::write(fd, data, size); }),
      m_number([] { return QRandomGenerator::global()->generate(); }),
      m_threads(std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {}

int32_t PictureSaver::FormatFor(const QString& path, int32_t fifType) {
    if (fifType != -1) {
        return fifType;
    }
    return format::FifFromExtension(path.toStdString());
}

SaveResult PictureSaver::Save(const Picture& picture, const QString& path, int32_t quality,
                              int32_t fifType, const PictureMetadata* metadata) const {
    if (picture.isNull()) {
        return Failure(kErrNoPicture, QString::fromLatin1(DocumentErrorText(kErrNoPicture)),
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
    try {
        const format::DirectWriter direct = format::DirectWriterFor(format, quality);
        DibPtr image;
        if (direct == format::DirectWriter::None) {
            image = ImageForFormat(picture, format);
        }
        if (direct == format::DirectWriter::None && !image) {
            return Failure(
                modFreeImage::kErrConvertBitmap,
                QString::fromLatin1(modFreeImage::DecodeErrorText(modFreeImage::kErrConvertBitmap)),
                modFreeImage::kFlagWarning, format);
        }
        if (image && metadata != nullptr) {
            AttachMetadata(image.get(), *metadata);
        }
        Replacement replacement(path, m_write, m_number);
        SaveResult failure;
        if (!replacement.Begin(failure, format)) {
            return failure;
        }
        // The JPEG and WebP writers put the EXIF block in themselves; PNG and TIFF files get it
        // here.
        const std::string exif = metadata != nullptr ? metadata->exif.toStdString() : std::string();
        Output output{replacement, std::nullopt};
        if (format == FIF_PNG && !exif.empty()) {
            output.png.emplace(format::PngExifChunk(exif),
                               [&replacement](const char* data, size_t size) {
                                   return replacement.Write(data, size);
                               });
        }
        bool encoded = false;
        if (image) {
            FreeImageIO io{ReadProc, WriteProc, SeekProc, TellProc};
            encoded = FreeImage_SaveToHandle(static_cast<FREE_IMAGE_FORMAT>(format), image.get(),
                                             &io, static_cast<fi_handle>(&output), quality) != 0;
            image.reset();
        } else {
            encoded = WriteDirect(direct, picture, quality, metadata, m_threads, output);
        }
        if (encoded && output.png) {
            encoded = output.png->Finish();
        }
        if (encoded && format == FIF_TIFF && !exif.empty()) {
            AddExifToTiff(replacement, exif);
        }
        return Written(replacement, encoded, format);
    } catch (const std::exception&) {
        return Failure(
            modFreeImage::kErrUnknown,
            QString::fromLatin1(modFreeImage::DecodeErrorText(modFreeImage::kErrUnknown)),
            modFreeImage::kFlagCritical, format);
    }
}

SaveResult PictureSaver::CopyFile(const QString& source, const QString& path,
                                  int32_t format) const {
    const int in = ::open(PathToLocalName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return Failure(kErrSaveFailed, SystemReason(errno), modFreeImage::kFlagCritical, format);
    }
    Replacement replacement(path, m_write, m_number);
    SaveResult failure;
    if (!replacement.Begin(failure, format)) {
        ::close(in);
        return failure;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            replacement.Fail(errno);
            break;
        }
        if (got == 0 || !replacement.Write(buffer, static_cast<size_t>(got))) {
            break;
        }
    }
    ::close(in);
    return Written(replacement, true, format);
}

void PictureSaver::RemoveTemporaryOnSignals() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signalNumber, RemoveActiveTemporaries);
    }
}

} // namespace orv
