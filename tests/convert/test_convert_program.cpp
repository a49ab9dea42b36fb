// Runs the real orvconvert on small pictures made here and checks its output against the
// picture control's own editor on the same input, pixel for pixel after decoding; also its
// usage errors, a corrupt file in a batch, the overwrite rule and --info.

#include "common/Format.h"
#include "common/Paths.h"
#include "picturebox/document/PictureEditor.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/document/PictureSaver.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "tests/support/ByteNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::convert {
namespace {

// Outcome of one orvconvert run; exitCode stays -1 when the run timed out or the program did not
// exit normally, so no expected code from 0 to 4 can match by chance.
struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// ORV_BIN_DIR from the environment, else the folder this build writes programs to.
QString BinDir() {
    // Read anew on each call, so the variable can point the tests at programs built elsewhere; an
    // empty value counts as unset.
    const QByteArray fromEnvironment = qgetenv("ORV_BIN_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(ORV_BUILD_BIN_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

// Runs orvconvert; childSetup, when given, runs in the child before the program starts.
RunResult RunConvert(const QStringList& arguments,
                     const std::function<void()>& childSetup = nullptr) {
    // One QProcess per run, so output and state never carry over from an earlier run.
    QProcess process;
    if (childSetup) {
        // Qt calls the modifier in the forked child just before exec, so limits, signal
        // dispositions and capability changes made there apply to orvconvert alone and not to the
        // test process.
        process.setChildProcessModifier(childSetup);
    }
    process.start(BinDir() + QStringLiteral("/orvconvert"), arguments);
    RunResult result;
    // Two minutes at most; on a hang the child is killed and waited for again so it is reaped, and
    // the returned err names the timeout while exitCode stays -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("orvconvert did not finish");
        return result;
    }
    // A crash or death by signal reports -1 instead of the code Qt gives for it; stdout and stderr
    // are read only after the child has ended, so both are complete.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// A 23 x 17 picture (odd, not square) with smooth and sharp changes in every channel.
Picture Fixture() {
    // Red rises smoothly, green follows x XOR y and jumps between neighbours, and blue adds 120 on
    // every third column for hard edges; at x = 3, y = 2 that gives r = 33 + 6 = 39, g = (3 ^ 2) *
    // 37 = 37 and b = 30 + 120 = 150. The modulo keeps each value in 0 to 255.
    Picture picture(23, 17, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int r = (x * 11 + y * 3) % 256;
            const int g = ((x ^ y) * 37) % 256;
            const int b = (x * y * 5 + (x % 3 == 0 ? 120 : 0)) % 256;
            picture.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return picture;
}

// Pixels as 24-bit RGB, so that the unused fourth byte plays no part in a comparison.
QImage Rgb(const QImage& image) {
    // Both sides of every comparison go through this, so two pictures equal in colour but held in
    // different QImage formats still compare equal.
    return image.convertToFormat(QImage::Format_RGB888);
}

// Decodes a written file the way the picture control would; a failed load is only an EXPECT, so
// the test goes on and whatever Source then holds is compared. The format code LoadLikeControl
// reports is not used.
Picture Decode(const QString& path) {
    PictureDocument document;
    int32_t format = -1;
    EXPECT_TRUE(LoadLikeControl(document, path, format)) << path.toStdString();
    return document.Source();
}

// Each test gets its own temporary folder holding in.png, the fixture picture saved by the
// control's saver, as the program's usual input. Members are built in declaration order, so
// m_session exists before the folder and the input are made and lives until the test ends.
class ConvertProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing program stops each test here with one clear failure instead of a run of
        // unrelated exit-code mismatches.
        ASSERT_TRUE(QFileInfo::exists(BinDir() + QStringLiteral("/orvconvert")));
        ASSERT_TRUE(m_dir.isValid());
        m_input = Path(QStringLiteral("in.png"));
        ASSERT_TRUE(Save(Fixture(), m_input));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    static bool Save(const Picture& picture, const QString& path) {
        // Only the ok flag of the saver's result is passed on; the callers turn it into an
        // assertion.
        return PictureSaver().Save(picture, path, 0, -1).ok;
    }

    // What the control's editor makes of the input file.
    Picture Expected(const std::function<void(PictureEditor&)>& edit) const {
        // The input is loaded again from disk on every call, so edits from one case never carry
        // into the next, and the editor sees the same file, read the same way, that the program is
        // given.
        PictureDocument document;
        int32_t format = -1;
        EXPECT_TRUE(LoadLikeControl(document, m_input, format));
        PictureEditor editor(document);
        edit(editor);
        return document.Source();
    }

    modFreeImage::Session m_session;
    QTemporaryDir m_dir;
    QString m_input;
};

TEST_F(ConvertProgram, EachOperationMatchesTheControlsEditor) {
    // A 3 x 3 kernel file written for the --kernel case; the block closes the file so its contents
    // are on disk before the program reads it.
    const QString kernelPath = Path(QStringLiteral("kernel.txt"));
    {
        QFile kernel(kernelPath);
        ASSERT_TRUE(kernel.open(QIODevice::WriteOnly));
        kernel.write("1 2 0\n0 4 0\n0 0 -1\n");
    }
    // The palette that ships beside the program; --websafe and --palette with this file must both
    // give what loading the same file into the editor gives.
    const QString webSafe = BinDir() + QStringLiteral("/PAL/216ie.pal");
    struct Case {
        QStringList args;
        std::function<void(PictureEditor&)> edit;
    };
    // Each case pairs program options with the editor calls they must reproduce. The --fit cases
    // show the rounding: 23 x 17 fitted into 10 x 10 is limited by the width, and 17 x 10 / 23 =
    // 7.39 gives height 7.
    const std::vector<Case> cases = {
        {{"--filter", "sharpen"}, [](PictureEditor& e) { e.ApplyFilter(eSharpen); }},
        {{"--filter", "blurmore"}, [](PictureEditor& e) { e.ApplyFilter(eBlurMore); }},
        {{"--filter", "median"}, [](PictureEditor& e) { e.ApplyFilter(eMedian); }},
        {{"--filter", "emboss"}, [](PictureEditor& e) { e.ApplyFilter(eEmboss); }},
        {{"--kernel", kernelPath, "--weight", "5"},
         [](PictureEditor& e) {
             // The file's first row is y = -1.
             FilterArray2D k(-1, 1, -1, 1);
             // Entries are indexed (x, y): the first row "1 2 0" sets (-1, -1) and (0, -1), the
             // middle "0 4 0" sets the centre and the last "0 0 -1" sets (1, 1).
             k(-1, -1) = 1;
             k(0, -1) = 2;
             k(0, 0) = 4;
             k(1, 1) = -1;
             // The kernel is registered first and then applied as eCustom with weight 5, the value
             // given to --weight.
             e.AddCustomFilter(k);
             e.ApplyFilter(eCustom, 5);
         }},
        {{"--grayscale"}, [](PictureEditor& e) { e.Grayscale(); }},
        {{"--bw"}, [](PictureEditor& e) { e.BlackAndWhite(); }},
        {{"--invert"}, [](PictureEditor& e) { e.Invert(); }},
        {{"--lighten=25"}, [](PictureEditor& e) { e.Lighten(25); }},
        {{"--darken"}, [](PictureEditor& e) { e.Darken(); }},
        {{"--noise=30"}, [](PictureEditor& e) { e.AddNoise(30); }},
        {{"--colourise=2.5"}, [](PictureEditor& e) { e.ColouriseWithHue(2.5f); }},
        {{"--websafe"}, [webSafe](PictureEditor& e) { e.LoadPalette(webSafe); }},
        {{"--palette", webSafe}, [webSafe](PictureEditor& e) { e.LoadPalette(webSafe); }},
        {{"--rotate", "right"}, [](PictureEditor& e) { e.Rotate(true); }},
        {{"--rotate", "left"}, [](PictureEditor& e) { e.Rotate(false); }},
        {{"--flip", "h"}, [](PictureEditor& e) { e.Flip(0); }},
        {{"--flip", "v"}, [](PictureEditor& e) { e.Flip(1); }},
        {{"--flip", "both"}, [](PictureEditor& e) { e.Flip(2); }},
        {{"--resample", "40x9"}, [](PictureEditor& e) { e.Resample(40, 9); }},
        {{"--fit", "10x10"}, [](PictureEditor& e) { e.Resample(10, 7); }},
        {{"--invert", "--rotate", "left", "--filter", "blur", "--fit", "8x100"},
         [](PictureEditor& e) {
             // Order matters: the rotate makes the picture 17 x 23, so the fit that follows is
             // computed from the turned size, and the blur runs on inverted pixels.
             e.Invert();
             e.Rotate(false);
             e.ApplyFilter(eBlur);
             e.Resample(8, 11); // 17 x 23 after the turn: 23 x 8 / 17 = 10.8
         }},
    };
    // Counts across every case and extension, so each run writes a fresh file name and no run
    // meets an existing output, which without --overwrite would be refused.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Exact equality after decoding is required in each of the three formats.
        for (const char* ext : {"png", "bmp", "tif"}) {
            const QString output =
                Path(QStringLiteral("out%1.%2").arg(index++).arg(QLatin1String(ext)));
            // The input comes first, then the operations in the order they are applied, then -o
            // and the output.
            const RunResult run = RunConvert(QStringList{m_input} + c.args +
                                             QStringList{QStringLiteral("-o"), output});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            // A successful single conversion prints nothing on either stream; any message, even a
            // warning, fails the case.
            EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty())
                << (run.out + run.err).toStdString();
            const Picture expected = Expected(c.edit);
            // The expected picture never goes through a file, so this also checks that each
            // format's saver and decoder keep the edited pixels.
            EXPECT_EQ(Rgb(Decode(output)), Rgb(expected)) << ext;
            if (c.args.size() > 2) {
                // Only the kernel case (four arguments) and the chain (seven) have more than two,
                // so they are checked as PNG alone.
                break; // the chain and the kernel once are enough
            }
        }
    }
}

TEST_F(ConvertProgram, UsageErrorsExitTwoNamingTheProblem) {
    const QString out = Path(QStringLiteral("out.png"));
    // Each case is an unknown option, a value out of range or unknown (quoted in the message), two
    // inputs with -o, or no output at all; the second member is text the error must contain.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--sharpen", m_input, "-o", out}, "--sharpen"},
        {{"--quality", "0", m_input, "-o", out}, "\"0\""},
        {{"--filter", "fuzzy", m_input, "-o", out}, "\"fuzzy\""},
        {{m_input, m_input, "-o", out}, "-o takes exactly one input"},
        {{m_input}, "no output"},
    };
    // Every usage error must exit 2, name its cause on stderr and leave no output file behind,
    // checked after each case.
    for (const auto& [args, named] : cases) {
        const RunResult run = RunConvert(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(named)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // --help succeeds with code 0 and prints its text on stdout, where each listed option must
    // appear.
    const RunResult help = RunConvert({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--info", "--filter", "--kernel", "--weight", "--websafe", "--fit",
                               "--quality", "--threads", "--overwrite", "--time", "--format"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    }
    // The formats come from the registry, its later records included.
    for (const char* format : {"BMP (bmp)", "JPG (jpg jpeg jpe)", "EXR (exr)", "J2K (j2k j2c)",
                               "RAW (cr2 cr3 nef arw dng orf rw2 raf pef)", " jpe,", " xpm\n"}) {
        // Records are printed as the format's key with its extensions in brackets; the last two
        // strings check an extension list separated by commas, where jpe sits mid-list and xpm
        // ends a line.
        EXPECT_TRUE(help.out.contains(QLatin1String(format))) << format;
    }
}

TEST_F(ConvertProgram, InfoNamesTheFormatsThatFollowTheOriginalTable) {
    // Files of five formats are made with ImageMagick's convert, which must be on the PATH; each
    // is a 36 x 32 red-to-blue gradient at 8 bits per channel, so the expected size is known.
    QStringList inputs{QStringLiteral("--info")};
    for (const char* name : {"a.sgi", "a.xpm", "a.dds", "a.jp2", "a.j2k"}) {
        inputs << Path(QLatin1String(name));
        // A failure of convert stops the test, since the program's answer would then mean nothing.
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                    {QStringLiteral("-size"), QStringLiteral("36x32"),
                                     QStringLiteral("-depth"), QStringLiteral("8"),
                                     QStringLiteral("gradient:red-blue"), inputs.last()}),
                  0);
    }
    const RunResult info = RunConvert(inputs);
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // Output lines are tab-separated: name, format key, size as W x H, file size, frame count;
    // empty lines are dropped before counting.
    const QStringList lines = info.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList keys{"SGI", "XPM", "DDS", "JP2", "J2K"};
    ASSERT_EQ(lines.size(), keys.size()) << info.out.toStdString();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // section(1, 2) keeps fields 1 and 2, the format key and the size, so the path and byte
        // size do not enter the comparison; the lines must come in input order.
        EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 1, 2), keys[i] + QStringLiteral("\t36 x 32"));
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("\t1 frame"))) << lines[i].toStdString();
    }
    // An animation's frames are counted.
    const QString gif = Path(QStringLiteral("anim.gif"));
    // Two xc frames of 8 x 8 make a two-frame GIF; the line's tail is matched whole, its byte size
    // formatted as --info formats it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("8x8"),
                                 QStringLiteral("xc:red"), QStringLiteral("xc:blue"), gif}),
              0);
    const RunResult animation = RunConvert({QStringLiteral("--info"), gif});
    EXPECT_TRUE(animation.out.endsWith(QStringLiteral("\tGIF\t8 x 8\t") +
                                       FormatByteSize(static_cast<double>(QFileInfo(gif).size())) +
                                       QStringLiteral("\t2 frames\n")))
        << animation.out.toStdString();
}

