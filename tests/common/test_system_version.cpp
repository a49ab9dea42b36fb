// The version record: the kernel release's numbers in Major, Minor and Build, and the running
// system's record as uname gives it.

#include "common/SystemVersion.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace orv {
namespace {

TEST(SystemVersion, ReleaseNumbersFillTheRecord) {
    struct Case {
        const char* release;
        int32_t major, minor, build;
        const char* text;
    };
    const Case cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0, "6.1"},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133, "5.15"},
        {"4.19", 4, 19, 0, "4.19"},
        {"3.10.0+", 3, 10, 0, "3.10"},
        {"6-rc1", 6, 0, 0, "6.0"},
        {"", 0, 0, 0, "0.0"},
        {"custom", 0, 0, 0, "0.0"},
        {"99999999999.2", 0, 2, 0, "0.2"},
    };
    for (const Case& c : cases) {
        const WindowsVersionInfo info =
            VersionFromKernel(QStringLiteral("Linux"), QString::fromLatin1(c.release), {});
        EXPECT_EQ(info.Major, c.major) << c.release;
        EXPECT_EQ(info.Minor, c.minor) << c.release;
        EXPECT_EQ(info.Build, c.build) << c.release;
        EXPECT_EQ(info.VersionText, QString::fromLatin1(c.text)) << c.release;
        EXPECT_EQ(info.InfoSize, 148);
        EXPECT_EQ(info.PlatformId, 0);
        EXPECT_EQ(info.PlatformName, QStringLiteral("Linux"));
    }
}

// ServicePack is the third argument cut to its first 128 characters; shorter text is kept whole.
TEST(SystemVersion, ServicePackIsTheBuildTextCutTo128Characters) {
    const QString longText(200, QLatin1Char('x'));
    EXPECT_EQ(VersionFromKernel({}, QStringLiteral("6.1"), longText).ServicePack,
              longText.left(128));
    EXPECT_EQ(VersionFromKernel({}, QStringLiteral("6.1"), QStringLiteral("#1 SMP")).ServicePack,
              QStringLiteral("#1 SMP"));
}

// The running record must equal VersionFromKernel applied to uname's fields; Major above 0
// requires a release starting with a nonzero number.
TEST(SystemVersion, RunningSystemMatchesUname) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    const WindowsVersionInfo info = WindowsVersion();
    const WindowsVersionInfo expected = VersionFromKernel(QString::fromLocal8Bit(names.sysname),
                                                          QString::fromLocal8Bit(names.release),
                                                          QString::fromLocal8Bit(names.version));
    EXPECT_EQ(info.PlatformName, expected.PlatformName);
    EXPECT_EQ(info.VersionText, expected.VersionText);
    EXPECT_EQ(info.Build, expected.Build);
    EXPECT_EQ(info.ServicePack, expected.ServicePack);
    EXPECT_GT(info.Major, 0);
}

} // namespace
} // namespace orv
