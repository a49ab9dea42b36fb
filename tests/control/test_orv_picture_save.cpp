// Saving through FreeImage (formats, the dialog's extension rule, the error table, and that a
// failed save never damages the file it was to replace), the clipboard, ShellExecute and the
// file dialog pass-through.

#include "ControlFixtures.h"
#include "common/testing/ScriptedDialogService.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/WithoutFileCapabilities.h"

#include <FreeImage.h>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {
namespace {

using testing::EventRecorder;
using testing::GradientPicture;
using testing::PutTag;
using testing::ShowAtSize;

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns only from this helper, not from the calling test. The bytes are written
// out when the QFile closes on return.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every test starts with a fresh temporary folder and a 40 x 40 control holding a 7 x 5 gradient.
// source is built during construction, before SetUp hands it to the control.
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
    // Formats that keep the pixels exactly; JPEG, WebP and JPEG 2000 are lossy, the bitmaps and
    // greymaps keep grey levels only.
    const QStringList exact = {"BMP", "PPM", "PPMRAW", "PNG", "TIF", "XPM"};
    // JPEG 2000's encoder needs at least 32 pixels a side.
    control.SetPicture(GradientPicture(40, 36));
    // This local copy shadows the fixture's source and holds the picture as the control stores it,
    // so each read-back is compared against the stored form.
    const QImage source = control.GetPicture();
    const FormatRegistry& formats = control.Formats();
    int saveable = 0;
    for (int32_t i = 0; i < formats.FreeImageFormatCount(); ++i) {
        if (!formats.FreeImageFormatCanSave(i)) {
            continue;
        }
        ++saveable;
        // The file is named with the lower-case form of the format's first extension, so the
        // extension alone must pick the format when saving.
        const QString ext = formats.FreeImageFormatExtension(i, 0);
        QString path = Path(QStringLiteral("round.") + ext.toLower());
        ASSERT_TRUE(control.SaveFreeImage(path, 0)) << ext.toStdString();
        OrvPicture reader;
        ASSERT_TRUE(reader.LoadFreeImage(path, -1, true)) << ext.toStdString();
        const QImage back = reader.GetPicture();
        ASSERT_EQ(back.size(), source.size()) << ext.toStdString();
        // Only the formats in exact must give back identical pixels; the others are checked for
        // size only.
        if (exact.contains(ext)) {
            EXPECT_EQ(back, source) << ext.toStdString();
        }
    }
    EXPECT_EQ(saveable, 15);
}

// The grey level and the black and white value the saver writes for a pixel.
int GreyOf(QRgb pixel) {
    return (707 * qGreen(pixel) + 222 * qRed(pixel) + 71 * qBlue(pixel) + 500) / 1000;
}

// PSNR of the colour channels of two pictures of one size, in dB; 1000 when they are equal.
double Psnr(const QImage& a, const QImage& b) {
    // The sum collects squared differences over the three channels. The ratio is 255 squared over
    // the mean squared error per channel value. So if every channel is off by one in a 48 x 40
    // picture, the result is 10 log10(65025), about 48.1 dB. b must be at least as large as a.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += d * d;
            }
        }
    }
    // Equal pictures would make the logarithm infinite, hence the fixed 1000.
    if (sum == 0) {
        return 1000;
    }
    return 10 * std::log10(255.0 * 255.0 * 3 * a.width() * a.height() / sum);
}

