// Parsing of the orvconvert command line: every option's value, the order of operations, and
// the usage errors that must name the bad option or value.

#include "convert/KernelFile.h"
#include "convert/Options.h"
#include "convert/Steps.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::convert {
namespace {

// Turns C string literals into a QStringList, decoding each one as UTF-8, so every test can write
// a command line as a braced list.
QStringList Args(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* arg : list) {
        result << QString::fromUtf8(arg);
    }
    return result;
}

// Appends a fixed input "in.png" and "-o out.png" so the command is complete, then returns the one
// step the given option produced. If parsing fails or yields other than one step, it records a
// non-fatal failure and returns a default Step, so the caller's comparisons fail instead of
// crashing.
Step OnlyStep(std::initializer_list<const char*> list) {
    QStringList args = Args(list);
    args << QStringLiteral("in.png") << QStringLiteral("-o") << QStringLiteral("out.png");
    const ParseResult parsed = ParseOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error.toStdString();
    // Both checks are needed before front(): an empty options would be dereferenced, and front()
    // on an empty step list is undefined.
    if (!parsed.options || parsed.options->steps.size() != 1) {
        ADD_FAILURE() << "expected one step";
        return {};
    }
    return parsed.options->steps.front();
}

// Both "--opt value" and "--opt=value" forms are covered, the filter name matches regardless of
// case ("MEDIAN"), and the size separator may be "x" or "X". Omitted values fall back to defaults:
// lighten 10, darken 240, noise 50. The value field holds the filter enum or a direction index
// (rotate left 0, right 1; flip h 0, v 1, both 2), and width and height are set only by resample
// and fit.
TEST(ConvertOptions, EachOperationParsesToItsStep) {
    struct Case {
        std::initializer_list<const char*> args;
        StepKind kind;
        int32_t value;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {{"--filter", "sharpen"}, StepKind::Filter, eSharpen, 0, 0},
        {{"--filter=MEDIAN"}, StepKind::Filter, eMedian, 0, 0},
        {{"--filter", "unsharp"}, StepKind::Filter, eUnSharp, 0, 0},
        {{"--grayscale"}, StepKind::Grayscale, 0, 0, 0},
        {{"--bw"}, StepKind::BlackAndWhite, 0, 0, 0},
        {{"--invert"}, StepKind::Invert, 0, 0, 0},
        {{"--lighten"}, StepKind::Lighten, 10, 0, 0},
        {{"--lighten=-30"}, StepKind::Lighten, -30, 0, 0},
        {{"--darken"}, StepKind::Darken, 240, 0, 0},
        {{"--darken=0"}, StepKind::Darken, 0, 0, 0},
        {{"--noise"}, StepKind::Noise, 50, 0, 0},
        {{"--noise=100"}, StepKind::Noise, 100, 0, 0},
        {{"--websafe"}, StepKind::WebSafe, 0, 0, 0},
        {{"--rotate", "left"}, StepKind::Rotate, 0, 0, 0},
        {{"--rotate=right"}, StepKind::Rotate, 1, 0, 0},
        {{"--flip", "h"}, StepKind::Flip, 0, 0, 0},
        {{"--flip", "v"}, StepKind::Flip, 1, 0, 0},
        {{"--flip", "both"}, StepKind::Flip, 2, 0, 0},
        {{"--resample", "640x480"}, StepKind::Resample, 0, 640, 480},
        {{"--fit=1920X1080"}, StepKind::Fit, 0, 1920, 1080},
    };
    for (const Case& c : cases) {
        const Step step = OnlyStep(c.args);
        // Labels each failure with the option's first argument.
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.value, c.value);
        EXPECT_EQ(step.width, c.width);
        EXPECT_EQ(step.height, c.height);
    }
    // The hue is a float, so it is compared within a few units in the last place rather than
    // exactly.
    EXPECT_FLOAT_EQ(OnlyStep({"--colourise=2.5"}).hue, 2.5f);
    // A palette is read while the options are parsed, so it must exist.
    QTemporaryDir dir;
    // The inner block closes the QFile so its contents are written out before ParseOptions reads
    // the palette.
    const QString palette = dir.filePath(QStringLiteral("my.pal"));
    {
        QFile file(palette);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0 0 0\r\n");
    }
    // The step keeps the palette path exactly as it was given.
    EXPECT_EQ(OnlyStep({"--palette", palette.toUtf8().constData()}).file, palette);
    // A missing palette fails at parse time, with the error naming the cause.
    const ParseResult missing =
        ParseOptions(Args({"--palette", "/nonexistent/my.pal", "in.png", "-o", "out.png"}));
    EXPECT_FALSE(missing.options);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("File does not exist")))
        << missing.error.toStdString();
}

