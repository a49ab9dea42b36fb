// A first frame from a reduced decode stands for the full picture until that comes: the control
// reports the full picture's size, raises the events of a load once, draws the reduced frame
// where the full picture goes, and whatever needs the full pixels waits for them. The loader
// hands a first frame over before the full picture, never after it.

#include "ControlFixtures.h"
#include "picturebox/document/PictureLoader.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/sandbox/DecoderProcess.h"
#include "tests/sandbox/DecoderTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::EventRecorder;
using testing::ShowAtSize;
using testing::WritePicture;

// 1600 x 1200 is 4:3, so in the 240 x 150 control it fits at 200 x 150 with bars left and right;
// 200 is also kWidth / 8, the width the loader test expects of an eighth-scale first frame.
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Smooth, so that a reduced decode drawn fitted looks like the full one drawn fitted.
QImage SmoothPicture() {
    // A gradient: red grows with x, green with y, blue stays 120; for example x = 800 gives red
    // 800 * 255 / 1600 = 127.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            row[x] = qRgb(x * 255 / kWidth, y * 255 / kHeight, 120);
        }
    }
    return image;
}

modFreeImage::DecodeResult Decode(const QString& path, modFreeImage::DecodeOptions options) {
    // The path is turned into local file-system bytes with QFile::encodeName before it goes to the
    // shared decoder.
    return sandbox::SharedDecoder().DecodeFile(QFile::encodeName(path).toStdString(), options);
}

modFreeImage::DecodeOptions Reduced(modFreeImage::DecodeOptions options, int w, int h) {
    // The options come in by value, so only this copy gets the needed size; the caller keeps its
    // full-size options for the later full decode.
    options.neededWidth = w;
    options.neededHeight = h;
    return options;
}

