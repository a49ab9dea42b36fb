// Saving through FreeImage (formats, the dialog's extension rule, the error table, and that a
// failed save never damages the file it was to replace), the clipboard, ShellExecute and the
// file dialog pass-through.

#include "ControlFixtures.h"
#include "common/testing/ScriptedDialogService.h"

#include <FreeImage.h>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

using testing::EventRecorder;
using testing::GradientPicture;
using testing::ShowAtSize;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PictureSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ShowAtSize(control, 40, 40);
        control.SetPicture(source);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    ScriptedDialogService dialogs;
    QTemporaryDir dir;
    OrvPicture control;
    const QImage source = GradientPicture(7, 5);
};

TEST_F(PictureSave, EverySaveableFormatWritesAPictureThatReadsBack) {
    // Formats that keep the pixels exactly; JPEG is lossy, WBMP takes one bit a pixel only.
    const QStringList exact = {"BMP", "PPM", "PPMRAW", "PNG", "TIF"};
    const QStringList refused = {"WBMP"};
    const FormatRegistry& formats = control.Formats();
    int saveable = 0;
    for (int32_t i = 0; i < formats.FreeImageFormatCount(); ++i) {
        if (!formats.FreeImageFormatCanSave(i)) {
            continue;
        }
        ++saveable;
        const QString ext = formats.FreeImageFormatExtension(i, 0);
        QString path = Path(QStringLiteral("round.") + ext.toLower());
        const bool ok = control.SaveFreeImage(path, 0);
        if (refused.contains(ext)) {
            EXPECT_FALSE(ok) << ext.toStdString();
            EXPECT_EQ(control.LastErrorCode(), 900);
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_TRUE(ok) << ext.toStdString();
        OrvPicture reader;
        ASSERT_TRUE(reader.LoadFreeImage(path, -1, true)) << ext.toStdString();
        const QImage back = reader.GetPicture();
        ASSERT_EQ(back.size(), source.size()) << ext.toStdString();
        if (exact.contains(ext)) {
            EXPECT_EQ(back, source) << ext.toStdString();
        }
    }
    EXPECT_EQ(saveable, 12);
}

TEST_F(PictureSave, JpegQualityIsPassedOn) {
    QString low = Path(QStringLiteral("low.jpg"));
    QString high = Path(QStringLiteral("high.jpg"));
    control.SetPicture(GradientPicture(64, 64));
    ASSERT_TRUE(control.SaveFreeImage(low, 10));
    ASSERT_TRUE(control.SaveFreeImage(high, 95));
    EXPECT_LT(QFileInfo(low).size(), QFileInfo(high).size());
}

TEST_F(PictureSave, TypedNameGetsTheChosenFilterExtension) {
    struct Case {
        const char* typed;
        int32_t filter;
        const char* saved;
        int32_t format;
    };
    const Case cases[] = {
        {"photo", 9, "photo.JPG", 2},           {"photo.jpg", 9, "photo.jpg", 2},
        {"photo.jpeg", 9, "photo.jpeg.JPG", 2}, {"pic.PNG", 10, "pic.PNG", 13},
        {"pic.bmp", 10, "pic.bmp.PNG", 13},
    };
    for (const Case& c : cases) {
        dialogs.QueueFileDialogAnswer(Path(QString::fromLatin1(c.typed)), c.filter);
        QSignalSpy saves(&control, &OrvPicture::SaveImage);
        QString path;
        ASSERT_TRUE(control.SaveFreeImage(path)) << c.typed;
        EXPECT_EQ(path, Path(QString::fromLatin1(c.saved)));
        EXPECT_TRUE(QFile::exists(path)) << c.saved;
        EXPECT_EQ(control.CurrentFile(), path);
        ASSERT_EQ(saves.count(), 1);
        EXPECT_EQ(saves[0][1].toInt(), c.format);
    }
    // A picture without a file starts on no filter; the typed name then stays as it is.
    control.SetPicture(source);
    control.Document().SetCurrentFile(QString());
    dialogs.QueueFileDialogAnswer(Path(QStringLiteral("plain.png")));
    QString path;
    ASSERT_TRUE(control.SaveFreeImage(path));
    EXPECT_EQ(dialogs.Calls().last().filterIndex, -1);
    EXPECT_EQ(path, Path(QStringLiteral("plain.png")));
}

TEST_F(PictureSave, DialogStartsOnTheFilterAndNameOfTheCurrentFile) {
    QString tif = Path(QStringLiteral("cat.tif"));
    ASSERT_TRUE(control.SaveFreeImage(tif));
    ASSERT_TRUE(control.LoadFreeImage(tif));
    EventRecorder recorder(control);
    QString path;
    EXPECT_TRUE(control.SaveFreeImage(path)); // cancelled: true, nothing else
    ASSERT_EQ(dialogs.Calls().size(), 1);
    const DialogCall& call = dialogs.Calls()[0];
    EXPECT_TRUE(call.saveDialog);
    EXPECT_EQ(call.title, QStringLiteral("Save Picture..."));
    EXPECT_EQ(call.flags, 2);
    EXPECT_EQ(call.filterIndex, 11);
    EXPECT_EQ(call.fileName, QStringLiteral("cat.tif"));
    EXPECT_TRUE(call.initialDir.isEmpty());
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(PictureSave, ErrorsOfTheTable) {
    QString keep = Path(QStringLiteral("keep.png"));
    ASSERT_TRUE(control.SaveFreeImage(keep));

    QString gif = QStringLiteral("/a/b.gif");
    EXPECT_FALSE(control.SaveFreeImage(gif));
    EXPECT_EQ(control.LastErrorCode(), 101);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("File format not supported (gif)"));
    EXPECT_EQ(control.LastErrorFlag(), 48);
    EXPECT_EQ(control.CurrentFile(), keep);

    QString forced = Path(QStringLiteral("forced.gif"));
    EXPECT_TRUE(control.SaveFreeImage(forced, 85, FIF_PNG)); // a given format is trusted
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(forced).constData(), 0), FIF_PNG);

    OrvPicture empty;
    QString path = Path(QStringLiteral("none.png"));
    EXPECT_FALSE(empty.SaveFreeImage(path));
    EXPECT_EQ(empty.LastErrorCode(), 400);
    EXPECT_EQ(empty.LastErrorDescription(), QStringLiteral("There is no picture to save"));
    EXPECT_EQ(empty.LastErrorFlag(), 48);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