// Steps keep their command-line order even when inputs sit between them, and inputs are gathered
// from any position. Settings such as --quality and --threads add no step, so only three steps
// result. "--" ends option parsing, so "--odd-name.png" becomes an input, and ".bmp" is stored
// without its dot.
TEST(ConvertOptions, OperationsKeepTheirOrderAndSettingsTheirValues) {
    const ParseResult parsed =
        ParseOptions(Args({"--invert", "a.png", "--rotate", "left", "b.png", "--quality", "40",
                           "--threads=3", "--overwrite", "--time", "--fast", "--grayscale", "-d",
                           "out", "--format", ".bmp", "--", "--odd-name.png"}));
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    const Options& o = *parsed.options;
    ASSERT_EQ(o.steps.size(), 3u);
    EXPECT_EQ(o.steps[0].kind, StepKind::Invert);
    EXPECT_EQ(o.steps[1].kind, StepKind::Rotate);
    EXPECT_EQ(o.steps[2].kind, StepKind::Grayscale);
    EXPECT_EQ(o.inputs, Args({"a.png", "b.png", "--odd-name.png"}));
    EXPECT_EQ(o.quality, 40);
    EXPECT_EQ(o.threads, 3);
    EXPECT_TRUE(o.overwrite);
    EXPECT_TRUE(o.time);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.folder, QStringLiteral("out"));
    EXPECT_EQ(o.format, QStringLiteral("bmp"));

    // With no settings given: quality 85, threads 0, and overwrite and fast off.
    const ParseResult defaults = ParseOptions(Args({"a.jpg", "-o", "b.jpg"}));
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->quality, 85);
    EXPECT_EQ(defaults.options->threads, 0);
    EXPECT_FALSE(defaults.options->overwrite);
    EXPECT_FALSE(defaults.options->fast);

    // --help needs no input or output, and --info takes several inputs without -o; the options are
    // dereferenced directly because both must parse.
    EXPECT_TRUE(ParseOptions(Args({"--help"})).options->help);
    EXPECT_TRUE(ParseOptions(Args({"--info", "a.png", "b.gif"})).options->info);
}

// Every command must fail, and the error must contain the named text. Quoted entries check that
// the message quotes the offending value; the rest check for the option name or a fixed phrase.
// Ranges shown here: quality 0 and 101 are rejected, and threads 0 is rejected.
TEST(ConvertOptions, UsageErrorsNameTheOptionOrValue) {
    struct Case {
        std::initializer_list<const char*> args;
        const char* named;
    };
    const Case cases[] = {
        {{"--bogus", "a.png", "-o", "b.png"}, "--bogus"},
        {{"-x", "a.png", "-o", "b.png"}, "-x"},
        {{"--filter", "fuzzy", "a.png", "-o", "b.png"}, "\"fuzzy\""},
        {{"a.png", "-o", "b.png", "--filter"}, "--filter needs a value"},
        {{"--quality", "0", "a.jpg", "-o", "b.jpg"}, "\"0\""},
        {{"--quality", "101", "a.jpg", "-o", "b.jpg"}, "--quality"},
        {{"--quality", "high", "a.jpg", "-o", "b.jpg"}, "\"high\""},
        {{"--threads", "0", "a.png", "-d", "out"}, "--threads"},
        {{"--lighten=200", "a.png", "-o", "b.png"}, "\"200\""},
        {{"--darken=-1", "a.png", "-o", "b.png"}, "--darken"},
        {{"--noise=x", "a.png", "-o", "b.png"}, "\"x\""},
        {{"--colourise=9", "a.png", "-o", "b.png"}, "--colourise"},
        {{"--colourise=nan", "a.png", "-o", "b.png"}, "\"nan\""},
        {{"--rotate", "up", "a.png", "-o", "b.png"}, "\"up\""},
        {{"--flip", "x", "a.png", "-o", "b.png"}, "\"x\""},
        {{"--resample", "10x0", "a.png", "-o", "b.png"}, "\"10x0\""},
        {{"--fit", "10by20", "a.png", "-o", "b.png"}, "\"10by20\""},
        {{"--fit", "70000x20", "a.png", "-o", "b.png"}, "--fit"},
        {{"--invert=yes", "a.png", "-o", "b.png"}, "--invert takes no value"},
        {{"--weight", "3", "a.png", "-o", "b.png"}, "--weight must follow --kernel"},
        {{"--kernel", "/nonexistent/k.txt", "a.png", "-o", "b.png"}, "k.txt"},
        {{"a.png", "b.png", "-o", "c.png"}, "-o takes exactly one input"},
        {{"a.png"}, "no output"},
        {{"-o", "c.png"}, "no input"},
        {{"a.png", "-o", "c.png", "-d", "out"}, "-o and -d"},
        {{"a.png", "-o", "c.xyz"}, "\"c.xyz\""},
        {{"a.png", "-o", "c.gif"}, "\"c.gif\""},
        {{"a.png", "-o", "c.png", "--format", "bmp"}, "--format needs -d"},
        {{"a.png", "-d", "out", "--format", "ico"}, "\"ico\""},
        {{"--info", "a.png", "-o", "c.png"}, "--info"},
        {{"--info", "--invert", "a.png"}, "--info"},
        {{"a.png", "-o", "b.png", "-o", "c.png"}, "-o is given twice"},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseOptions(Args(c.args));
        SCOPED_TRACE(Args(c.args).join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(parsed.options);
        // indexOf returning -1 means the text is absent, so this is a containment check.
        EXPECT_NE(parsed.error.indexOf(QString::fromUtf8(c.named)), -1)
            << parsed.error.toStdString();
    }
}

// In the kernel file, "#" lines and blank lines are skipped, runs of spaces separate cells, and
// rows keep file order. Without --weight the step value is the sum of the cells: 1+2+3+0+1+0-1+0+0
// = 6.
TEST(ConvertOptions, KernelFileGivesRowsAndWeight) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# top row first\n1 2 3\n\n0  1 0\n-1 0 0\n");
    file.close();
    // The kernel path comes first so that --weight follows --kernel, which the usage errors
    // require.
    const QStringList base{QStringLiteral("--kernel"), path};
    const ParseResult own = ParseOptions(base + Args({"a.png", "-o", "b.png"}));
    ASSERT_TRUE(own.options) << own.error.toStdString();
    const Step& step = own.options->steps.front();
    EXPECT_EQ(step.kind, StepKind::Kernel);
    EXPECT_EQ(step.kernel, (std::vector<std::vector<int16_t>>{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}}));
    EXPECT_EQ(step.value, 6); // the sum of the cells

    const ParseResult weighted =
        ParseOptions(base + Args({"--weight", "-4", "a.png", "-o", "b.png"}));
    ASSERT_TRUE(weighted.options);
    EXPECT_EQ(weighted.options->steps.front().value, -4);
    // A weight of zero is rejected.
    EXPECT_FALSE(ParseOptions(base + Args({"--weight", "0", "a.png", "-o", "b.png"})).options);
}