TEST_F(PictureSave, EverySaveableExtensionWritesWhatImageMagickReadsWithTheSamePixels) {
    // What the file holds of the picture, and ImageMagick's name of the format.
    enum class Kind { Exact, Grey, BlackAndWhite, Lossy };
    const std::map<QString, std::pair<Kind, const char*>> kinds = {
        {"BMP", {Kind::Exact, "BMP"}},         {"WBMP", {Kind::BlackAndWhite, "WBMP"}},
        {"PBM", {Kind::BlackAndWhite, "PBM"}}, {"PBMRAW", {Kind::BlackAndWhite, "PBM"}},
        {"PGM", {Kind::Grey, "PGM"}},          {"PGMRAW", {Kind::Grey, "PGM"}},
        {"PPM", {Kind::Exact, "PPM"}},         {"PPMRAW", {Kind::Exact, "PPM"}},
        {"JPG", {Kind::Lossy, "JPEG"}},        {"JPEG", {Kind::Lossy, "JPEG"}},
        {"JPE", {Kind::Lossy, "JPEG"}},        {"PNG", {Kind::Exact, "PNG"}},
        {"TIF", {Kind::Exact, "TIFF"}},        {"TIFF", {Kind::Exact, "TIFF"}},
        {"WEBP", {Kind::Lossy, "WEBP"}},       {"J2K", {Kind::Lossy, "J2K"}},
        {"J2C", {Kind::Lossy, "J2K"}},         {"JP2", {Kind::Lossy, "JP2"}},
        {"XPM", {Kind::Exact, "XPM"}},
    };
    // Three independent ramps over 48 x 40 pixels. The largest values, 47 * 5 = 235 and 39 * 6 =
    // 234, and the smallest blue, 255 - 94 = 161, all stay within a byte.
    QImage picture(48, 40, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x * 5, y * 6, 255 - x * 2));
        }
    }
    control.SetPicture(picture);
    const FormatRegistry& formats = control.Formats();
    int extensions = 0;
    for (int32_t i = 0; i < formats.FreeImageFormatCount(); ++i) {
        if (!formats.FreeImageFormatCanSave(i)) {
            continue;
        }
        // Every extension of a saveable format is saved and checked, not only the first one.
        for (const QString& ext : formats.Record(i).Extensions) {
            SCOPED_TRACE(ext.toStdString());
            ++extensions;
            // An extension missing from the table fails here, before at() could throw.
            ASSERT_EQ(kinds.count(ext), 1u);
            const auto [kind, magickName] = kinds.at(ext);
            QString path = Path(QStringLiteral("out.") + ext.toLower());
            ASSERT_TRUE(control.SaveFreeImage(path, 0));
            const QString read = Path(QStringLiteral("read-") + ext + QStringLiteral(".png"));
            // The prefix before the colon makes ImageMagick read the file as the named format
            // whatever its extension. The result is written out as an 8-bit RGB PNG.
            ASSERT_TRUE(
                fixtures::RunTool({"convert", std::string(magickName) + ":" + path.toStdString(),
                                   "-depth", "8", "PNG24:" + read.toStdString()}));
            const QImage magick = QImage(read).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(magick.size(), picture.size());

            QImage expected = picture;
            // The kind test in the loop condition leaves expected as the picture itself for exact
            // and lossy formats. Only grey and black-and-white formats get rewritten.
            for (int y = 0; y < picture.height() && kind != Kind::Exact && kind != Kind::Lossy;
                 ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    int grey = GreyOf(picture.pixel(x, y));
                    if (kind == Kind::BlackAndWhite) {
                        // Levels of 128 and above become white, lower levels black.
                        grey = grey >= 128 ? 255 : 0;
                    }
                    expected.setPixel(x, y, qRgb(grey, grey, grey));
                }
            }
            if (kind == Kind::Lossy) {
                // A lossy file must reach 30 dB against the picture, and the viewer's own read
                // must reach 40 dB against ImageMagick's read.
                EXPECT_GE(Psnr(magick, expected), 30.0);
                // The viewer's own decoder reads what ImageMagick reads.
                OrvPicture reader;
                ASSERT_TRUE(reader.LoadFreeImage(path, -1, true));
                EXPECT_GE(Psnr(magick, reader.GetPicture()), 40.0);
            } else {
                // 1000 means the pictures are identical. On a mismatch, the pixel at (7, 5) of
                // each picture is printed in hex.
                EXPECT_EQ(Psnr(magick, expected), 1000)
                    << std::hex << magick.pixel(7, 5) << " " << expected.pixel(7, 5);
            }
        }
    }
    // Nineteen extensions were checked, the same as the number of entries in the table.
    EXPECT_EQ(extensions, 19);
}

