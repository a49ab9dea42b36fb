#pragma once
// The copier behind the FileCopier bar: copies or moves one file in blocks through a temporary
// file next to the target, so that the target appears under its final name only when it is
// complete. After every block it reports the percentage to draw and the progress texts. It needs
// no window: the bar, the clock and the free-space figure are hooks.

#include <QString>
#include <cstdint>
#include <functional>

namespace orv::viewer {

// Result codes of CopyFile and MoveFile.
enum CopyResult : int32_t {
    CopyOk = 0,
    CopyCancelled = 1,
    CopySourceMissing = 2,
    CopyTargetExists = 3,
    CopyNoRoom = 4,
    CopyDiskError = 5,
};

// What the Info event carries after a block: texts for people and the raw byte counts.
struct CopyProgress {
    QString TimeLeft;    // hh:mm:ss
    QString ElapsedTime; // hh:mm:ss
    QString KBPerSecond; // bytes per second as a size text ("1.52 MB")
    double cSizeTotal = 0;
    QString SizeTotal;
    double cSizeLeft = 0; // bytes of the source not read yet
    QString SizeLeft;
    double cSizeDone = 0; // bytes read so far
    QString SizeDone;
};

class FileCopyEngine {
public:
    // Draws the bar at a percentage (0..100) and lets the interface run once.
    std::function<void(int16_t percent)> Display;
    // Lets pending interface events run (before a rename-only move).
    std::function<void()> Yield;
    // Raised after every block except the last.
    std::function<void(CopyProgress&)> Info;
    // Free bytes of the file system whose mount point is given; DiskFreeBytes by default.
    std::function<double(const QString& root)> FreeBytes;
    // Seconds of a steady clock; the system's by default.
    std::function<double()> Clock;

    FileCopyEngine();

    // Copies Src to Dst (the full target path) in blocks of BufferSizeInBytes. With OvrWrite an
    // existing Dst stays until the complete copy is renamed over it, so a cancel or failure
    // leaves it as it was; without OvrWrite an existing Dst gives CopyTargetExists. Dst is
    // never the source itself (that gives CopyDiskError and changes nothing), and the finished
    // copy never replaces a file that appeared at Dst meanwhile. A source that is not a
    // regular file (a named pipe, a device) gives CopyDiskError at once, without a target.
    int32_t CopyFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                     bool OvrWrite);
    // Moves Src to Dst: a rename on the same file system, else a block copy as above and then
    // the source deleted (only once the target is in place).
    int32_t MoveFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                     bool OvrWrite);
    // Stops a copy after the block in progress.
    void Cancel() { m_cancelRequested = true; }

private:
    // The checks shared by copy and move: source present, room on the target, target free
    // (or, with OvrWrite, to be replaced at the end). CopyOk when the operation may go on.
    int32_t Prepare(const QString& Src, const QString& Dst, bool OvrWrite);
    // The start of copy and move: forgets an earlier cancel request, runs Prepare and clears
    // the bar after a disk error.
    int32_t Begin(const QString& Src, const QString& Dst, bool OvrWrite);
    // The block copy into a temporary file and the rename to Dst.
    int32_t CopyBlocks(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                       double start);
    void Show(int16_t percent);

    bool m_cancelRequested = false;
    // The target existed and is to be replaced by the finished copy.
    bool m_replaceTarget = false;
};

} // namespace orv::viewer
