// Byte sizes, durations, flag texts, path shortening and the texts of error messages.

#include "common/BoolText.h"
#include "common/CompactPath.h"
#include "common/ErrorText.h"
#include "common/Format.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace orv {
namespace {

// Pins the default locale to US English, so separators in the expected texts are fixed, and puts
// the C locale back afterwards.
class LocaleFixture : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using FormatByteSizeTest = LocaleFixture;
using FormatSecondsTest = LocaleFixture;

// Each unit holds values up to and including 1024 of it. So 1024 stays "1,024.00 Bytes", while
// 1025 becomes 1025/1024 ≈ 1.0009, shown as 1.00 KB. GB is the last unit however large the value.
TEST_F(FormatByteSizeTest, UnitsAndThresholds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00 Bytes"},
        {1, "1.00 Bytes"},
        {1024, "1,024.00 Bytes"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048576, "1,024.00 KB"},
        {1572864, "1.50 MB"},
        {1073741824.0, "1,024.00 MB"},
        {1.5 * 1073741824.0, "1.50 GB"},
        {2048.0 * 1073741824.0, "2,048.00 GB"}, // no unit beyond GB
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(FormatByteSize(value), QString::fromUtf8(expected));
    }
}

// The German locale swaps the thousands and decimal separators.
TEST_F(FormatByteSizeTest, FollowsTheDefaultLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatByteSize(1024), QStringLiteral("1.024,00 Bytes"));
    EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,50 KB"));
}

// Without fractions the seconds are cut: 59.99 shows 59, and 3661.9 is 1 h 1 min 1 s. Hours are
// neither limited to two digits nor wrapped at 24, and negative values show as zero.
TEST_F(FormatSecondsTest, WholeSecondsAreCutNotRounded) {
    const std::pair<double, const char*> cases[] = {
        {59.99, "00:00:59"}, {3600.5, "01:00:00"}, {0.005, "00:00:00"},
        {65, "00:01:05"},    {3661.9, "01:01:01"}, {360000, "100:00:00"},
        {-5, "00:00:00"},    {0.01, "00:00:00"},   {86399.999, "23:59:59"},
    };
    for (const auto& [seconds, expected] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(FormatSeconds(seconds, false, 2), QString::fromUtf8(expected));
    }
}

// Decimals are clamped into 1 to 6. Rounding applies to the whole value, so 59.999 with 2 decimals
// becomes 60.00 and carries into the minutes. 7322.25 is 2 h 2 min 2.25 s, and one decimal gives
// .2 by rounding half to even.
TEST_F(FormatSecondsTest, FractionsUseTheLocaleAndClampedDecimals) {
    struct Case {
        double seconds;
        int16_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {65.25, 2, "00:01:05.25"},      {0.005, 3, "00:00:00.000"},
        {1.5, 0, "00:00:01.5"},         // clamped up to 1
        {1.5, 9, "00:00:01.500000"},    // clamped down to 6
        {59.999, 2, "00:01:00.00"},     // rounding carries into the minutes
        {3599.9999, 3, "01:00:00.000"}, // and into the hours
        {7322.25, 1, "02:02:02.2"},     // 2.25 s to one decimal, half to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatSeconds(c.seconds, true, c.decimals), QString::fromUtf8(c.expected));
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSeconds(65.25, true, 2), QStringLiteral("00:01:05,25"));
    EXPECT_EQ(FormatSeconds(0, true, 2), QStringLiteral("00:00:00,00"));
}

// NaN and negative infinity show as zero. Huge values are clamped to kFormatSecondsMax, which
// prints as 2500000000 hours.
TEST_F(FormatSecondsTest, OutOfRangeValuesDoNotBreakTheText) {
    EXPECT_EQ(FormatSeconds(std::nan(""), false, 2), QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatSeconds(-std::numeric_limits<double>::infinity(), true, 2),
              QStringLiteral("00:00:00.00"));
    EXPECT_EQ(FormatSeconds(1e300, true, 6), FormatSeconds(kFormatSecondsMax, true, 6));
    EXPECT_EQ(FormatSeconds(kFormatSecondsMax, false, 2), QStringLiteral("2500000000:00:00"));
}

