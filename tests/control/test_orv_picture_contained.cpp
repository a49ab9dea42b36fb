// Loading through the decoder process: a file that crashes or hangs the decoder, or makes it
// allocate without bound, is the control's code 170 and changes nothing else; the next file
// loads as usual. The system loader's files (GIF, ICO, CUR, BMP, JPEG) are read there too, with
// that path's code 481 and the pixels the readers gave in the viewer's own process.

#include "ControlFixtures.h"
#include "picturebox/sandbox/DecoderProcess.h"
#include "tests/sandbox/DecoderTestSupport.h"
#include "tests/support/ExternalTools.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace orv {
namespace {

using testing::GradientPicture;
using testing::ShowAtSize;
using testing::WritePicture;

// Fixture for loads through the decoder process. Each test gets a temporary folder and a control
// shown at 200 x 150. The test-hook variable and the shared decoder's test limits are set before
// any load. TearDown unsets the variable and gives the shared decoder a default-constructed limits
// value, so later tests do not inherit either setting.
class ContainedLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The third argument of setenv replaces any value already in the environment. This lets
        // the files written below with kTestHookPrefix act as hooks rather than as pictures.
        setenv(sandbox::kTestHooksVariable, "1", 1);
        // SharedDecoder is one decoder shared by all loads, so the limits set here stay in force
        // until TearDown resets them.
        sandbox::SharedDecoder().SetLimits(testing::TestLimits());
        ShowAtSize(control, 200, 150);
    }
    void TearDown() override {
        sandbox::SharedDecoder().SetLimits({});
        unsetenv(sandbox::kTestHooksVariable);
    }

    QTemporaryDir dir;
    OrvPicture control;
};