// Largest difference of any channel of two pictures of the same size.
int LargestDifference(const QImage& a, const QImage& b) {
    // Walks the size of a only, so b must be at least as large; the callers first assert the sizes
    // are equal.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

class FirstFrameTest : public ::testing::Test {
protected:
    FirstFrameTest() {
        // Each test writes its own JPEG into its own temporary folder; dir is declared before
        // path, so the folder exists when the constructor body writes into it.
        path = WritePicture(dir, QStringLiteral("big.jpg"), SmoothPicture(), "JPG");
    }
    // A control of 240 x 150 showing the picture fitted (bars left and right).
    static void Prepare(OrvPicture& control) {
        ShowAtSize(control, 240, 150);
        control.SetZoomFromOriginal(false);
    }
    // Installs the first frame of the picture; waitForFull counts its calls.
    bool InstallFirstFrame(OrvPicture& control, bool fullOnRequest = true) {
        // One set of options serves both decodes: the reduced one asks for the control's 240 x
        // 150, the one in the callback decodes the full picture, so only the size differs.
        const modFreeImage::DecodeOptions options = control.DecodeOptionsFor(format::kFifJpeg);
        return control.InstallFirstFrame(path, Decode(path, Reduced(options, 240, 150)), options,
                                         [this, options, fullOnRequest](const QString& p)
                                             -> std::optional<modFreeImage::DecodeResult> {
                                             // Counts every request for the full pixels, including
                                             // those that get nothing back.
                                             ++waits;
                                             if (!fullOnRequest) {
                                                 // Returning nothing leaves the full decode to the
                                                 // control itself, which the second test checks as
                                                 // its own case.
                                                 return std::nullopt;
                                             }
                                             return Decode(p, options);
                                         });
    }
    QTemporaryDir dir;
    QString path;
    int waits = 0;
};

TEST_F(FirstFrameTest, StandsForTheFullPictureAndIsReplacedByItInPlace) {
    OrvPicture reduced;
    OrvPicture full;
    Prepare(reduced);
    Prepare(full);
    EventRecorder reducedEvents(reduced);
    EventRecorder fullEvents(full);
    ASSERT_TRUE(InstallFirstFrame(reduced));
    // The reference control gets the full decode directly, so each property of the reduced control
    // can be compared with it.
    ASSERT_TRUE(full.InstallDecoded(path, Decode(path, full.DecodeOptionsFor(format::kFifJpeg))));

    // The size, the file, the events and the place on screen are those of the full picture.
    EXPECT_TRUE(reduced.AwaitsFullPicture());
    EXPECT_EQ(reduced.OrgPictureWidth(), kWidth);
    EXPECT_EQ(reduced.OrgPictureHeight(), kHeight);
    EXPECT_EQ(reduced.CurrentFile(), path);
    // Draw events are left out on both sides; the rest, load events included, must match exactly,
    // and LoadImage must occur once.
    EXPECT_EQ(reducedEvents.WithoutDraw(), fullEvents.WithoutDraw());
    EXPECT_EQ(reducedEvents.WithoutDraw().filter(QStringLiteral("LoadImage")).size(), 1);
    EXPECT_EQ(reduced.PictureWidth(), full.PictureWidth());
    EXPECT_EQ(reduced.PictureHeight(), full.PictureHeight());
    reduced.Refresh(false);
    full.Refresh(false);
    ASSERT_EQ(reduced.Frame().size(), full.Frame().size());
    // Both are drawn fitted at the same place, and the smooth gradient keeps the reduced and full
    // renderings within 12 per channel.
    EXPECT_LE(LargestDifference(reduced.Frame(), full.Frame()), 12);
    // Drawing never waits for the full picture.
    EXPECT_EQ(waits, 0);

    // The full picture is handed over directly, so the callback is never called and waits stays 0.
    reduced.InstallFullPicture(Decode(path, reduced.DecodeOptionsFor(format::kFifJpeg)));
    EXPECT_FALSE(reduced.AwaitsFullPicture());
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(reduced.GetPicture(), full.GetPicture());
    full.Refresh(false);
    // Once the full pixels are in, the two controls draw identical frames, not just close ones.
    EXPECT_EQ(reduced.Frame(), full.Frame());
    // The full picture's arrival is no second load.
    EXPECT_EQ(reducedEvents.WithoutDraw(), fullEvents.WithoutDraw());
    // Replacing the first frame does not count as an edit.
    EXPECT_FALSE(reduced.Edited());
}

TEST_F(FirstFrameTest, ChangesAndReadsWaitForTheFullPicture) {
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    const struct {
        const char* name;
        std::function<void(OrvPicture&)> act;
        QSize size; // of the picture afterwards
    } cases[] = {
        {"invert", [](OrvPicture& c) { c.Invert(); }, {kWidth, kHeight}},
        {"rotate", [](OrvPicture& c) { c.Rotate(true); }, {kHeight, kWidth}},
        {"read", [](OrvPicture& c) { (void)c.GetPicture(); }, {kWidth, kHeight}},
        {"actual pixels",
         [](OrvPicture& c) {
             // Zoom is measured against the original, so 100 means actual pixels, which the
             // reduced frame cannot show.
             c.SetZoomFromOriginal(true);
             c.SetZoom(100);
         },
         {kWidth, kHeight}},
        {"save",
         [&](OrvPicture& c) {
             QString target = saved;
             // Every run saves to the same file, so the check after the loops sees the last save.
             ASSERT_TRUE(c.SaveFreeImage(target, 85, -1, true));
         },
         {kWidth, kHeight}},
    };
    // Each case runs once with the callback supplying the full decode and once with it returning
    // nothing.
    for (const bool fullOnRequest : {true, false}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(test.name) +
                         (fullOnRequest ? "" : ", the full decode made by the control"));
            OrvPicture control;
            Prepare(control);
            // The fixture is shared by all runs, so the count is reset before each one.
            waits = 0;
            ASSERT_TRUE(InstallFirstFrame(control, fullOnRequest));
            test.act(control);
            // Exactly one wait for the full picture, whichever action forced it.
            EXPECT_EQ(waits, 1);
            EXPECT_FALSE(control.AwaitsFullPicture());
            EXPECT_EQ(control.GetPicture().size(), test.size);
            // OrgPictureWidth follows the picture after the action, so after a rotation it is
            // kHeight.
            EXPECT_EQ(control.OrgPictureWidth(), test.size.width());
        }
    }
    // The edit was made on the full pixels.
    OrvPicture edited;
    Prepare(edited);
    ASSERT_TRUE(InstallFirstFrame(edited));
    edited.Invert();
    OrvPicture plain;
    Prepare(plain);
    ASSERT_TRUE(plain.InstallDecoded(path, Decode(path, plain.DecodeOptionsFor(format::kFifJpeg))));
    plain.Invert();
    // Inverting the first frame must give the same pixels as inverting the full decode, which
    // shows the inversion waited for the full pixels.
    EXPECT_EQ(edited.GetPicture(), plain.GetPicture());
    // The saved file has the full size, not the size of the reduced frame.
    EXPECT_EQ(QImage(saved).size(), QSize(kWidth, kHeight));
}