// Inputs that would make it wait or read without end fail at once with a clear reason, and a
// resampled size above the pixel limit is refused before it takes any memory.
TEST_F(ConvertProgram, InputsThatAreNoFilesAndHugeSizesFailAtOnce) {
    // Named pipes with picture suffixes: opening one for reading blocks until a writer appears, so
    // the program must see that the path is not a regular file before it opens it, or the run
    // would hang until the two-minute timeout.
    const QString out = Path(QStringLiteral("out.png"));
    for (const char* name : {"pipe.gif", "pipe.ico", "pipe.png"}) {
        ASSERT_EQ(mkfifo(QFile::encodeName(Path(QLatin1String(name))).constData(), 0600), 0);
    }
    // Each case has its expected exit code: 3 where an --info input cannot be read, 2 where a file
    // named by an option is unusable, as for other usage errors, and 1 where the picture would be
    // too large.
    const struct {
        QStringList args;
        int exitCode;
        QString named;
    } cases[] = {
        {{"--info", Path(QStringLiteral("pipe.gif"))}, 3, "Not a regular file"},
        {{"--info", Path(QStringLiteral("pipe.ico"))}, 3, "Not a regular file"},
        {{"--info", Path(QStringLiteral("pipe.png"))}, 3, "Not a regular file"},
        {{"--info", Path(QStringLiteral("missing.png"))}, 3, "File does not exist"},
        {{"--kernel", "/dev/zero", m_input, "-o", out}, 2, "Not a regular file"},
        {{"--palette", "/dev/zero", m_input, "-o", out}, 2, "Not a regular file"},
        {{"--palette", Path(QStringLiteral("pipe.png")), m_input, "-o", out},
         2,
         "Not a regular file"},
        {{"--resample", "50000x50000", m_input, "-o", out},
         1,
         "Picture too large (50000 x 50000 pixels; the limit is 500000000 pixels)"},
        {{"--fit", "65535x65535", m_input, "-o", out},
         1,
         "Picture too large (65535 x 48439 pixels; the limit is 500000000 pixels)"},
    };
    // 50000 x 50000 is 2,500,000,000 pixels, five times the limit; --fit 65535x65535 on the 23 x
    // 17 input is width-limited, 17 x 65535 / 23 = 48438.9 rounds to 48439, and 65535 x 48439 is
    // about 3.17 billion, so both are refused.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.args.join(QLatin1Char(' ')).toStdString());
        const RunResult run = RunConvert(test.args);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_TRUE(run.err.contains(test.named)) << run.err.toStdString();
        // No case may leave out.png, whichever exit code it has.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(ConvertProgram, ABatchGoesOnAfterACorruptFileAndCountsFailures) {
    const QString second = Path(QStringLiteral("second.bmp"));
    // The second input is the fixture mirrored left to right and saved as BMP, so its output
    // differs from in.png's.
    ASSERT_TRUE(Save(Fixture().mirrored(true, false), second));
    const QString corrupt = Path(QStringLiteral("corrupt.png"));
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A valid PNG signature followed by text, so the file passes any check of the signature
        // and fails while decoding.
        file.write("\x89PNG\r\n\x1a\n this is not a picture");
    }
    const QString folder = Path(QStringLiteral("out"));
    // The same batch runs on one and three threads; the output folder is removed before each run
    // so files from the previous run cannot satisfy the checks, and -d must create it again.
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        QDir(folder).removeRecursively();
        const RunResult run =
            RunConvert({m_input, corrupt, second, QStringLiteral("--invert"),
                        QStringLiteral("--threads"), QLatin1String(threads), QStringLiteral("-d"),
                        folder, QStringLiteral("--format"), QStringLiteral("tif")});
        // One failed file makes the whole batch exit 3, yet its stderr line, prefixed with the
        // corrupt path and carrying an error code, and the summary count must both appear.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.err.contains(corrupt + QStringLiteral(": "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("(error "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("1 of 3 files failed")))
            << run.err.toStdString();
        // Outputs keep the input's base name and take the --format suffix; the corrupt file leaves
        // nothing, the files after it are still converted, and the list comes sorted by name.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  (QStringList{QStringLiteral("in.tif"), QStringLiteral("second.tif")}));
        // The expected result is the decoded second input with QImage::invertPixels applied, so
        // --invert must match a plain inversion of every channel.
        QImage inverted = Decode(second);
        inverted.invertPixels();
        EXPECT_EQ(Rgb(Decode(folder + QStringLiteral("/second.tif"))), Rgb(inverted));
    }
}

