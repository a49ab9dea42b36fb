// Loading into the picture control: the FreeImage and system-loader paths, the error model,
// the events and their order, and what survives a failed load.

#include "ControlFixtures.h"
#include "common/testing/ScriptedDialogService.h"
#include "tests/support/PictureFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orv {
namespace {

using testing::EventRecorder;
using testing::GradientPicture;
using testing::ShowAtSize;
using testing::WritePicture;

// Each test gets a fresh temporary folder, a scripted dialog service and a control. Members are
// built in declaration order and destroyed in reverse, so the control goes first.
class PictureLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes into a folder
        // that could not be made.
        ASSERT_TRUE(dir.isValid());
        ShowAtSize(control, 200, 150);
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    OrvPicture control;
};

// The file holds JPEG data under a .png name. The 2 in the expected LoadImage event is FreeImage's
// FIF_JPEG, so the format comes from the content and not from the extension.
TEST_F(PictureLoad, JpegNamedPngLoadsAsJpegWithEventsInOrder) {
    const QString path =
        WritePicture(dir, QStringLiteral("photo.png"), GradientPicture(8, 6), "JPEG");
    // These offsets are not zero, so the load has to reset them. Setting them before the recorder
    // exists keeps their own event out of the list.
    control.Offset(7, 9);
    EventRecorder recorder(control);
    // LoadFreeImage takes its path by non-const reference, because the dialog form writes the
    // chosen file back into it, so the const path is copied first.
    QString p = path;
    ASSERT_TRUE(control.LoadFreeImage(p));
    // With Draw events left out, the list fixes the order: the offset reset comes first, then
    // LoadImage, with FileChange last.
    EXPECT_EQ(recorder.WithoutDraw(), (QStringList{QStringLiteral("OffsetChanged 0 0"),
                                                   QStringLiteral("LoadImage %1 2").arg(path),
                                                   QStringLiteral("FileChange %1").arg(path)}));
    EXPECT_EQ(control.CurrentFile(), path);
    EXPECT_EQ(control.OrgPictureWidth(), 8);
    EXPECT_EQ(control.OrgPictureHeight(), 6);
    EXPECT_EQ(control.OffsetX(), 0);
    EXPECT_EQ(control.OffsetY(), 0);
    EXPECT_EQ(control.GetPicture().format(), QImage::Format_RGB32);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PictureLoad, FailuresSetTheErrorModelAndKeepThePreviousPicture) {
    const QString good =
        WritePicture(dir, QStringLiteral("good.png"), GradientPicture(5, 4), "PNG");
    // A good picture is loaded first, so each failing case below can show that its file, size and
    // offsets survive.
    ASSERT_TRUE(control.LoadFreeImage(good));

    struct Case {
        QString name;
        QByteArray bytes;
        int32_t code;
        QString description;
        int32_t flag;
    };
    // The second case shows that the description quotes the extension exactly as typed, mixed case
    // included.
    const Case cases[] = {
        {QStringLiteral("a.xyz"), QByteArray("not a picture at all"), 101,
         QStringLiteral("File format not supported (xyz)"), 48},
        {QStringLiteral("b.XyZ"), QByteArray("still nothing"), 101,
         QStringLiteral("File format not supported (XyZ)"), 48},
        // A mapped extension with content no decoder identifies: decoded as PNG, which fails
        // and says so.
        {QStringLiteral("c.png"), QByteArray("garbage that is no PNG"), 170,
         QStringLiteral("Unable to convert bitmap to DIP section (PNG: the file cannot be read as "
                        "this format)"),
         48},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        // These offsets are set before each attempt, and a failed load must leave them as they
        // are.
        control.Offset(3, 4);
        QSignalSpy loads(&control, &OrvPicture::LoadImage);
        EXPECT_FALSE(control.LoadFreeImage(path)) << c.name.toStdString();
        EXPECT_EQ(control.LastErrorCode(), c.code) << c.name.toStdString();
        EXPECT_EQ(control.LastErrorDescription(), c.description);
        EXPECT_EQ(control.LastErrorFlag(), c.flag);
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(control.CurrentFile(), good);
        EXPECT_EQ(control.OrgPictureWidth(), 5);
        EXPECT_EQ(control.OffsetX(), 3);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A later success leaves the old error readable.
    ASSERT_TRUE(control.LoadFreeImage(good));
    // The last failing case was c.png, which set 170. The successful load of good.png leaves that
    // code in place.
    EXPECT_EQ(control.LastErrorCode(), 170);
}

// A name that is no picture file (missing, a folder, a named pipe, empty, a link loop) says
// what it is, through either loader, without waiting on the pipe; the codes stay those of each
// loader (170 for FreeImage; 53 not found, or 481, for the system loader).
TEST_F(PictureLoad, NamesThatAreNoPictureFilesSayWhatTheyAre) {
    const auto name = [this](const char* file) { return dir.filePath(QLatin1String(file)); };
    for (const char* pipe : {"pipe.png", "pipe.gif"}) {
        // Named pipes with picture extensions, one for each loader. A non-zero return from mkfifo
        // stops the test.
        ASSERT_EQ(mkfifo(QFile::encodeName(name(pipe)).constData(), 0600), 0);
    }
    for (const char* folder : {"folder.png", "folder.gif"}) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    }
    for (const char* empty : {"empty.png", "empty.gif"}) {
        // Opening for writing creates a file with no bytes. It is closed when the QFile leaves the
        // loop body.
        QFile file(name(empty));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link that names itself, so resolving it never reaches a file.
    ASSERT_TRUE(QFile::link(name("loop.png"), name("loop.png")));
    struct Case {
        const char* file;
        bool systemLoader;
        int32_t code;
        const char* description;
    };
    // The .png names go through FreeImage and the .gif names through the system loader. The same
    // kind of path can get different codes from the system loader, as folder.gif and pipe.gif
    // show.
    const Case cases[] = {
        {"missing.png", false, 170, "File does not exist"},
        {"folder.png", false, 170, "Not a regular file"},
        {"pipe.png", false, 170, "Not a regular file"},
        {"empty.png", false, 170, "The file is empty"},
        {"loop.png", false, 170, "Symbolic link loop"},
        {"missing.gif", true, 53, "File not found"},
        {"folder.gif", true, 53, "Not a regular file"},
        {"pipe.gif", true, 481, "Not a regular file"},
        {"empty.gif", true, 481, "The file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString path = name(c.file);
        // Both loaders take the path by reference, hence the non-const copy.
        const bool loaded = c.systemLoader ? control.LoadOlePicture(path, QString(), true)
                                           : control.LoadFreeImage(path);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(control.LastErrorCode(), c.code);
        EXPECT_EQ(control.LastErrorDescription(), QString::fromLatin1(c.description));
    }
}

// 100 x 100 is 10000 pixels. A limit of 9999 refuses the picture and a limit of 10000 takes it, so
// a picture exactly at the limit still loads.
TEST_F(PictureLoad, PixelLimitRefusesLargePicturesWithCode170) {
    const QString path =
        WritePicture(dir, QStringLiteral("big.png"), GradientPicture(100, 100), "PNG");
    control.SetMaxLoadPixels(9999);
    EXPECT_FALSE(control.LoadFreeImage(path));
    EXPECT_EQ(control.LastErrorCode(), 170);
    EXPECT_TRUE(control.LastErrorDescription().contains(QStringLiteral("too large")));
    control.SetMaxLoadPixels(10000);
    EXPECT_TRUE(control.LoadFreeImage(path));
}

TEST_F(PictureLoad, CancelledDialogChangesNothing) {
    EventRecorder recorder(control);
    // An empty path makes LoadFreeImage open its file dialog instead of loading, and the queued
    // empty answer stands for a cancel.
    QString empty;
    dialogs.QueueFileDialogAnswer(QString());
    // A cancel still returns true. The third argument becomes the dialog's starting folder, as the
    // checks on the recorded call show.
    EXPECT_TRUE(control.LoadFreeImage(empty, -1, QStringLiteral("/tmp")));
    EXPECT_TRUE(recorder.events.isEmpty());
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Load Picture..."));
    EXPECT_EQ(dialogs.Calls()[0].initialDir, QStringLiteral("/tmp"));
    EXPECT_TRUE(dialogs.Calls()[0].pattern.startsWith(QStringLiteral("All Supported")));
    // A cancel records no error, so the fresh control's code stays 0.
    EXPECT_EQ(control.LastErrorCode(), 0);
}

// Once a file is loaded, the dialog starts in that file's folder, with a trailing slash, and the
// folder passed in is not used.
TEST_F(PictureLoad, DialogStartsInTheFolderOfTheCurrentFileAndReturnsThePath) {
    const QString path = WritePicture(dir, QStringLiteral("one.bmp"), GradientPicture(3, 3), "BMP");
    ASSERT_TRUE(control.LoadFreeImage(path));
    dialogs.QueueFileDialogAnswer(path);
    QString chosen;
    EXPECT_TRUE(control.LoadFreeImage(chosen, -1, QStringLiteral("/elsewhere")));
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(dialogs.Calls()[0].initialDir, dir.path() + QStringLiteral("/"));
}

TEST_F(PictureLoad, DoNotRenderKeepsThePreviousFrame) {
    const QString first =
        WritePicture(dir, QStringLiteral("first.png"), GradientPicture(4, 4), "PNG");
    const QString second =
        WritePicture(dir, QStringLiteral("second.png"), QImage(testing::Checkerboard(4, 4)), "PNG");
    ASSERT_TRUE(control.LoadFreeImage(first));
    const QImage before = control.Frame();
    QSignalSpy files(&control, &OrvPicture::FileChange);
    // The file is loaded and FileChange is raised once. The frame must still be the one drawn
    // before, while GetPicture already returns the new pixels.
    ASSERT_TRUE(control.LoadFreeImage(second, -1, /*DoNotRender=*/true));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(control.Frame(), before);
    EXPECT_EQ(control.GetPicture().pixel(1, 0), qRgb(0, 0, 0));
}

TEST_F(PictureLoad, SystemLoaderFormatsReportFormatMinusOneAndAreAlwaysDrawn) {
    // GIF through FreeImage's writer; ICO through Qt's; CUR is an icon file with type 2.
    DibPtr dib = fixtures::MakeBitmap(fixtures::Kind::Palette8, 6, 5);
    const QString gif = dir.filePath(QStringLiteral("Logo.GIF"));
    ASSERT_TRUE(FreeImage_Save(FIF_GIF, dib.get(), QFile::encodeName(gif).constData(), 0));
    const QString ico =
        WritePicture(dir, QStringLiteral("icon.ico"), GradientPicture(16, 16), "ICO");
    std::vector<uint8_t> cursorBytes = fixtures::ReadBytes(ico.toStdString());
    // This guards the write to index 2 below: a file shorter than six bytes would fail here
    // instead.
    ASSERT_GE(cursorBytes.size(), 6u);
    cursorBytes[2] = 2;
    const QString cur = dir.filePath(QStringLiteral("pointer.cur"));
    fixtures::WriteBytes(cur.toStdString(), cursorBytes);

    for (const QString& path : {gif, ico, cur}) {
        EventRecorder recorder(control);
        control.Offset(2, 2);
        recorder.events.clear();
        ASSERT_TRUE(control.LoadFreeImage(path, -1, /*DoNotRender=*/true)) << path.toStdString();
        // These formats raise FileChange twice, once before the offset reset and again after
        // LoadImage, and report the format as -1.
        EXPECT_EQ(recorder.WithoutDraw(), (QStringList{QStringLiteral("FileChange %1").arg(path),
                                                       QStringLiteral("OffsetChanged 0 0"),
                                                       QStringLiteral("LoadImage %1 -1").arg(path),
                                                       QStringLiteral("FileChange %1").arg(path)}));
        // Draw is raised even though DoNotRender was true.
        EXPECT_TRUE(recorder.events.contains(QStringLiteral("Draw"))) << path.toStdString();
    }
    EXPECT_EQ(control.OrgPictureWidth(), 16);
}

TEST_F(PictureLoad, SystemLoaderErrors) {
    QString wmf = dir.filePath(QStringLiteral("drawing.wmf"));
    fixtures::WriteBytes(wmf.toStdString(), {0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
    EXPECT_FALSE(control.LoadOlePicture(wmf));
    EXPECT_EQ(control.LastErrorFlag(), 16);
    EXPECT_TRUE(control.LastErrorDescription().contains(QStringLiteral("WMF")));

    QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    EXPECT_FALSE(control.LoadOlePicture(missing));
    EXPECT_EQ(control.LastErrorCode(), 53);

    QString png = WritePicture(dir, QStringLiteral("x.png"), GradientPicture(2, 2), "PNG");
    EXPECT_FALSE(control.LoadOlePicture(png));
    EXPECT_EQ(control.LastErrorCode(), 101);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("File format not supported (png)"));
    EXPECT_EQ(control.LastErrorFlag(), 48);
}

TEST_F(PictureLoad, OleDialogRejectsOtherExtensionsAndAsksAgain) {
    const QString bmp = WritePicture(dir, QStringLiteral("ok.bmp"), GradientPicture(3, 2), "BMP");
    // The first answer has an extension the system loader refuses. It brings up one message box
    // and a second dialog, which answers with the BMP that then gets loaded.
    dialogs.QueueFileDialogAnswer(dir.filePath(QStringLiteral("nope.png")));
    dialogs.QueueFileDialogAnswer(bmp);
    QString path;
    ASSERT_TRUE(control.LoadOlePicture(path));
    EXPECT_EQ(path, bmp);
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QStringLiteral("Invalid file format!")});
    EXPECT_EQ(control.OrgPictureWidth(), 3);
}

TEST_F(PictureLoad, AutoSizeResizesTheControlToThePicture) {
    control.SetAutoSize(true);
    const QString path = WritePicture(dir, QStringLiteral("s.png"), GradientPicture(37, 23), "PNG");
    ASSERT_TRUE(control.LoadFreeImage(path));
    // With AutoSize on, the control takes the picture's 37 x 23 instead of the 200 x 150 it was
    // shown at.
    EXPECT_EQ(control.size(), QSize(37, 23));
}

TEST_F(PictureLoad, AssigningPicturesRaisesPictureChangedAndKeepsFileAndOffsets) {
    const QString path = WritePicture(dir, QStringLiteral("s.png"), GradientPicture(6, 6), "PNG");
    ASSERT_TRUE(control.LoadFreeImage(path));
    EventRecorder recorder(control);
    QImage handed = GradientPicture(9, 3);
    control.SetPicture(handed);
    EXPECT_TRUE(recorder.Names().contains(QStringLiteral("PictureChanged")));
    EXPECT_EQ(control.OrgPictureWidth(), 9);
    EXPECT_EQ(control.CurrentFile(), path);
    // The control keeps its own pixels: changing the caller's copy changes nothing.
    handed.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_NE(control.GetPicture().pixel(0, 0), qRgb(1, 2, 3));

    const QImage frame = control.Frame();
    recorder.events.clear();
    // A null picture raises PictureChanged and nothing else, and the frame on screen stays as it
    // was.
    control.SetPicture(QImage());
    EXPECT_EQ(recorder.Names(), QStringList{QStringLiteral("PictureChanged")});
    EXPECT_TRUE(control.GetPicture().isNull());
    EXPECT_EQ(control.Frame(), frame);
}

TEST_F(PictureLoad, BitBltPictureCopiesARectangleWithoutEvents) {
    EventRecorder recorder(control);
    // A 4 x 3 rectangle is copied from the 10 x 10 source. Its last pixel, (3, 2), matches the
    // source at the same place, so the rectangle starts at the source's top left.
    ASSERT_TRUE(control.BitBltPicture(GradientPicture(10, 10), 4, 3));
    EXPECT_EQ(control.OrgPictureWidth(), 4);
    EXPECT_EQ(control.GetPicture().pixel(3, 2), GradientPicture(10, 10).pixel(3, 2));
    EXPECT_FALSE(recorder.Names().contains(QStringLiteral("PictureChanged")));
    EXPECT_TRUE(control.CurrentFile().isEmpty());
}

// The error picture is 100 x 100 with a black corner. More than 100 pixels with red above 128 and
// green below 64 count as the red text.
TEST(PictureDocument, ErrorPictureIsBlackWithRedText) {
    const QImage picture = PictureDocument::LoadErrorPicture();
    ASSERT_EQ(picture.size(), QSize(100, 100));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    int red = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The comparison gives 0 or 1, so red counts the matching pixels.
            red += qRed(picture.pixel(x, y)) > 128 && qGreen(picture.pixel(x, y)) < 64;
        }
    }
    EXPECT_GT(red, 100);
}

} // namespace
} // namespace orv