// A single cell ("5") and a 3x3 grid are accepted. Rejected inputs: empty text, only a comment, a
// 2x2 grid, ragged rows, a non-number, a cell outside int16 (40000), and a single row of three. On
// any error the rows are empty, so no partial kernel is ever returned.
TEST(ConvertOptions, MalformedKernelsAreRejected) {
    EXPECT_TRUE(ParseKernelText(QStringLiteral("5")).error.isEmpty());
    EXPECT_EQ(ParseKernelText(QStringLiteral("0 0 0\n0 1 0\n0 0 0\n")).rows.size(), 3u);
    for (const char* text : {"", "# only a comment\n", "1 2\n3 4\n", "1 2 3\n4 5 6\n7 8\n",
                             "1 2 3\n4 x 6\n7 8 9\n", "1 1 1\n1 40000 1\n1 1 1\n", "1 2 3\n"}) {
        SCOPED_TRACE(text);
        const KernelParse parsed = ParseKernelText(QString::fromUtf8(text));
        EXPECT_FALSE(parsed.error.isEmpty());
        EXPECT_TRUE(parsed.rows.empty());
    }
}

// FitSize scales to the largest size inside the box with the aspect ratio kept, enlarging as well
// as shrinking. The limiting side takes the box size; the other is rounded half to even and kept
// at least 1. Examples: 6000x4000 in 1920x1080 scales by 1080/4000 = 0.27, giving width 1620. 8x5
// in 4x4 scales by 0.5, so height 2.5 rounds to 2. 10x1 in 3x3 gives height 0.3, raised to 1.
TEST(ConvertOptions, FitKeepsTheAspectRatioInsideTheBox) {
    struct Case {
        int32_t w, h, boxW, boxH, outW, outH;
    };
    const Case cases[] = {
        {6000, 4000, 1920, 1080, 1620, 1080}, // height limits
        {4000, 6000, 1920, 1080, 720, 1080},
        {6000, 2000, 1920, 1080, 1920, 640}, // width limits
        {100, 50, 400, 400, 400, 200},       // enlarges
        {10, 10, 5, 5, 5, 5},
        {5, 2, 5, 5, 5, 2},  // already fits the width exactly
        {4, 3, 2, 2, 2, 2},  // 1.5 rounds to even 2
        {4, 5, 2, 2, 2, 2},  // 1.6 -> 2
        {10, 1, 3, 3, 3, 1}, // never below 1
        {8, 3, 4, 4, 4, 2},  // 1.5 -> 2
        {8, 5, 4, 4, 4, 2},  // 2.5 -> 2 (half to even)
    };
    for (const Case& c : cases) {
        // testing::Message builds the trace text from the integer fields.
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH);
        EXPECT_EQ(FitSize(c.w, c.h, c.boxW, c.boxH), std::make_pair(c.outW, c.outH));
    }
}

} // namespace
} // namespace orv::convert
