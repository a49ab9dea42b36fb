// The block copier and its bar: progress per block, temporary names, room on the target,
// cancelling, moves, and the target never left half-written or silently replaced.

#include "common/Format.h"
#include "common/Paths.h"
#include "common/PropertyBag.h"
#include "viewer/widgets/FileCopier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace orv::viewer {
namespace {

// Fills the buffer with i * 7 mod 251, a pattern whose period of 251 does not divide the
// 16384-byte block (16384 mod 251 is 69), so a block written at the wrong offset or written twice
// breaks the comparison.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

// The file closes when it goes out of scope, so the bytes are on disk before the engine opens
// them; a failed open ends only this helper, and the calling test goes on but is marked failed.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as "<missing>", so it never compares equal to an empty file,
// which readAll returns as an empty array.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An engine whose bar, clock and free-space figure are recorded or scripted.
class CopyEngineTest : public ::testing::Test {
protected:
    // Info copies each report, then moves the scripted clock on by clockStep, and only then runs
    // the onInfo hook, so a hook sees the copy paused between blocks; FreeBytes answers freeBytes
    // for any path.
    CopyEngineTest() {
        engine.Display = [this](int16_t percent) { shown.push_back(percent); };
        engine.Info = [this](CopyProgress& progress) {
            infos.push_back(progress);
            now += clockStep;
            if (onInfo) {
                onInfo();
            }
        };
        engine.Clock = [this] { return now; };
        engine.FreeBytes = [this](const QString&) { return freeBytes; };
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    // Temporary copies are named after the target with a number and ".tmp", as in dst.bin1.tmp, so
    // any match left after a call is a temporary that was not removed.
    QStringList Leftovers() const {
        return QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    }

    QTemporaryDir dir;
    FileCopyEngine engine;
    std::vector<int16_t> shown;
    std::vector<CopyProgress> infos;
    std::function<void()> onInfo;
    double now = 100.0;
    double clockStep = 0.0;
    // Far above any file used here, so the room check passes unless a test lowers it.
    double freeBytes = 1e15;
};

TEST_F(CopyEngineTest, BlocksDrawTheBarAndReportAfterEveryBlockButTheLast) {
    const QByteArray bytes = Pattern(100000);
    Write(Path("src.bin"), bytes);
    ASSERT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyOk);
    // 100000 bytes in 16384-byte blocks make six full blocks and a last block of 1696 bytes; each
    // full block draws its share rounded up, so 16384 / 100000 = 16.4 % is shown as 17; the last
    // block draws nothing, and the bar is reset to 0 when done.
    EXPECT_EQ(shown, (std::vector<int16_t>{17, 33, 50, 66, 82, 99, 0}));
    ASSERT_EQ(infos.size(), 6u);
    EXPECT_EQ(infos[0].cSizeTotal, 100000);
    EXPECT_EQ(infos[0].SizeTotal, FormatByteSize(100000));
    EXPECT_EQ(infos[0].cSizeDone, 16384);
    EXPECT_EQ(infos[0].cSizeLeft, 100000 - 16384);
    // The sixth report comes after six full blocks, 6 * 16384 = 98304 bytes.
    EXPECT_EQ(infos[5].SizeDone, FormatByteSize(98304));
    EXPECT_EQ(Read(Path("dst.bin")), bytes);
    // On success the temporary copy does not stay behind.
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(CopyEngineTest, SpeedStaysAtZeroUntilTheElapsedTimeRoundsToASecond) {
    Write(Path("src.bin"), Pattern(100000));
    // Each block takes half a second: elapsed 0, 0.5, 1.0, 1.5, 2.0, 2.5 at the six reports.
    now = 0;
    clockStep = 0.5;
    ASSERT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyOk);
    // Unlike the speed, the time left at the second report uses the unrounded 0.5 s.
    ASSERT_EQ(infos.size(), 6u);
    EXPECT_EQ(infos[1].KBPerSecond, FormatByteSize(0));     // 0.5 s rounds to 0
    EXPECT_EQ(infos[2].KBPerSecond, FormatByteSize(49152)); // 49152 bytes in 1 s
    // Speed is bytes done over the elapsed seconds rounded to a whole number: the fourth report
    // has 65536 bytes over round(1.5) = 2 s, which is 32768 per second.
    EXPECT_EQ(infos[3].KBPerSecond, FormatByteSize(32768)); // 1.5 s rounds to 2
    EXPECT_EQ(infos[4].ElapsedTime, QStringLiteral("00:00:02"));
    // 32768 of 100000 bytes took 0.5 s: the rest takes 67232 / 32768 * 0.5 s.
    EXPECT_EQ(infos[1].TimeLeft, FormatSeconds(67232.0 / 32768 * 0.5, false, 0));
}

// Up to one block means the last block is also the first, so no report is made; each size gets its
// own target because overwrite is off and an earlier target would be refused.
TEST_F(CopyEngineTest, SmallAndEmptySourcesAreCopiedWithoutAnyReport) {
    for (const qint64 size : {qint64{0}, qint64{100}, qint64{16384}}) {
        shown.clear();
        infos.clear();
        const QString target = Path(QStringLiteral("dst%1.bin").arg(size));
        Write(Path("src.bin"), Pattern(size));
        ASSERT_EQ(engine.CopyFile(Path("src.bin"), target, 16384, false), CopyOk) << size;
        EXPECT_EQ(shown, std::vector<int16_t>{0}) << size;
        EXPECT_TRUE(infos.empty()) << size;
        EXPECT_EQ(Read(target), Pattern(size)) << size;
    }
}

TEST_F(CopyEngineTest, ATakenTemporaryNameIsSkippedAndKept) {
    Write(Path("src.bin"), Pattern(40000));
    // The first temporary name is already taken by a file the engine did not make.
    Write(Path("dst.bin1.tmp"), "someone else's");
    bool secondNameUsed = false;
    // The hook runs mid-copy (40000 bytes give two reports), the only time the temporary exists.
    onInfo = [&] { secondNameUsed = QFileInfo::exists(Path("dst.bin2.tmp")); };
    ASSERT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyOk);
    EXPECT_TRUE(secondNameUsed);
    EXPECT_EQ(Read(Path("dst.bin1.tmp")), QByteArray("someone else's"));
    // The second temporary is gone after the copy, while the foreign first one stays untouched.
    EXPECT_FALSE(QFileInfo::exists(Path("dst.bin2.tmp")));
    EXPECT_EQ(Read(Path("dst.bin")), Pattern(40000));
}