TEST_F(PictureSave, JpegQualityIsPassedOn) {
    QString low = Path(QStringLiteral("low.jpg"));
    QString high = Path(QStringLiteral("high.jpg"));
    control.SetPicture(GradientPicture(64, 64));
    // The same 64 x 64 gradient is saved at quality 10 and at quality 95, and the lower quality
    // must give the smaller file.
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
    // Filter 9 saves as format 2, FreeImage's FIF_JPEG, and filter 10 as 13, FIF_PNG. A typed .jpg
    // or .PNG is kept, while .jpeg and .bmp get the filter's upper-case extension appended, as in
    // photo.jpeg.JPG.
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
        // The second argument of SaveImage is the format the file was written in.
        EXPECT_EQ(saves[0][1].toInt(), c.format);
    }
    // A picture without a file starts on no filter; the typed name then stays as it is.
    control.SetPicture(source);
    // With the file name cleared, no filter is preselected.
    control.Document().SetCurrentFile(QString());
    dialogs.QueueFileDialogAnswer(Path(QStringLiteral("plain.png")));
    QString path;
    ASSERT_TRUE(control.SaveFreeImage(path));
    EXPECT_EQ(dialogs.Calls().last().filterIndex, -1);
    EXPECT_EQ(path, Path(QStringLiteral("plain.png")));
}

TEST_F(PictureSave, DialogStartsOnTheFilterAndNameOfTheCurrentFile) {
    QString tif = Path(QStringLiteral("cat.tif"));
    // A save with a path shows no dialog, so the only dialog call recorded below is the cancelled
    // one.
    ASSERT_TRUE(control.SaveFreeImage(tif));
    ASSERT_TRUE(control.LoadFreeImage(tif));
    EventRecorder recorder(control);
    QString path;
    // No answer is queued, so the dialog is cancelled. The save still returns true, leaves the
    // path empty and raises no event.
    EXPECT_TRUE(control.SaveFreeImage(path)); // cancelled: true, nothing else
    ASSERT_EQ(dialogs.Calls().size(), 1);
    const DialogCall& call = dialogs.Calls()[0];
    EXPECT_TRUE(call.saveDialog);
    EXPECT_EQ(call.title, QStringLiteral("Save Picture..."));
    EXPECT_EQ(call.flags, 2);
    // The loaded TIFF's filter is preselected and its bare name filled in, while the starting
    // folder is left empty.
    EXPECT_EQ(call.filterIndex, 11);
    EXPECT_EQ(call.fileName, QStringLiteral("cat.tif"));
    EXPECT_TRUE(call.initialDir.isEmpty());
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(PictureSave, ErrorsOfTheTable) {
    QString keep = Path(QStringLiteral("keep.png"));
    // keep.png becomes the current file, so the failed save below can be shown not to change it.
    ASSERT_TRUE(control.SaveFreeImage(keep));

    QString gif = QStringLiteral("/a/b.gif");
    EXPECT_FALSE(control.SaveFreeImage(gif));
    EXPECT_EQ(control.LastErrorCode(), 101);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("File format not supported (gif)"));
    EXPECT_EQ(control.LastErrorFlag(), 48);
    EXPECT_EQ(control.CurrentFile(), keep);

    QString forced = Path(QStringLiteral("forced.gif"));
    // Because FIF_PNG is given explicitly, the .gif name is written as PNG data.
    EXPECT_TRUE(control.SaveFreeImage(forced, 85, FIF_PNG)); // a given format is trusted
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(forced).constData(), 0), FIF_PNG);

    OrvPicture empty;
    QString path = Path(QStringLiteral("none.png"));
    // A control without a picture refuses to save, and the whole test shows no dialog.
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
    // Quality 85, format -1 so the extension decides, and false so the file is written without
    // becoming the current file.
    ASSERT_TRUE(control.SaveFreeImage(copy, 85, -1, false));
    EXPECT_EQ(control.CurrentFile(), first);
    EXPECT_TRUE(recorder.events.isEmpty());
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves[0][0].toString(), copy);
    EXPECT_EQ(saves[0][1].toInt(), FIF_PNG);
}

