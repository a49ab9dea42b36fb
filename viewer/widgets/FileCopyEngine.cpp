#include "viewer/widgets/FileCopyEngine.h"

#include "common/Files.h"
#include "common/Format.h"
#include "common/Paths.h"
#include "common/core/RegularFile.h"
#include "common/core/Rounding.h"
#include "common/core/SteadyClock.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orv::viewer {

namespace {

// Temporary names tried next to the target: Dst1.tmp .. Dst10000.tmp.
constexpr int kMaxTemporaryNumber = 10000;

// Creates the first free temporary file for Dst and names it in tempName; false when none could
// be made. The exclusive create never writes into a name taken meanwhile, nor through a link.
bool OpenTemporary(const QString& Dst, QFile& temp, QString& tempName) {
    for (int i = 1; i <= kMaxTemporaryNumber; ++i) {
        const QString candidate = Dst + QString::number(i) + QStringLiteral(".tmp");
        const int fd = ::open(PathToLocalName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (!temp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(PathToLocalName(candidate).constData());
            return false;
        }
        tempName = candidate;
        return true;
    }
    return false;
}

} // namespace

FileCopyEngine::FileCopyEngine()
    : FreeBytes([](const QString& root) { return DiskFreeBytes(root); }),
      Clock([] { return static_cast<double>(SteadyMilliseconds()) / 1000.0; }) {}

void FileCopyEngine::Show(int16_t percent) {
    if (Display) {
        Display(percent);
    }
}

int32_t FileCopyEngine::Prepare(const QString& Src, const QString& Dst, bool OvrWrite) {
    if (!FileExistsCheck(Src)) {
        return CopySourceMissing;
    }
    const double size = static_cast<double>(FileSizeOf(Src));
    if (FreeBytes(DriveRootOfPath(Dst)) < size) {
        return CopyNoRoom;
    }
    if (!FileExistsCheck(Src)) {
        return CopySourceMissing;
    }
    m_replaceTarget = false;
    if (FileExistsCheck(Dst)) {
        if (!OvrWrite) {
            return CopyTargetExists;
        }
        // Replacing a "target" that is the source itself would destroy the only copy.
        if (SameFileCheck(Src, Dst)) {
            return CopyDiskError;
        }
        m_replaceTarget = true;
    }
    return CopyOk;
}

int32_t FileCopyEngine::Begin(const QString& Src, const QString& Dst, bool OvrWrite) {
    m_cancelRequested = false;
    const int32_t prepared = Prepare(Src, Dst, OvrWrite);
    if (prepared == CopyDiskError) {
        Show(0);
    }
    return prepared;
}

int32_t FileCopyEngine::CopyFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                                 bool OvrWrite) {
    const double start = Clock();
    const int32_t prepared = Begin(Src, Dst, OvrWrite);
    if (prepared != CopyOk) {
        return prepared;
    }
    return CopyBlocks(Src, Dst, BufferSizeInBytes, start);
}

int32_t FileCopyEngine::MoveFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                                 bool OvrWrite) {
    const double start = Clock();
    const int32_t prepared = Begin(Src, Dst, OvrWrite);
    if (prepared != CopyOk) {
        return prepared;
    }
    // Mount points are compared exactly: they are paths of a case-sensitive file system.
    if (DriveRootOfPath(Src) == DriveRootOfPath(Dst)) {
        if (Yield) {
            Yield();
        }
        if (m_cancelRequested) {
            return CopyCancelled;
        }
        const bool moved = m_replaceTarget ? ::rename(PathToLocalName(Src).constData(),
                                                      PathToLocalName(Dst).constData()) == 0
                                           : MoveFileFast(Src, Dst);
        if (moved) {
            Show(100);
            Show(0);
            return CopyOk;
        }
        Show(0);
        return CopyDiskError;
    }
    const int32_t copied = CopyBlocks(Src, Dst, BufferSizeInBytes, start);
    if (copied != CopyOk) {
        return copied;
    }
    return RemoveFile(Src) ? CopyOk : CopyDiskError;
}

int32_t FileCopyEngine::CopyBlocks(const QString& Src, const QString& Dst,
                                   int32_t BufferSizeInBytes, double start) {
    QFile source(Src);
    QFile temp;
    QString tempName;
    bool tempCreated = false;
    const auto fail = [&] {
        source.close();
        Show(0);
        if (tempCreated) {
            temp.close();
            RemoveFile(tempName);
        }
        return CopyDiskError;
    };
    // A block size below one byte would never finish.
    if (BufferSizeInBytes < 1) {
        return fail();
    }
    // Only a regular file is copied: a named pipe would stall the copy until a writer came,
    // and a device has no end or no size, so neither gives a copy of a file.
    FileProblem problem = FileProblem::None;
    const int fd = OpenRegularFile(PathToLocalName(Src).constData(), problem);
    if (fd < 0) {
        return fail();
    }
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail();
    }
    tempCreated = OpenTemporary(Dst, temp, tempName);
    if (!tempCreated) {
        return fail();
    }
    const qint64 size = source.size();
    // The percentage is worked out in single precision, as the bar's arithmetic is defined.
    const float total = static_cast<float>(size);
    QByteArray buffer(BufferSizeInBytes, Qt::Uninitialized);
    double speed = 0;
    do {
        const qint64 rest = size - source.pos();
        const qint64 wanted = std::min<qint64>(rest, BufferSizeInBytes);
        const qint64 read = source.read(buffer.data(), wanted);
        if (read < 0 || temp.write(buffer.constData(), read) != read) {
            return fail();
        }
        const qint64 written = temp.pos();
        const float left = total - static_cast<float>(written);
        if (left > 0 && total > 0) {
            Show(static_cast<int16_t>(100 - static_cast<int>(100 * left / total)));
            const double elapsed = Clock() - start;
            const double timeLeft = left / static_cast<double>(written) * elapsed;
            const double wholeSeconds = RoundHalfEven(elapsed);
            if (written > 0 && wholeSeconds > 0) {
                speed = RoundHalfEven(static_cast<double>(written) / wholeSeconds);
            }
            const double done = static_cast<double>(source.pos());
            CopyProgress progress{FormatSeconds(timeLeft, false, 0),
                                  FormatSeconds(elapsed, false, 0),
                                  FormatByteSize(speed),
                                  static_cast<double>(size),
                                  FormatByteSize(static_cast<double>(size)),
                                  static_cast<double>(size) - done,
                                  FormatByteSize(static_cast<double>(size) - done),
                                  done,
                                  FormatByteSize(done)};
            if (Info) {
                Info(progress);
            }
        }
        if (m_cancelRequested) {
            source.close();
            temp.close();
            RemoveFile(tempName);
            Show(0);
            return CopyCancelled;
        }
    } while (source.pos() != size && !source.atEnd());

    // A source that shrank during the copy gives an incomplete copy, never a target.
    if (source.pos() != size) {
        return fail();
    }
    source.close();
    // The copy must be on the disk before it takes the target's place.
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        return fail();
    }
    temp.close();
    if (temp.error() != QFileDevice::NoError) {
        return fail();
    }
    // An old target is replaced in one step, only now that the copy is complete. Otherwise
    // the rename never replaces a file that appeared at Dst during the copy; if it cannot be
    // made, the copy is reported as failed rather than left under its temporary name.
    const bool placed = m_replaceTarget ? ::rename(PathToLocalName(tempName).constData(),
                                                   PathToLocalName(Dst).constData()) == 0
                                        : RenameInSameFolder(tempName, Dst);
    if (!placed) {
        return fail();
    }
    Show(0);
    return CopyOk;
}

} // namespace orv::viewer