TEST_F(PictureSave, UseNewFilenameFalseKeepsTheCurrentFileAndRaisesOnlySaveImage) {
    QString first = Path(QStringLiteral("first.bmp"));
    ASSERT_TRUE(control.SaveFreeImage(first));
    EventRecorder recorder(control);
    QSignalSpy saves(&control, &OrvPicture::SaveImage);
    QString copy = Path(QStringLiteral("copy.png"));
    ASSERT_TRUE(control.SaveFreeImage(copy, 85, -1, false));
    EXPECT_EQ(control.CurrentFile(), first);
    EXPECT_TRUE(recorder.events.isEmpty());
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves[0][0].toString(), copy);
    EXPECT_EQ(saves[0][1].toInt(), FIF_PNG);
}

TEST_F(PictureSave, FailedWriteLeavesTheExistingFileByteIdenticalAndNoTemporaryFile) {
    const QString target = Path(QStringLiteral("precious.png"));
    const QByteArray original("the original bytes of the file");
    WriteAll(target, original);
    control.Saver().SetWriteFunction([](int32_t, FIBITMAP*, const char* path, int32_t) {
        // Half a file, then the write fails (as a full disk would end it).
        QFile part(QFile::decodeName(path));
        part.open(QIODevice::WriteOnly);
        part.write("\x89PNG partial");
        return false;
    });
    QString path = target;
    EXPECT_FALSE(control.SaveFreeImage(path));
    EXPECT_EQ(control.LastErrorCode(), 900);
    EXPECT_EQ(control.LastErrorDescription(),
              QStringLiteral("Unable to save picture, unknown error"));
    EXPECT_EQ(control.LastErrorFlag(), 16);
    EXPECT_EQ(ReadAll(target), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"precious.png"}));
    EXPECT_NE(control.CurrentFile(), target);
}