TEST_F(ConvertProgram, ABatchOnSeveralThreadsWritesTheFilesOfOneThread) {
    // Inputs of several formats, each a different picture, so that a mix-up shows.
    QStringList inputs;
    // Seven inputs over four formats, including a lossy JPEG, named pic0 to pic6 so their outputs
    // never share a name.
    const char* suffixes[] = {"png", "bmp", "tif", "jpg", "png", "bmp", "tif"};
    for (int i = 0; i < 7; ++i) {
        const QString path =
            Path(QStringLiteral("pic%1.%2").arg(i).arg(QLatin1String(suffixes[i])));
        // Sizes grow by 5 x 3 each step, from 23 x 17 to 53 x 35, and the odd ones are mirrored,
        // so no two inputs give the same output.
        Picture picture = Fixture().scaled(23 + 5 * i, 17 + 3 * i);
        if (i % 2 == 1) {
            picture = picture.mirrored(true, false);
        }
        ASSERT_TRUE(Save(picture, path));
        inputs << path;
    }
    // For each output format, including the lossy JPEG and WebP, the runs on one, two and three
    // threads must write byte-identical files; a worker that used another file's picture or
    // settings would show as a difference.
    for (const char* format : {"jpg", "png", "tif", "webp"}) {
        SCOPED_TRACE(format);
        QMap<QString, QByteArray> first;
        for (const char* threads : {"1", "2", "3"}) {
            SCOPED_TRACE(threads);
            const QString folder =
                Path(QStringLiteral("out%1%2").arg(QLatin1String(format), QLatin1String(threads)));
            const RunResult run = RunConvert(
                QStringList(inputs)
                << QStringLiteral("--filter") << QStringLiteral("sharpen")
                << QStringLiteral("--fit") << QStringLiteral("20x20") << QStringLiteral("--threads")
                << QLatin1String(threads) << QStringLiteral("-d") << folder
                << QStringLiteral("--format") << QLatin1String(format));
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            QMap<QString, QByteArray> files;
            for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                QFile file(folder + QLatin1Char('/') + name);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                files[name] = file.readAll();
            }
            EXPECT_EQ(files.size(), inputs.size());
            // The one-thread run sets the reference that the others are compared with.
            if (first.isEmpty()) {
                first = files;
            } else {
                EXPECT_EQ(files, first);
            }
        }
    }
}