TEST_F(CopyEngineTest, FreeSpaceEqualToTheSizeIsEnoughOneByteLessIsNot) {
    Write(Path("src.bin"), Pattern(5000));
    freeBytes = 4999;
    // The room needed is the file size, so 4999 free bytes for 5000 are refused before anything is
    // created.
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyNoRoom);
    EXPECT_FALSE(QFileInfo::exists(Path("dst.bin")));
    EXPECT_TRUE(Leftovers().isEmpty());
    freeBytes = 5000;
    // The refused call leaves nothing behind that would block a retry on the same engine.
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyOk);
}

TEST_F(CopyEngineTest, MissingSourceAndExistingTargetAreRefusedWithoutChanges) {
    // A missing source is refused even with overwrite on.
    EXPECT_EQ(engine.CopyFile(Path("none.bin"), Path("dst.bin"), 16384, true), CopySourceMissing);
    Write(Path("src.bin"), Pattern(10));
    Write(Path("dst.bin"), "old");
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, false), CopyTargetExists);
    EXPECT_EQ(Read(Path("dst.bin")), QByteArray("old"));
    // The source itself, spelt another way, is never deleted as an "old target".
    EXPECT_EQ(
        engine.CopyFile(Path("src.bin"), dir.path() + QStringLiteral("/./src.bin"), 16384, true),
        CopyDiskError);
    EXPECT_EQ(Read(Path("src.bin")), Pattern(10));
    // A block size of zero is refused as a disk error, and none of these refused calls leaves a
    // temporary.
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 0, true), CopyDiskError);
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(CopyEngineTest, ASourceThatIsNotARegularFileIsRefusedAtOnce) {
    // A named pipe nobody writes to would stall the copy; a device would give an empty or an
    // endless "copy". Either is refused, the old target kept and nothing left behind.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.png")).constData(), 0600), 0);
    // QFile::link makes a symbolic link here, so this source names the zero device through a link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("device.png")));
    for (const char* source : {"device.png", "pipe.png"}) {
        Write(Path("dst.png"), "old");
        EXPECT_EQ(engine.CopyFile(Path(source), Path("dst.png"), 16384, true), CopyDiskError)
            << source;
        // The old target survives although overwrite is on, so the refusal comes before anything
        // could replace it.
        EXPECT_EQ(Read(Path("dst.png")), QByteArray("old")) << source;
        EXPECT_TRUE(Leftovers().isEmpty()) << source;
    }
}

