// Loading through the decoder process: a file that crashes or hangs the decoder, or makes it
// allocate without bound, is the control's code 170 and changes nothing else; the next file
// loads as usual.

#include "ControlFixtures.h"
#include "picturebox/sandbox/DecoderProcess.h"
#include "tests/sandbox/DecoderTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace orv {
namespace {

using testing::GradientPicture;
using testing::ShowAtSize;
using testing::WritePicture;

class ContainedLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setenv(sandbox::kTestHooksVariable, "1", 1);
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
    const bool memoryLimited =
        (sandbox::SharedDecoder().Protections().protections & sandbox::kMemoryLimit) != 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.hook);
        if (std::string(test.hook) == "allocate" && !memoryLimited) {
            continue; // without an address-space limit (sanitizer builds) it would take the machine
        }
        const QString path = dir.filePath(QString::fromLatin1(test.hook) + QStringLiteral(".png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(sandbox::kTestHookPrefix) + test.hook);
        file.close();

        control.Offset(3, 4);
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
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    const QString next =
        WritePicture(dir, QStringLiteral("next.png"), GradientPicture(7, 3), "PNG");
    ASSERT_TRUE(control.LoadFreeImage(next));
    EXPECT_EQ(control.OrgPictureWidth(), 7);
    EXPECT_EQ(control.CurrentFile(), next);
}

} // namespace
} // namespace orv