// Any number text other than zero is true, with spaces around it allowed, and zero or -0 is false.
// True and False are read in any letter case. Anything else, including an empty text, gives the
// default. BoolToText writes -1 for true, which reads back as true.
TEST(BoolText, TextToBoolTable) {
    struct Case {
        const char* text;
        bool ifDefaultFalse;
        bool ifDefaultTrue;
    };
    const Case cases[] = {
        {"-1", true, true},      {"0", false, false},     {"1", true, true},
        {"2.5", true, true},     {" 0 ", false, false},   {"-0", false, false},
        {"True", true, true},    {"TRUE", true, true},    {"false", false, false},
        {"FaLsE", false, false}, {"", false, true},       {"yes", false, true},
        {"1x", false, true},     {"Truely", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToBool(QString::fromUtf8(c.text), false), c.ifDefaultFalse);
        EXPECT_EQ(TextToBool(QString::fromUtf8(c.text), true), c.ifDefaultTrue);
    }
    EXPECT_EQ(BoolToText(true), QStringLiteral("-1"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("0"));
    EXPECT_TRUE(TextToBool(BoolToText(true), false));
    EXPECT_FALSE(TextToBool(BoolToText(false), true));
}

// Widths are measured with the same metrics CompactPath is given, so each expected text fits its
// width exactly.
class CompactPathTest : public ::testing::Test {
protected:
    const QFont m_font;
    const QFontMetrics m_metrics{m_font};
    const QString m_path = QStringLiteral("/home/user/pictures/2024/holiday.jpg");
    int Width(const char* text) const {
        return m_metrics.horizontalAdvance(QString::fromUtf8(text));
    }
};

TEST_F(CompactPathTest, FittingPathIsUnchanged) {
    EXPECT_EQ(CompactPath(m_path, m_metrics.horizontalAdvance(m_path), m_metrics), m_path);
    EXPECT_EQ(CompactPath(m_path, 10000, m_font), m_path);
}

// Each narrower width drops the folder nearest the file name first, and a single "..." stands for
// all dropped folders, until only ".../holiday.jpg" is left.
TEST_F(CompactPathTest, DropsFoldersNearestTheFileNameFirst) {
    const char* expected[] = {"/home/user/pictures/.../holiday.jpg", "/home/user/.../holiday.jpg",
                              "/home/.../holiday.jpg", "/.../holiday.jpg", ".../holiday.jpg"};
    for (const char* text : expected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CompactPath(m_path, Width(text), m_metrics), QString::fromUtf8(text));
    }
}

// Once even ".../holiday.jpg" does not fit, the file name itself is cut and ends in "...". A width
// of zero still gives "..." alone, although it is wider. The loop checks in steps of 7 that every
// result fits or is the bare "...".
TEST_F(CompactPathTest, CutsTheFileNameWhenNothingElseFits) {
    const QString narrow = CompactPath(m_path, Width("holi..."), m_metrics);
    EXPECT_EQ(narrow, QStringLiteral("holi..."));
    EXPECT_EQ(CompactPath(m_path, 0, m_metrics), QStringLiteral("..."));
    for (int width = 0; width < Width("/home/user/pictures/2024/holiday.jpg"); width += 7) {
        const QString result = CompactPath(m_path, width, m_metrics);
        SCOPED_TRACE(result.toStdString());
        EXPECT_TRUE(m_metrics.horizontalAdvance(result) <= width ||
                    result == QStringLiteral("..."));
    }
}

// For a path ending in a slash, the last folder is kept the way a file name would be.
TEST_F(CompactPathTest, FolderPathKeepsItsLastFolder) {
    const QString folder = QStringLiteral("/home/user/pictures/2024/");
    EXPECT_EQ(CompactPath(folder, Width("/home/.../2024/"), m_metrics),
              QStringLiteral("/home/.../2024/"));
}

// WithCode adds a CRLF and "Code n" even to an empty text. PictureFailureMessage puts "Unable to
// <action> picture.", the description and the code line on separate lines, followed by the fixed
// hint that begins with two CRLFs.
TEST(ErrorMessageTest, CodeLineAndPictureFailure) {
    EXPECT_EQ(WithCode(QStringLiteral("Out of memory"), 7),
              QStringLiteral("Out of memory\r\nCode 7"));
    EXPECT_EQ(WithCode(QString(), -2147023170), QStringLiteral("\r\nCode -2147023170"));

    const QString hint = QStringLiteral(
        "\r\n\r\nFile may be corrupted ,have incorrect extension, be very large etc.");
    const struct {
        const char* action;
        const char* description;
        int32_t code;
        const char* expected;
    } cases[] = {
        {"load", "File format not supported (xyz)", 101,
         "Unable to load picture.\r\nFile format not supported (xyz)\r\nCode 101"},
        {"save", "Disk full", 900, "Unable to save picture.\r\nDisk full\r\nCode 900"},
        {"load", "", 0, "Unable to load picture.\r\n\r\nCode 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFailureMessage(QString::fromUtf8(c.action),
                                        QString::fromUtf8(c.description), c.code),
                  QString::fromUtf8(c.expected) + hint)
            << c.expected;
    }
}

} // namespace
} // namespace orv