// Whole file contents, or an empty array when the file cannot be opened.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ConvertProgram, FastScalesFromAReducedDecodeOnlyWhenItIsLargeEnough) {
    // A smooth 800 x 600 photo: its reduced decodes are close to the full one scaled.
    Picture photo(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            // Each channel is a linear ramp; at x = 400, y = 300 all three are 127 (400 x 255 /
            // 800, 300 x 255 / 600, 700 x 255 / 1400).
            photo.setPixel(x, y, qRgb(x * 255 / 800, y * 255 / 600, (x + y) * 255 / 1400));
        }
    }
    const QString jpeg = Path(QStringLiteral("photo.jpg"));
    // Saved as JPEG at quality 95, a format whose decoding can be reduced by 1/2, 1/4 or 1/8.
    ASSERT_TRUE(photo.save(jpeg, "JPEG", 95));
    struct Case {
        QStringList operations;
        bool identical; // no reduced decode is used
    };
    // 190 x 140 is also covered by 1/4's 200 x 150, while for 100 x 500 the larger 1/2 and 1/4
    // decodes (400 x 300, 200 x 150) are too low as well.
    const Case cases[] = {
        // 1/4 (200 x 150) still covers the fitted 133 x 100.
        {{QStringLiteral("--fit"), QStringLiteral("150x100")}, false},
        {{QStringLiteral("--resample"), QStringLiteral("190x140")}, false},
        // 1/8 fills the box's width (100) but is too low (75) for the resample: full decode.
        {{QStringLiteral("--resample"), QStringLiteral("100x500")}, true},
        // The first operation does not scale.
        {{QStringLiteral("--invert"), QStringLiteral("--fit"), QStringLiteral("150x100")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operations.join(QLatin1Char(' ')).toStdString());
        const QString slow = Path(QStringLiteral("slow.png"));
        const QString fast = Path(QStringLiteral("fast.png"));
        // Both runs write the same two files on every case, so --overwrite is needed after the
        // first; the only difference between the two runs is --fast.
        ASSERT_EQ(RunConvert(QStringList{jpeg} << c.operations << QStringLiteral("--overwrite")
                                               << QStringLiteral("-o") << slow)
                      .exitCode,
                  0);
        ASSERT_EQ(RunConvert(QStringList{jpeg} << c.operations << QStringLiteral("--fast")
                                               << QStringLiteral("--overwrite")
                                               << QStringLiteral("-o") << fast)
                      .exitCode,
                  0);
        const QImage slowPicture = Decode(slow);
        const QImage fastPicture = Decode(fast);
        // Whatever the decode, the output size depends only on the operations.
        ASSERT_EQ(fastPicture.size(), slowPicture.size());
        if (c.identical) {
            // No reduced decode means the same pixels reach the same saver, so the files must be
            // equal byte for byte.
            EXPECT_EQ(FileBytes(fast), FileBytes(slow));
        } else {
            // Different bytes show the reduced decode was used, and the per-channel bound that
            // follows shows it stays close to the full result.
            EXPECT_NE(FileBytes(fast), FileBytes(slow));
            // Every channel of every pixel within a few levels of the full decode's result.
            int worst = 0;
            for (int y = 0; y < slowPicture.height(); ++y) {
                for (int x = 0; x < slowPicture.width(); ++x) {
                    const QRgb a = slowPicture.pixel(x, y);
                    const QRgb b = fastPicture.pixel(x, y);
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            // The largest difference of any channel over all pixels may be at most 8 levels out of
            // 255.
            EXPECT_LE(worst, 8);
        }
    }
}

TEST_F(ConvertProgram, AnExistingOutputIsReplacedOnlyWithOverwrite) {
    const QString out = Path(QStringLiteral("kept.png"));
    // The existing file is the fixture mirrored top to bottom, so it differs from any result the
    // program would write; its bytes are kept for comparison.
    const Picture before = Fixture().mirrored(false, true);
    ASSERT_TRUE(Save(before, out));
    const QByteArray bytes = [&] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const RunResult refused =
        RunConvert({m_input, QStringLiteral("--invert"), QStringLiteral("-o"), out});
    // Without --overwrite the run exits 4, the message points to the option, and the file must
    // keep its exact bytes.
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--overwrite"))) << refused.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    const RunResult replaced =
        RunConvert({m_input, QStringLiteral("--invert"), QStringLiteral("--overwrite"),
                    QStringLiteral("-o"), out});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    // With --overwrite the same file now holds the inverted input, as the editor makes it.
    EXPECT_EQ(Rgb(Decode(out)), Rgb(Expected([](PictureEditor& e) { e.Invert(); })));
}

TEST_F(ConvertProgram, NamesThatAreNotUtf8AreReadAndWrittenUnderTheirBytes) {
    const Picture expected = Expected([](PictureEditor& e) { e.Invert(); });
    // The names hold a lone 0xE9 byte, which is not valid UTF-8, so they are built and compared as
    // raw bytes, with PathToLocalName and LocalNameToPath crossing between the two forms.
    const QByteArray folder = PathToLocalName(m_dir.path()) + '/';
    const orv::testing::RemoveByNameLater cleanup{folder + "caf\xe9.png", folder + "out\xe9.png",
                                                  folder + "d\xe9", folder + "d\xe9/caf\xe9.bmp"};
    // The input is renamed with the C library call, which takes the bytes as they are.
    ASSERT_EQ(::rename((folder + "in.png").constData(), (folder + "caf\xe9.png").constData()), 0);
    // A shell gives the program the names' bytes: the pattern finds the input, printf spells
    // the outputs.
    const auto run = [&](const QString& arguments) {
        QProcess process;
        // The shell runs in the test folder, so the pattern and the relative outputs resolve
        // there; "$0" is the program path passed after the script, and exec makes the program's
        // exit code the one checked.
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$0\" caf?.png ") + arguments,
                       BinDir() + QStringLiteral("/orvconvert")});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    // printf turns the octal escape 351 into the single byte 0xE9, so the shell hands the output
    // name over as raw bytes.
    run(QStringLiteral("--invert -o \"$(printf 'out\\351.png')\""));
    EXPECT_EQ(Rgb(Decode(LocalNameToPath(folder + "out\xe9.png"))), Rgb(expected));

    // The folder is not made here, so -d must create it under its byte name and write the output
    // there, named from the input's bytes with the new suffix.
    run(QStringLiteral("--invert -d \"$(printf 'd\\351')\" --format bmp"));
    EXPECT_EQ(Rgb(Decode(LocalNameToPath(folder + "d\xe9/caf\xe9.bmp"))), Rgb(expected));

    // --info names the file by its bytes.
    EXPECT_TRUE(run(QStringLiteral("--info")).startsWith("caf\xe9.png\t"));
}