class FirstFrameLoaderTest : public FirstFrameTest {
protected:
    FirstFrameLoaderTest() {
        loader.SetLimits(testing::TestLimits());
        // The delivery callback stores every handed-over result in arrival order for the tests to
        // inspect.
        loader.SetDelivery([this](const QString&, modFreeImage::DecodeResult result) {
            results.push_back(std::move(result));
        });
        // The decode is forced to JPEG for both the full and the reduced request.
        options.forceType = format::kFifJpeg;
    }
    PictureLoader loader;
    modFreeImage::DecodeOptions options;
    std::vector<modFreeImage::DecodeResult> results;
};

TEST_F(FirstFrameLoaderTest, FirstFrameComesBeforeTheFullPictureOrNotAtAll) {
    // One call starts both decodes: the full one with options, the first frame with the reduced
    // copy.
    loader.Load(path, options, Reduced(options, 200, 150));
    EXPECT_EQ(loader.RequestDecodes(), 1);
    EXPECT_EQ(loader.FirstFrameDecodes(), 1);
    QSignalSpy delivered(&loader, &PictureLoader::Delivered);
    // Waits, up to 20 seconds per delivery, until a full-scale result (denominator 1) has come; a
    // first frame may come before it.
    while (results.empty() || results.back().scaleDenominator != 1) {
        ASSERT_TRUE(delivered.wait(20'000));
    }
    EXPECT_FALSE(loader.Pending());
    // A first frame may be dropped when the full picture wins the race, but never comes after it,
    // so at most two results.
    ASSERT_LE(results.size(), 2u);
    const modFreeImage::DecodeResult& full = results.back();
    ASSERT_TRUE(full.Ok());
    EXPECT_EQ(full.pixels.Width(), kWidth);
    if (results.size() == 2) {
        // When present, the first frame is the eighth-scale decode, 1600 / 8 = 200 wide, and still
        // reports the full size.
        EXPECT_EQ(results[0].scaleDenominator, 8);
        EXPECT_EQ(results[0].pixels.Width(), kWidth / 8);
        EXPECT_EQ(results[0].fullWidth, kWidth);
        EXPECT_EQ(results[0].fullHeight, kHeight);
    }
}

TEST_F(FirstFrameLoaderTest, TakenFullPictureIsNotHandedOverAgain) {
    const QString other =
        WritePicture(dir, QStringLiteral("other.png"), testing::GradientPicture(9, 7), "PNG");
    loader.Load(path, options, Reduced(options, 200, 150));
    // A path other than the requested one gets nothing.
    EXPECT_FALSE(loader.TakeRequested(other).has_value());
    // Taking the full picture directly ends the request, so nothing is pending and a second take
    // returns nothing.
    const std::optional<modFreeImage::DecodeResult> full = loader.TakeRequested(path);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->scaleDenominator, 1);
    EXPECT_EQ(full->pixels.Width(), kWidth);
    EXPECT_FALSE(loader.Pending());
    EXPECT_FALSE(loader.TakeRequested(path).has_value());
    // The next request's picture is the only one handed over.
    modFreeImage::DecodeOptions png;
    // Only the PNG reaches delivery; the single 9-pixel-wide result shows the taken JPEG was not
    // delivered later.
    loader.Load(other, png);
    QSignalSpy delivered(&loader, &PictureLoader::Delivered);
    ASSERT_TRUE(delivered.wait(20'000));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].pixels.Width(), 9);
}

TEST_F(FirstFrameLoaderTest, NewerRequestCancelsTheFirstFrameAndTheFullPicture) {
    const QString other =
        WritePicture(dir, QStringLiteral("other.png"), testing::GradientPicture(9, 7), "PNG");
    loader.Load(path, options, Reduced(options, 200, 150));
    modFreeImage::DecodeOptions png;
    // The second Load comes before any delivery and cancels both JPEG decodes, so the only result
    // is the 9 x 7 PNG.
    loader.Load(other, png);
    QSignalSpy delivered(&loader, &PictureLoader::Delivered);
    ASSERT_TRUE(delivered.wait(20'000));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].pixels.Width(), 9);
    EXPECT_FALSE(loader.Pending());
}

} // namespace
} // namespace orv