TEST_F(CopyEngineTest, CancelInTheFirstBlockRemovesTheCopyAndKeepsTheOldTarget) {
    Write(Path("src.bin"), Pattern(100000));
    Write(Path("dst.bin"), "old");
    // Cancelling at the first report stops after one block: there is one report, and the bar shows
    // 17 and then the reset to 0.
    onInfo = [this] { engine.Cancel(); };
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, true), CopyCancelled);
    EXPECT_EQ(infos.size(), 1u);
    EXPECT_EQ(shown, (std::vector<int16_t>{17, 0}));
    // With overwrite on, the old target is still kept, so replacing happens only after the copy
    // completes.
    EXPECT_EQ(Read(Path("dst.bin")), QByteArray("old"));
    EXPECT_TRUE(Leftovers().isEmpty());
    // A source that goes away mid-copy fails the same way: the old target stays.
    onInfo = [this] { QFile::resize(Path("src.bin"), 0); };
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, true), CopyDiskError);
    EXPECT_EQ(Read(Path("dst.bin")), QByteArray("old"));
    EXPECT_TRUE(Leftovers().isEmpty());
    // A new copy starts uncancelled and replaces the target once complete.
    Write(Path("src.bin"), Pattern(100000));
    onInfo = nullptr;
    // The Cancel from the first call does not carry over, and this copy runs to the end.
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, true), CopyOk);
    EXPECT_EQ(Read(Path("dst.bin")), Pattern(100000));
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(CopyEngineTest, AFileThatAppearsAtTheTargetDuringTheCopyIsNotReplaced) {
    Write(Path("src.bin"), Pattern(40000));
    // The hook puts a file at the target at the first report; the existence check keeps it from
    // writing again at the second.
    onInfo = [this] {
        if (!QFileInfo::exists(Path("dst.bin"))) {
            Write(Path("dst.bin"), "newcomer");
        }
    };
    // Overwrite covers only a target present when the call starts; one that appears later is kept
    // and the copy fails.
    EXPECT_EQ(engine.CopyFile(Path("src.bin"), Path("dst.bin"), 16384, true), CopyDiskError);
    EXPECT_EQ(Read(Path("dst.bin")), QByteArray("newcomer"));
    EXPECT_TRUE(Leftovers().isEmpty());
    // The bar is reset to 0 on failure as well.
    EXPECT_EQ(shown.back(), 0);
}

TEST_F(CopyEngineTest, AMoveOnOneFileSystemRenames) {
    Write(Path("empty.bin"), QByteArray());
    // An empty file moved on one file system shows the bar full once and then reset.
    EXPECT_EQ(engine.MoveFile(Path("empty.bin"), Path("moved.bin"), 16384, false), CopyOk);
    EXPECT_FALSE(QFileInfo::exists(Path("empty.bin")));
    EXPECT_EQ(QFileInfo(Path("moved.bin")).size(), 0);
    EXPECT_EQ(shown, (std::vector<int16_t>{100, 0}));

    Write(Path("full.bin"), Pattern(50000));
    Write(Path("taken.bin"), "old");
    // Without overwrite an existing target refuses the move; with overwrite the target is
    // replaced.
    EXPECT_EQ(engine.MoveFile(Path("full.bin"), Path("taken.bin"), 16384, false), CopyTargetExists);
    EXPECT_EQ(engine.MoveFile(Path("full.bin"), Path("taken.bin"), 16384, true), CopyOk);
    EXPECT_EQ(Read(Path("taken.bin")), Pattern(50000));
    EXPECT_FALSE(QFileInfo::exists(Path("full.bin")));
    // There are no reports at all for 50000 bytes, which copied in blocks would give two.
    EXPECT_TRUE(infos.empty());
}