// A write layer that passes the first `allowed` calls through and then fails as a full disk
// does; it counts the calls it saw.
struct FullDisk {
    int allowed = 0;
    // The counter is shared by every copy of the layer, so the count is still readable after the
    // layer is handed to the saver.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    PictureSaver::WriteBytes Layer() const {
        return [allowed = allowed, calls = calls](int fd, const void* data, size_t size) {
            // The count is compared before it is raised. With allowed set to 2, calls 0 and 1
            // reach write and call 2 fails.
            if ((*calls)++ >= allowed) {
                // Fails the way write does on a full disk: it returns -1 with errno set to ENOSPC.
                errno = ENOSPC;
                return ssize_t{-1};
            }
            return ::write(fd, data, size);
        };
    }
};

TEST_F(PictureSave, AFullDiskAtAnyWriteLeavesTheOriginalByteIdenticalAndNoTemporaryFile) {
    // Each format fails at its first write and at its last one (which FreeImage itself does
    // not check when it ends a file).
    for (const char* name :
         {"precious.png", "precious.jpg", "precious.tif", "precious.webp", "precious.bmp"}) {
        const QString target = Path(QString::fromLatin1(name));
        const QByteArray original("the original bytes of the file");
        WriteAll(target, original);
        // A limit of 1 << 30 is never reached, so this layer only counts the writes of a normal
        // save.
        FullDisk counting{1 << 30};
        control.Saver().SetWriteBytes(counting.Layer());
        // A probe file of the same format gives the number of writes that a save of it takes.
        QString probe = Path(QStringLiteral("probe.") + QFileInfo(target).suffix());
        // The probe is not made the current file and is removed at once, so the listing below sees
        // only the target.
        ASSERT_TRUE(control.SaveFreeImage(probe, 85, -1, false)) << name;
        ASSERT_TRUE(QFile::remove(probe));
        const int writes = *counting.calls;
        ASSERT_GT(writes, 0) << name;
        // allowed = 0 fails the very first write, and writes - 1 fails the last one.
        for (const int allowed : {0, writes - 1}) {
            control.Saver().SetWriteBytes(FullDisk{allowed}.Layer());
            QString path = target;
            EXPECT_FALSE(control.SaveFreeImage(path)) << name << " " << allowed;
            EXPECT_EQ(control.LastErrorCode(), 900);
            EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("Disk full"));
            EXPECT_EQ(control.LastErrorFlag(), 16);
            EXPECT_EQ(ReadAll(target), original) << name << " " << allowed;
            // Hidden is included so that a dot-named temporary file left behind would show up.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList({QString::fromLatin1(name)}))
                << name << " " << allowed;
            EXPECT_NE(control.CurrentFile(), target);
        }
        // Removing the target lets each format start from a folder holding only its own target.
        ASSERT_TRUE(QFile::remove(target));
    }
}

TEST_F(PictureSave, AReadOnlyFileIsRefusedAndAMissingFolderIsNamed) {
    const QString target = Path(QStringLiteral("locked.png"));
    WriteAll(target, QByteArray("old"));
    // The file is made read-only with mode 0444. The save must refuse it and leave its three bytes
    // as they were.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    QString path = target;
    EXPECT_FALSE(control.SaveFreeImage(path));
    EXPECT_EQ(control.LastErrorCode(), 75);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("File is Read Only"));
    EXPECT_EQ(ReadAll(target), QByteArray("old"));

    const QString folder = Path(QStringLiteral("gone"));
    // The folder named gone does not exist, and the description names both the folder and the
    // system's error text.
    QString inMissing = folder + QStringLiteral("/new.png");
    EXPECT_FALSE(control.SaveFreeImage(inMissing));
    EXPECT_EQ(control.LastErrorCode(), 900);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("Cannot write to the folder \"") +
                                                  folder +
                                                  QStringLiteral("\": No such file or directory"));
}