TEST_F(ConvertProgram, AFailedSaveExitsFourAndLeavesNoFile) {
    // The folder in the path is never created, so the save must fail with exit code 4, the message
    // must carry error code 900, and no file may appear.
    const QString out = Path(QStringLiteral("missing-folder/out.png"));
    const RunResult run = RunConvert({m_input, QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains(QStringLiteral("(error 900)"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(ConvertProgram, InfoPrintsOneLinePerInputAndTimePrintsEachStep) {
    // A 5 x 3 BMP as a second, different input.
    const QString bmp = Path(QStringLiteral("b.bmp"));
    ASSERT_TRUE(Save(Fixture().scaled(5, 3), bmp));
    const QString missing = Path(QStringLiteral("missing.png"));
    // A missing file between two good ones: the run exits 3, yet both good files still get a line,
    // in input order, and the missing one is named on stderr only.
    const RunResult info = RunConvert({QStringLiteral("--info"), m_input, missing, bmp});
    EXPECT_EQ(info.exitCode, 3);
    const QStringList lines = info.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << info.out.toStdString();
    const auto sizeOf = [](const QString& path) {
        return FormatByteSize(static_cast<double>(QFileInfo(path).size()));
    };
    EXPECT_EQ(lines[0],
              QStringLiteral("%1\tPNG\t23 x 17\t%2\t1 frame").arg(m_input, sizeOf(m_input)));
    EXPECT_EQ(lines[1], QStringLiteral("%1\tBMP\t5 x 3\t%2\t1 frame").arg(bmp, sizeOf(bmp)));
    EXPECT_TRUE(info.err.contains(missing)) << info.err.toStdString();

    // --time prints one line per step on stdout, each prefixed with the input's path: the load,
    // the operation under its name, and the save, whose line ends in ms.
    const RunResult timed =
        RunConvert({m_input, QStringLiteral("--grayscale"), QStringLiteral("--time"),
                    QStringLiteral("-o"), Path(QStringLiteral("t.png"))});
    EXPECT_EQ(timed.exitCode, 0);
    const QStringList steps = timed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(steps.size(), 3) << timed.out.toStdString();
    EXPECT_TRUE(steps[0].startsWith(m_input + QStringLiteral(": load ")));
    EXPECT_TRUE(steps[1].startsWith(m_input + QStringLiteral(": grayscale ")));
    EXPECT_TRUE(steps[2].startsWith(m_input + QStringLiteral(": save ")));
    EXPECT_TRUE(steps[2].endsWith(QStringLiteral(" ms")));
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ConvertProgram, AFullDiskLeavesTheOriginalByteIdenticalAndNoTemporaryFile) {
    // The file size limit stands in for a full disk: writes beyond it fail (with the signal
    // that would end the program ignored), as on a full file system.
    const QString original = Path(QStringLiteral("same.bmp"));
    ASSERT_TRUE(Save(Fixture(), original));
    const QByteArray before = Bytes(original);
    const RunResult run =
        RunConvert({original, QStringLiteral("--resample"), QStringLiteral("100x100"),
                    QStringLiteral("--overwrite"), QStringLiteral("-o"), original},
                   [] {
                       // With SIGXFSZ ignored, a write past the limit fails with an error the
                       // program can report, instead of the signal ending the program.
                       std::signal(SIGXFSZ, SIG_IGN);
                       // 8192 bytes is less than a 100 x 100 picture needs at one byte per pixel,
                       // so the save must fail partway.
                       const rlimit limit{8192, 8192};
                       ::setrlimit(RLIMIT_FSIZE, &limit);
                   });
    // The failure is reported as a failed save with its reason, and since the same file is input
    // and output, the original must still hold its old bytes.
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Disk full"))) << run.err.toStdString();
    EXPECT_EQ(Bytes(original), before);
    // Hidden files are listed too, so a leftover temporary would add an entry; the list is sorted
    // by name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("in.png"), QStringLiteral("same.bmp")}));
}

TEST_F(ConvertProgram, TerminatingItDuringTheSaveRemovesItsTemporaryFile) {
    // A 5000 x 5000 resample, 25 million pixels and well under the limit, makes the save slow
    // enough to catch while the temporary file exists.
    const QString out = Path(QStringLiteral("big.png"));
    // The watcher's signal wakes the wait loop as soon as the folder changes, instead of polling
    // blindly.
    QFileSystemWatcher watcher({m_dir.path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    QProcess process;
    process.start(BinDir() + QStringLiteral("/orvconvert"),
                  {m_input, QStringLiteral("--resample"), QStringLiteral("5000x5000"),
                   QStringLiteral("-o"), out});
    ASSERT_TRUE(process.waitForStarted());
    // Temporary files are hidden names built from the output's name: a dot, the name, a dot, then
    // any suffix.
    const auto temporaries = [this] {
        return QDir(m_dir.path())
            .entryList({QStringLiteral(".big.png.*")}, QDir::Files | QDir::Hidden);
    };
    // Each wait is capped at one second, in case a change comes without a signal; the loop also
    // ends if the program stops.
    while (temporaries().isEmpty() && process.state() == QProcess::Running) {
        changed.wait(1000);
    }
    // If the save finished before a temporary was seen, there is nothing to interrupt, so the test
    // is skipped rather than failed.
    if (temporaries().isEmpty()) {
        process.waitForFinished();
        GTEST_SKIP() << "the save ended before it could be interrupted";
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(120000));
    // A normal exit means the save completed before the signal was acted on; otherwise the program
    // ended by the signal and must have removed its temporary file without leaving the output.
    if (process.exitStatus() == QProcess::NormalExit) {
        GTEST_SKIP() << "the save ended before the signal arrived";
    }
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(ConvertProgram, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    const QString folder = Path(QStringLiteral("locked"));
    // The folder gets read and search but no write permission for its owner and others, so
    // creating any file in it is refused for an ordinary user.
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString out = folder + QStringLiteral("/out.png");
    // Where the tests run as root, the program runs without the capabilities that let root
    // write anywhere, so that the folder's mode counts. Dropping them from the bounding set
    // keeps them dropped across the program's start; the user stays the same, so the test
    // folders stay reachable however private their parents are.
    const RunResult run = RunConvert({m_input, QStringLiteral("-o"), out}, [] {
        // Exit code 99 from the child means a capability could not be dropped, since dropping from
        // the bounding set needs privileges the test may lack; _exit leaves the forked child
        // without running the parent's exit handlers.
        if (::geteuid() == 0 && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                                 ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)) {
            ::_exit(99);
        }
    });
    // Either the drop failed or the write went through anyway; then the case cannot be tested
    // here.
    if (run.exitCode == 99 || run.exitCode == 0) {
        GTEST_SKIP() << "the capabilities cannot be dropped, or the folder stays writable";
    }
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    // The message must quote the folder and give the system's reason text for the refused write.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot write to the folder \"") + folder +
                                 QStringLiteral("\": Permission denied")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
} // namespace orv::convert