TEST_F(CopyEngineTest, AMoveAcrossFileSystemsCopiesInBlocksThenDeletesTheSource) {
    // /dev/shm is a file system of its own on most Linux machines.
    QTemporaryDir other(QStringLiteral("/dev/shm/orv-move-XXXXXX"));
    // The move only crosses file systems when the two paths have different drive roots; otherwise
    // the test is skipped.
    if (!other.isValid() || DriveRootOfPath(other.path()) == DriveRootOfPath(dir.path())) {
        GTEST_SKIP() << "no second file system to move to";
    }
    Write(Path("src.bin"), Pattern(40000));
    const QString target = other.filePath(QStringLiteral("dst.bin"));
    EXPECT_EQ(engine.MoveFile(Path("src.bin"), target, 16384, false), CopyOk);
    // 40000 bytes make three blocks and so two reports, as a copy does.
    EXPECT_EQ(infos.size(), 2u);
    EXPECT_EQ(Read(target), Pattern(40000));
    EXPECT_FALSE(QFileInfo::exists(Path("src.bin")));
    // Temporaries go in the target's directory, so that is where leftovers are checked.
    EXPECT_TRUE(QDir(other.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

TEST(FileCopier, TheBarInvertsWhatItCoversAndTheCopyReportsThroughInfo) {
    FileCopier copier;
    copier.resize(200, 20);
    copier.SetShowText(false);
    // Half of the 200 pixels is filled.
    copier.UpdateDisplay(50);
    // The picture is the bar's drawing, the widget's full 200 x 20 here.
    const QImage bar = copier.Picture1();
    ASSERT_EQ(bar.size(), QSize(200, 20));
    EXPECT_EQ(bar.pixel(10, 10), qRgb(0, 0, 0));        // white under black fill: inverted
    EXPECT_EQ(bar.pixel(190, 10), qRgb(255, 255, 255)); // not covered
    copier.SetShowText(true);
    copier.UpdateDisplay(50);
    // The text straddles the bar's end: inverted (not black) on the left, drawn (not white) on
    // the right.
    bool invertedText = false;
    bool plainText = false;
    const QImage withText = copier.Picture1();
    // Any non-black pixel in the left half is inverted text, and any non-white pixel in the right
    // half is plain text.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            invertedText |= x < 100 && withText.pixel(x, y) != qRgb(0, 0, 0);
            plainText |= x >= 100 && withText.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    EXPECT_TRUE(invertedText);
    EXPECT_TRUE(plainText);

    QTemporaryDir dir;
    Write(dir.filePath("src.bin"), Pattern(100000));
    // The spy counts the widget's Info signal, emitted once per report: six for 100000 bytes in
    // 16384-byte blocks, the same as for the engine.
    QSignalSpy info(&copier, &FileCopier::Info);
    EXPECT_EQ(copier.xCopyFile(dir.filePath("src.bin"), dir.filePath("dst.bin"), 16384, false),
              CopyOk);
    EXPECT_EQ(info.count(), 6);
    // The bar's value is back at 0 once the copy ends.
    EXPECT_EQ(copier.Value(), 0);
}

TEST(FileCopier, PropertiesPersistOnlyWhenChanged) {
    FileCopier copier;
    PropertyBag defaults;
    // Properties still at their defaults are not written, so the bag stays empty.
    copier.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Values().isEmpty());
    QSignalSpy changed(&copier, &FileCopier::PropertyChanged);
    copier.SetFillColor(0x0000FF);
    copier.SetBorderStyle(1);
    copier.SetShowText(false);
    // Each of the three setters signals a change.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(copier.Picture1().width(), copier.width() - 2); // inside the border
    PropertyBag bag;
    copier.WriteProperties(bag);
    FileCopier restored;
    restored.ReadProperties(bag);
    EXPECT_EQ(restored.FillColor(), 0x0000FFu);
    EXPECT_EQ(restored.BorderStyle(), 1);
    EXPECT_FALSE(restored.ShowText());
    // Properties that were never set come back at their defaults.
    EXPECT_EQ(restored.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(restored.ForeColor(), 0x8000000Du);
}

} // namespace
} // namespace orv::viewer