TEST_F(PictureSave, UnwritableFolderFailsWithoutTouchingTheFile) {
    const QString folder = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + QStringLiteral("/old.png");
    WriteAll(target, QByteArray("old"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    QString path = target;
    EXPECT_FALSE(control.SaveFreeImage(path));
    EXPECT_EQ(control.LastErrorCode(), 900);
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(PictureSave, ReplacingKeepsThePermissionsAndTheLink) {
    const QString target = Path(QStringLiteral("shared.png"));
    WriteAll(target, QByteArray("old"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = Path(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(target, link));
    QString path = link;
    ASSERT_TRUE(control.SaveFreeImage(path));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(target).constData(), 0), FIF_PNG);

    // A new file gets the usual mode, not the private one of a temporary file.
    const mode_t mask = ::umask(022);
    QString fresh = Path(QStringLiteral("fresh.png"));
    ASSERT_TRUE(control.SaveFreeImage(fresh));
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PictureSave, ClipboardGetsTheNaturalOrTheDisplayedPicture) {
    control.SetPicture(GradientPicture(30, 20));
    control.SetZoomFromOriginal(true);
    control.SetZoom(50);
    control.Offset(3, 2);
    EXPECT_TRUE(control.SendToClipboard(OrginalImage));
    const QImage natural = QGuiApplication::clipboard()->image();
    EXPECT_EQ(natural.convertToFormat(QImage::Format_RGB32), control.GetPicture());

    control.DrawBox(0, 0, 10, 10, 0xFFFFFF, Filled); // drawings are not part of it
    EXPECT_TRUE(control.SendToClipboard(ProcessedImage));
    const QImage shown = QGuiApplication::clipboard()->image();
    EXPECT_EQ(shown.size(), QSize(15, 10));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), control.ScaledPicture());
}

TEST_F(PictureSave, ShellExecuteOnAMissingFileReturnsZero) {
    EXPECT_EQ(control.ShellExecute(Path(QStringLiteral("missing.png")), QString()), 0);
    EXPECT_EQ(control.ShellExecute(QStringLiteral("missing.png"), dir.path()), 0);
    EXPECT_EQ(control.ShellExecute(QString(), QString()), 0);
}

TEST_F(PictureSave, DialogPassesItsValuesThroughAndHandsBackTheFilterIndex) {
    dialogs.QueueFileDialogAnswer(QStringLiteral("/x/y.png"), 3);
    int32_t filterIndex = 2;
    const QString chosen =
        control.Dialog(QStringLiteral("A|*.a|B|*.b|C|*.c"), 0, QStringLiteral("/start"),
                       QStringLiteral("Pick"), 0x1000, false, filterIndex, QStringLiteral("n"));
    EXPECT_EQ(chosen, QStringLiteral("/x/y.png"));
    EXPECT_EQ(filterIndex, 3);
    const DialogCall& call = dialogs.Calls()[0];
    EXPECT_EQ(call.pattern, QStringLiteral("A|*.a|B|*.b|C|*.c"));
    EXPECT_EQ(call.initialDir, QStringLiteral("/start"));
    EXPECT_EQ(call.title, QStringLiteral("Pick"));
    EXPECT_EQ(call.flags, 0x1000);
    EXPECT_EQ(call.filterIndex, 2);
    EXPECT_EQ(call.fileName, QStringLiteral("n"));
    EXPECT_EQ(call.owner, &control);
}

} // namespace
} // namespace orv