TEST_F(ContainedLoad, MisbehavingDecoderGivesCode170AndKeepsThePreviousPicture) {
    const QString good =
        WritePicture(dir, QStringLiteral("good.png"), GradientPicture(5, 4), "PNG");
    // A first successful load sets the state that each failing case must leave untouched. The next
    // line copies its pixels into before.
    ASSERT_TRUE(control.LoadFreeImage(good));
    const Picture before = control.GetPicture();
    const struct {
        const char* hook;
        const char* text;
    } cases[] = {
        {"abort", sandbox::kTextUnsafeCrash},
        {"loop", sandbox::kTextUnsafeTime},
        {"allocate", sandbox::kTextUnsafeMemory},
    };
    // The allocation hook is only run when the decoder process reports the memory-limit bit among
    // its protections.
    const bool memoryLimited =
        (sandbox::SharedDecoder().Protections().protections & sandbox::kMemoryLimit) != 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.hook);
        if (std::string(test.hook) == "allocate" && !memoryLimited) {
            continue; // without an address-space limit (sanitizer builds) it would take the machine
        }
        // The file holds only the hook prefix followed by the hook name, nothing a reader could
        // turn into a picture.
        const QString path = dir.filePath(QString::fromLatin1(test.hook) + QStringLiteral(".png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(sandbox::kTestHookPrefix) + test.hook);
        file.close();

        // The offset is moved away from zero before each case. A reset caused by the failed load
        // would then show in OffsetX and in the OffsetChanged spy.
        control.Offset(3, 4);
        // The spies are created after Offset, so they count only signals raised by the failed load
        // itself.
        QSignalSpy loads(&control, &OrvPicture::LoadImage);
        QSignalSpy offsets(&control, &OrvPicture::OffsetChanged);
        EXPECT_FALSE(control.LoadFreeImage(path));
        EXPECT_EQ(control.LastErrorCode(), 170);
        EXPECT_EQ(control.LastErrorDescription(), QString::fromLatin1(test.text));
        EXPECT_EQ(control.LastErrorFlag(), 48);
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(offsets.count(), 0);
        EXPECT_EQ(control.CurrentFile(), good);
        EXPECT_EQ(control.GetPicture(), before);
        EXPECT_EQ(control.OffsetX(), 3);
        // Even when the decoder fails, the load must leave no application override cursor behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // After all the failures the same shared decoder still serves a normal load: the 7 x 3 picture
    // replaces the 5 x 4 one and becomes the current file.
    const QString next =
        WritePicture(dir, QStringLiteral("next.png"), GradientPicture(7, 3), "PNG");
    ASSERT_TRUE(control.LoadFreeImage(next));
    EXPECT_EQ(control.OrgPictureWidth(), 7);
    EXPECT_EQ(control.CurrentFile(), next);
}

TEST_F(ContainedLoad, SystemLoaderFilesThatMisbehaveAreCode481AndKeepThePreviousPicture) {
    QString good = WritePicture(dir, QStringLiteral("good.bmp"), GradientPicture(5, 4), "BMP");
    // The good BMP goes through LoadOlePicture, the same path the cases use. That way before holds
    // this path's picture, not one from LoadFreeImage.
    ASSERT_TRUE(control.LoadOlePicture(good, QString(), true));
    const Picture before = control.GetPicture();
    const struct {
        const char* file;
        const char* hook;
        const char* text;
    } cases[] = {
        {"crash.gif", "abort", sandbox::kTextUnsafeCrash},
        {"hang.ico", "loop", sandbox::kTextUnsafeTime},
        {"crash.cur", "abort", sandbox::kTextUnsafeCrash},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        QString path = dir.filePath(QString::fromLatin1(test.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(sandbox::kTestHookPrefix) + test.hook);
        file.close();

        control.Offset(3, 4);
        QSignalSpy loads(&control, &OrvPicture::LoadImage);
        // This path is checked for FileChange rather than OffsetChanged. Both spies must stay at
        // zero after a contained failure.
        QSignalSpy files(&control, &OrvPicture::FileChange);
        EXPECT_FALSE(control.LoadOlePicture(path, QString(), true));
        EXPECT_EQ(control.LastErrorCode(), 481);
        EXPECT_EQ(control.LastErrorDescription(), QString::fromLatin1(test.text));
        EXPECT_EQ(control.LastErrorFlag(), 16);
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(files.count(), 0);
        EXPECT_EQ(control.CurrentFile(), good);
        EXPECT_EQ(control.GetPicture(), before);
        EXPECT_EQ(control.OffsetX(), 3);
    }
    // A file the readers refuse keeps the path's own text.
    QString junk = dir.filePath(QStringLiteral("junk.gif"));
    // The file starts like a GIF but has no picture data. Readers refuse it without any crash or
    // hang, so the error text is the path's own "Invalid picture" and not one of the
    // unsafe-decoder texts. The code and flag are the same as in the cases above.
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF89a but nothing more");
    file.close();
    EXPECT_FALSE(control.LoadOlePicture(junk, QString(), true));
    EXPECT_EQ(control.LastErrorCode(), 481);
    EXPECT_EQ(control.LastErrorDescription(), QStringLiteral("Invalid picture"));
    EXPECT_EQ(control.LastErrorFlag(), 16);
}

TEST_F(ContainedLoad, SystemLoaderPixelsEqualThoseOfTheReadersInTheViewersProcess) {
    using fixtures::RunTool;
    // The trailing slash lets output file names be appended as plain strings.
    const std::string folder = dir.path().toStdString() + "/";
    // Transparent and half-transparent pixels, so that the composition over the background
    // colour is compared too.
    const std::string drawn = folder + "drawn.png";
    // The external convert tool draws a red-to-blue gradient whose alpha follows i/w, so it rises
    // from left to right. It also draws a rectangle with fill none. Each format in the cases below
    // is made from this one picture.
    ASSERT_TRUE(
        RunTool({"convert", "-size", "24x20", "gradient:red-blue", "-alpha", "set", "-channel", "A",
                 "-fx", "i/w", "+channel", "-fill", "none", "-draw", "rectangle 2,2 6,6", drawn}));
    const struct {
        const char* file;
        std::vector<std::string> make;
    } cases[] = {
        {"a.gif", {"convert", drawn, "GIF"}},
        {"a.ico", {"convert", drawn, "ICO"}},
        {"a.cur", {"convert", drawn, "ICO"}},
        {"a.bmp", {"convert", drawn, "BMP"}},
        {"a.jpg", {"convert", drawn, "-background", "white", "-flatten", "JPG"}},
    };
    // The same background value is given to the control and to ToPlainPicture. Transparent pixels
    // are then composed over one colour on both sides.
    control.SetBackColor(0x00336699);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        std::vector<std::string> make = test.make;
        // Appending ":path" to the last argument gives convert's format:path form. The output
        // format then comes from the case's format word, not from the file's extension, which is
        // how a.cur is first written as an ICO.
        make.back() += ":" + folder + test.file;
        ASSERT_TRUE(RunTool(make));
        QString path = dir.filePath(QString::fromLatin1(test.file));
        // The ICO is turned into a cursor by overwriting the byte at offset 2 with 2.
        if (QString::fromLatin1(test.file).endsWith(QLatin1String(".cur"))) {
            // An icon file with resource type 2 is a cursor.
            QFile cursor(path);
            ASSERT_TRUE(cursor.open(QIODevice::ReadWrite));
            ASSERT_TRUE(cursor.seek(2));
            cursor.write("\x02", 1);
        }
        // The suffix is only a hint. With decide-from-content on, the in-process reader picks the
        // format from the file's bytes.
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setDecideFormatFromContent(true);
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull());
        const Picture expected = ToPlainPicture(read, 0x00336699);

        ASSERT_TRUE(control.LoadOlePicture(path, QString(), true));
        // Sizes are compared first, so a dimension mismatch is reported plainly before the full
        // pixel comparison.
        EXPECT_EQ(control.GetPicture().size(), expected.size());
        EXPECT_EQ(control.GetPicture(), expected);
        EXPECT_EQ(control.HadTransparency(), read.hasAlphaChannel());
    }
}

} // namespace
} // namespace orv