TEST_F(PictureSave, SavingAsRootKeepsTheOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const QString target = Path(QStringLiteral("theirs.png"));
    WriteAll(target, QByteArray("old"));
    // Gives the file to uid 4321 and gid 4322. After the save, the file must still belong to that
    // owner and group.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 4321, 4322), 0);
    QString path = target;
    ASSERT_TRUE(control.SaveFreeImage(path));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

// A raw EXIF block (as a JPEG carries it) whose only tag is the orientation.
QByteArray ExifWithOrientation(uint8_t orientation) {
    // The literal contains NUL bytes, so its length, 24, is given explicitly. The orientation byte
    // follows, and seven zero bytes pad the block to 32 bytes.
    return QByteArray("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24) +
           QByteArray(1, static_cast<char>(orientation)) + QByteArray(7, '\0');
}

// Copies the named tag's value, FreeImage_GetTagLength bytes of it, or returns an empty array when
// the tag is missing.
QByteArray TagOf(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(model, dib, key, &tag) || tag == nullptr) {
        return {};
    }
    return QByteArray(static_cast<const char*>(FreeImage_GetTagValue(tag)),
                      static_cast<qsizetype>(FreeImage_GetTagLength(tag)));
}

TEST_F(PictureSave, AnUneditedPictureIsNotEncodedAgainAndAnEditedOneKeepsItsMetadata) {
    const QString original = Path(QStringLiteral("camera.jpg"));
    const QByteArray profile("a colour profile of the camera");
    {
        // A blank 16 x 8, 24-bit bitmap that gets an EXIF block with orientation 6, a comment and
        // a colour profile before it is saved as JPEG.
        FIBITMAP* dib = FreeImage_Allocate(16, 8, 24);
        ASSERT_NE(dib, nullptr);
        PutTag(dib, FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, ExifWithOrientation(6));
        // The comment is stored with its terminating NUL, 8 bytes in all. The read-back below
        // compares only the first 7.
        PutTag(dib, FIMD_COMMENTS, "Comment", FIDT_ASCII, QByteArray("holiday", 8));
        FreeImage_CreateICCProfile(dib, const_cast<char*>(profile.constData()), profile.size());
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, dib, QFile::encodeName(original).constData(), 92));
        FreeImage_Unload(dib);
    }
    const QByteArray bytes = ReadAll(original);
    ASSERT_TRUE(control.LoadFreeImage(original, -1, true));
    EXPECT_FALSE(control.Edited());

    QString same = original;
    // Saving the unedited picture over its own file at quality 50 leaves the bytes unchanged.
    ASSERT_TRUE(control.SaveFreeImage(same, 50));
    EXPECT_EQ(ReadAll(original), bytes);
    QString copy = Path(QStringLiteral("copy.jpg"));
    ASSERT_TRUE(control.SaveFreeImage(copy, 50));
    // Saving it under another name copies the file byte for byte, and the copy becomes the current
    // file.
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_EQ(control.CurrentFile(), copy);

    control.Invert();
    EXPECT_TRUE(control.Edited());
    QString edited = Path(QStringLiteral("edited.jpg"));
    // After an edit the picture is encoded again, and the save clears the edited state.
    ASSERT_TRUE(control.SaveFreeImage(edited, 90));
    EXPECT_FALSE(control.Edited());
    EXPECT_NE(ReadAll(edited), bytes);
    FIBITMAP* back = FreeImage_Load(FIF_JPEG, QFile::encodeName(edited).constData(), 0);
    ASSERT_NE(back, nullptr);
    // The re-encoded file keeps the EXIF, now with orientation 1, along with the comment and the
    // colour profile.
    EXPECT_EQ(TagOf(back, FIMD_EXIF_RAW, "ExifRaw"), ExifWithOrientation(1));
    EXPECT_EQ(TagOf(back, FIMD_COMMENTS, "Comment").left(7), QByteArray("holiday"));
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(back);
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(QByteArray(static_cast<const char*>(icc->data), static_cast<qsizetype>(icc->size)),
              profile);
    FreeImage_Unload(back);
}

// Runs a program and hands back what it printed; empty when it did not end well.
QString ToolOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished(-1) waits with no time limit. A program that fails to start also makes it
    // return false, so the output is then empty.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PictureSave, AnEditedPhotoSavedAsPngOrTiffKeepsItsExifWithTheOrientationSetToOne) {
    // A TIFF file is written in the machine's byte order, so a block of the other order has its
    // numbers turned round on the way.
    for (const char* byteOrder : {"MM", "II"}) {
        const QString photo = Path(QStringLiteral("photo.jpg"));
        // A 9 x 6 JPEG that exiftool tags with orientation 6 and several other fields, in this
        // iteration's byte order.
        ASSERT_TRUE(GradientPicture(9, 6).save(photo, "JPEG", 95));
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("exiftool"),
                      {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                       QStringLiteral("-n"), QStringLiteral("-ExifByteOrder=") + byteOrder,
                       QStringLiteral("-Make=TestCam"), QStringLiteral("-Model=Model 7"),
                       QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:09"),
                       QStringLiteral("-GPSLatitude=48.5"), QStringLiteral("-GPSLatitudeRef=N"),
                       QStringLiteral("-Orientation=6"), photo}),
                  0);
        ASSERT_TRUE(control.LoadFreeImage(photo, -1, true));
        control.Invert();
        const QImage upright = control.GetPicture().convertToFormat(QImage::Format_RGB32);
        // The loaded picture is already upright: the 9 x 6 file becomes 6 x 9.
        ASSERT_EQ(upright.size(), QSize(6, 9));
        for (const char* suffix : {"png", "tif"}) {
            QString saved = Path(QStringLiteral("saved.") + QLatin1String(suffix));
            ASSERT_TRUE(control.SaveFreeImage(saved)) << byteOrder << suffix;
            // -s -s prints bare tag names and -n prints plain numbers. Warning and Error print
            // nothing when absent, so the exact text also shows that exiftool raised no complaint.
            EXPECT_EQ(ToolOutput(QStringLiteral("exiftool"),
                                 {QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-n"),
                                  QStringLiteral("-Make"), QStringLiteral("-Model"),
                                  QStringLiteral("-DateTimeOriginal"),
                                  QStringLiteral("-Orientation"), QStringLiteral("-GPSLatitude"),
                                  QStringLiteral("-Warning"), QStringLiteral("-Error"), saved}),
                      QStringLiteral("Make: TestCam\nModel: Model 7\n"
                                     "DateTimeOriginal: 2024:05:06 07:08:09\nOrientation: 1\n"
                                     "GPSLatitude: 48.5\n"))
                << byteOrder << suffix;
            EXPECT_EQ(ToolOutput(QStringLiteral("identify"),
                                 {QStringLiteral("-format"), QStringLiteral("%w %h"), saved}),
                      QStringLiteral("6 9"))
                << byteOrder << suffix;
            // The file reads back to the saved pixels, upright.
            ASSERT_TRUE(control.LoadFreeImage(saved, -1, true)) << byteOrder << suffix;
            EXPECT_EQ(control.GetPicture().convertToFormat(QImage::Format_RGB32), upright)
                << byteOrder << suffix;
            // Loading the saved file replaced the edited picture, so the photo is loaded and
            // edited again for the next suffix.
            ASSERT_TRUE(control.LoadFreeImage(photo, -1, true));
            control.Invert();
        }
    }
}

TEST_F(PictureSave, AFullDiskWhileTheExifIsAddedLeavesTheOriginalByteIdentical) {
    // The EXIF goes in with the last writes: the PNG chunk before the pixel data, the TIFF
    // directory at the end and its pointer at the start.
    const QString photo = Path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(GradientPicture(9, 6).save(photo, "JPEG", 95));
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                 QStringLiteral("-Make=TestCam"), photo}),
              0);
    for (const char* suffix : {"png", "tif"}) {
        const QString target = Path(QStringLiteral("kept.") + QLatin1String(suffix));
        WriteAll(target, QByteArray("the original bytes"));
        // Counts the writes of a normal save of the same edited picture in this format.
        const FullDisk counting{1 << 30};
        control.Saver().SetWriteBytes(counting.Layer());
        ASSERT_TRUE(control.LoadFreeImage(photo, -1, true));
        control.Invert();
        QString probe = Path(QStringLiteral("probe.") + QLatin1String(suffix));
        ASSERT_TRUE(control.SaveFreeImage(probe)) << suffix;
        ASSERT_TRUE(QFile::remove(probe));
        const int writes = *counting.calls;
        // The save fails at the second-to-last write and then at the last one, the writes that
        // carry the EXIF.
        for (const int allowed : {writes - 2, writes - 1}) {
            // Each attempt starts from the same freshly loaded, edited picture.
            ASSERT_TRUE(control.LoadFreeImage(photo, -1, true));
            control.Invert();
            control.Saver().SetWriteBytes(FullDisk{allowed}.Layer());
            QString path = target;
            EXPECT_FALSE(control.SaveFreeImage(path)) << suffix << " " << allowed;
            EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("Disk full"));
            EXPECT_EQ(ReadAll(target), QByteArray("the original bytes"))
                << suffix << " " << allowed;
            EXPECT_TRUE(QDir(dir.path())
                            .entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)
                            .isEmpty())
                << suffix << " " << allowed;
        }
    }
}

TEST_F(PictureSave, EveryChangeOfThePictureCountsAsAnEditAndLoadOrSaveClearsIt) {
    QString file = Path(QStringLiteral("base.png"));
    ASSERT_TRUE(control.SaveFreeImage(file));
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"invert", [this] { control.Invert(); }},
        {"grayscale", [this] { control.Grayscale(); }},
        {"flip", [this] { control.Flip(0); }},
        {"resample", [this] { control.Resample(3, 2); }},
        {"new picture (plug-in result)", [this] { control.SetPicture(GradientPicture(4, 4)); }},
    };
    // Each change is applied to a fresh load of base.png, which must start out unedited.
    for (const auto& [name, change] : changes) {
        ASSERT_TRUE(control.LoadFreeImage(file, -1, true)) << name;
        EXPECT_FALSE(control.Edited()) << name;
        change();
        EXPECT_TRUE(control.Edited()) << name;
    }
    QString again = file;
    // Saving the last changed picture clears the edited state.
    ASSERT_TRUE(control.SaveFreeImage(again));
    EXPECT_FALSE(control.Edited());
}

TEST_F(PictureSave, UnwritableFolderFailsWithoutTouchingTheFile) {
    const QString folder = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + QStringLiteral("/old.png");
    WriteAll(target, QByteArray("old"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const orv::testing::WithoutFileCapabilities asPlainUser;
    // AT_EACCESS checks access with the effective ids. If the folder is still writable, its mode
    // is restored and the test is skipped.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    QString path = target;
    // The save fails with code 900, and the old file keeps its three bytes.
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
    // The save goes through a link to the target. The link must stay a link, and the file it names
    // must keep mode 0640 and now hold PNG data.
    QString path = link;
    ASSERT_TRUE(control.SaveFreeImage(path));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(target).constData(), 0), FIF_PNG);

    // A new file gets the usual mode, not the private one of a temporary file.
    const mode_t mask = ::umask(022);
    // Under the umask of 022 set just before, a new file gets 0666 & ~022 = 0644. The old umask is
    // put back right after the save.
    QString fresh = Path(QStringLiteral("fresh.png"));
    ASSERT_TRUE(control.SaveFreeImage(fresh));
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PictureSave, ANewFileGetsTheModeTheUmaskAllows) {
    // Each umask is paired with the mode a new file should get: 0666 & ~027 = 0640, 0666 & ~002 =
    // 0664, 0666 & ~077 = 0600.
    const std::pair<mode_t, mode_t> cases[] = {{027, 0640}, {002, 0664}, {077, 0600}};
    for (const auto& [umask, mode] : cases) {
        // The umask is written as three octal digits, as in new027.png, so each case writes its
        // own file.
        const QString name = QStringLiteral("new%1.png").arg(umask, 3, 8, QLatin1Char('0'));
        QString path = Path(name);
        const mode_t saved = ::umask(umask);
        // The result is kept and checked only after the old umask is restored, so a failed
        // assertion cannot leave the umask changed.
        const bool ok = control.SaveFreeImage(path);
        ::umask(saved);
        ASSERT_TRUE(ok) << umask;
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << umask;
    }
}

// Links that another user of a shared folder put where the saver's temporary files go: the
// saver never writes through them, never creates the file a dangling one names, and takes
// another name instead.
TEST_F(PictureSave, ALinkAtTheTemporaryNameIsNeverFollowed) {
    const QString target = Path(QStringLiteral("photo.png"));
    WriteAll(target, QByteArray("old"));
    const QString victim = Path(QStringLiteral("private.key"));
    WriteAll(victim, QByteArray("secret"));
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QString nowhere = Path(QStringLiteral("made-through-a-link"));
    // Temporary names are a dot, the target's name, the number in hex and .tmp, so the number 0xa1
    // gives this name.
    const QString toVictim = Path(QStringLiteral(".photo.png.a1.tmp"));
    const QString dangling = Path(QStringLiteral(".photo.png.b2.tmp"));
    ASSERT_TRUE(QFile::link(victim, toVictim));
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    // Checks the victim's bytes and mode, that nothing was created where the dangling link points,
    // and that both links still point where they did.
    const auto expectLinksUntouched = [&] {
        EXPECT_EQ(ReadAll(victim), QByteArray("secret"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        EXPECT_EQ(QFileInfo(toVictim).symLinkTarget(), victim);
        EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), nowhere);
    };

    // The first two names tried are the links; the third is free.
    const std::vector<uint32_t> numbers = {0xa1, 0xb2, 0xc3};
    // Hands out a1, then b2, then c3 for every later call, since min keeps the index at 2.
    control.Saver().SetTemporaryNumber(
        [numbers, next = size_t{0}]() mutable { return numbers[std::min(next++, size_t{2})]; });
    QString path = target;
    ASSERT_TRUE(control.SaveFreeImage(path));
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(target).constData(), 0), FIF_PNG);
    // The successful save leaves no temporary file under the free name c3.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral(".photo.png.c3.tmp"))));
    expectLinksUntouched();

    // When every name tried is taken, the save fails and changes nothing.
    const QByteArray saved = ReadAll(target);
    // Every name tried is now the link a1.
    control.Saver().SetTemporaryNumber([] { return uint32_t{0xa1}; });
    // The edit gives the next save new content to write.
    control.Invert();
    EXPECT_FALSE(control.SaveFreeImage(path));
    // The error names the folder and the system text for a name that already exists, and the
    // target keeps the bytes of the last good save.
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("Cannot write to the folder \"") +
                                                  dir.path() + QStringLiteral("\": File exists"));
    EXPECT_EQ(ReadAll(target), saved);
    expectLinksUntouched();
}

TEST_F(PictureSave, ClipboardGetsTheNaturalOrTheDisplayedPicture) {
    control.SetPicture(GradientPicture(30, 20));
    control.SetZoomFromOriginal(true);
    control.SetZoom(50);
    control.Offset(3, 2);
    // OrginalImage sends the picture at its natural size, whatever the zoom and offsets are.
    EXPECT_TRUE(control.SendToClipboard(OrginalImage));
    const QImage natural = QGuiApplication::clipboard()->image();
    EXPECT_EQ(natural.convertToFormat(QImage::Format_RGB32), control.GetPicture());

    control.DrawBox(0, 0, 10, 10, 0xFFFFFF, Filled); // drawings are not part of it
    EXPECT_TRUE(control.SendToClipboard(ProcessedImage));
    const QImage shown = QGuiApplication::clipboard()->image();
    // ProcessedImage sends the picture as displayed: the 30 x 20 picture at zoom 50 gives 15 x 10,
    // equal to ScaledPicture.
    EXPECT_EQ(shown.size(), QSize(15, 10));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), control.ScaledPicture());
}

TEST_F(PictureSave, ShellExecuteOnAMissingFileReturnsZero) {
    // ShellExecute returns 0 for a missing absolute path, for a missing name whose folder is given
    // separately, and for an empty name.
    EXPECT_EQ(control.ShellExecute(Path(QStringLiteral("missing.png")), QString()), 0);
    EXPECT_EQ(control.ShellExecute(QStringLiteral("missing.png"), dir.path()), 0);
    EXPECT_EQ(control.ShellExecute(QString(), QString()), 0);
}

TEST_F(PictureSave, DialogPassesItsValuesThroughAndHandsBackTheFilterIndex) {
    dialogs.QueueFileDialogAnswer(QStringLiteral("/x/y.png"), 3);
    // filterIndex goes in as the starting filter and comes back as the filter the answer picked.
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
    // The control passes itself as the dialog's owner.
    EXPECT_EQ(call.owner, &control);
}

} // namespace
} // namespace orv
