// The main window while pictures load without waiting: it paints and answers its keys during a
// decode that hangs, a newer picture replaces the one still on its way, the error of a failed
// decode shows when it comes, the picture's events keep their order, and a preloaded
// neighbour is shown without a decode request. A large JPEG is shown first from a reduced decode,
// with the true size, and replaced by its full decode; an edit then waits for the full picture,
// and Page Down cancels it. A first frame is asked for only where the JPEG's frame header says a
// reduced decode fits the box.

#include "ViewerFixture.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/sandbox/DecoderProcess.h"
#include "tests/sandbox/DecoderTestSupport.h"
#include "viewer/FirstPicture.h"
#include "viewer/ViewerSettings.h"

#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

namespace orv::viewer {
namespace {

// Test hooks are switched on through the environment before any window starts decoder processes,
// which take the variable along. With waitForPictures off, Start returns while pictures are still
// loading. The destructor removes the variable, so later tests run without hooks.
class AsyncViewerTest : public testing::ViewerTest {
protected:
    AsyncViewerTest() {
        // Before a window starts its decoder processes, which take the switch along.
        setenv(sandbox::kTestHooksVariable, "1", 1);
        waitForPictures = false;
    }
    ~AsyncViewerTest() override { unsetenv(sandbox::kTestHooksVariable); }

    // The file holds the hook prefix followed by the hook name. The tests use "loop" where a
    // decode must hang and "abort" where it must fail.
    QString AddHookFile(const QString& name, const char* hook) {
        const QString path = picturesDir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(sandbox::kTestHookPrefix) + hook);
        return path;
    }
    // Starts a window on path and waits for its picture.
    std::unique_ptr<frmMain> StartAndWait(const QString& path) {
        // The wait runs only while a load is pending, because a delivery that is already done
        // would not signal again and the wait would time out.
        auto window = StartWithArguments({path});
        if (window && window->Loader().Pending()) {
            QSignalSpy delivered(&window->Loader(), &PictureLoader::Delivered);
            EXPECT_TRUE(delivered.wait(20'000));
        }
        return window;
    }
    // Passes the key code straight to KeybHandler with no shift. This skips Qt key events, so a
    // hanging decode cannot hold the key back.
    static void Key(frmMain& window, int16_t code) {
        int16_t shift = 0;
        window.KeybHandler(code, shift);
    }
    // The spy is set up after the call that started the load, so it catches only a delivery that
    // arrives later through the event loop. It gives true if one comes within 20 s.
    static bool WaitForDelivery(frmMain& window) {
        QSignalSpy delivered(&window.Loader(), &PictureLoader::Delivered);
        return delivered.wait(20'000);
    }
    // A JPEG of 1600 x 1200, much larger than the window's picture.
    QString AddLargeJpeg(const QString& name) {
        // A solid colour lets a test check a pixel after JPEG compression, within a small
        // tolerance.
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = picturesDir.filePath(name);
        image.save(path, "JPG");
        return path;
    }
    // Shows the first frame of path in the window as its navigation load would, after the
    // window requested path: the full decode stays on its way in the loader. The view stays
    // locked, so that no redraw lets the loader's own deliveries in meanwhile.
    static void ShowFirstFrame(frmMain& window, const QString& path) {
        window.Picture()->SetLockUpdate(true);
        const modFreeImage::DecodeOptions options =
            window.Picture()->DecodeOptionsFor(format::kFifJpeg);
        // The reduced decode asks for a 100 x 75 box, the same 4:3 shape as the 1600 x 1200 image.
        // It runs at once in the shared decoder, while the window's own full decode stays pending.
        modFreeImage::DecodeOptions reduced = options;
        reduced.neededWidth = 100;
        reduced.neededHeight = 75;
        PictureLoader* loader = &window.Loader();
        modFreeImage::DecodeResult result =
            sandbox::SharedDecoder().DecodeFile(QFile::encodeName(path).toStdString(), reduced);
        ASSERT_TRUE(result.Ok()) << result.error.description;
        // The window receives the full options and a callback that takes its pending request for
        // path from the loader. The asserts then check that the picture waits for its full decode
        // and already reports the true width.
        ASSERT_TRUE(window.Picture()->InstallFirstFrame(
            path, std::move(result), options,
            [loader](const QString& p) { return loader->TakeRequested(p); }, true));
        ASSERT_TRUE(window.Picture()->AwaitsFullPicture());
        ASSERT_EQ(window.Picture()->OrgPictureWidth(), 1600);
    }
};

// Key codes as KeybHandler takes them.
constexpr int16_t kPageDown = 34;
constexpr int16_t kEscape = 27;

// b hangs its decoder. A preload budget of 0 keeps neighbours from being decoded ahead, which
// would also hit b.
TEST_F(AsyncViewerTest, WindowPaintsAndTakesPageDownWhileADecodeHangs) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    AddHookFile(QStringLiteral("b.png"), "loop");
    const QString third = AddPicture(QStringLiteral("c.png"), 12, 6);
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    window->Loader().SetPreloadBudget(0);
    window->Loader().SetLimits(orv::testing::TestLimits());
    ASSERT_EQ(window->Picture()->CurrentFile(), first);

    Key(*window, kPageDown);
    EXPECT_TRUE(window->Loader().Pending());
    // The picture on screen stays and is painted while the decode hangs.
    EXPECT_EQ(window->Picture()->CurrentFile(), first);
    // The filter returns false so that painting goes on. Counting at least one paint within 20 s
    // after update() shows that the GUI thread is not blocked by the hanging decode.
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++*count;
            }
            return false;
        }
    } counter(&paints);
    window->Picture()->installEventFilter(&counter);
    window->Picture()->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 20'000));
    window->Picture()->removeEventFilter(&counter);

    // The next Page Down skips the hanging picture, whose result never shows.
    Key(*window, kPageDown);
    ASSERT_TRUE(WaitForDelivery(*window));
    // c's 12-pixel width, no error and nothing pending show that the hanging result for b was
    // dropped and never shown.
    EXPECT_EQ(window->Picture()->CurrentFile(), third);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 12);
    EXPECT_FALSE(window->ErrorLabel()->isVisible());
    EXPECT_TRUE(window->FailedFile().isEmpty());
    EXPECT_FALSE(window->Loader().Pending());
}

// Escape hides the window at once even though a decode is still hanging.
TEST_F(AsyncViewerTest, EscapeClosesTheWindowWhileADecodeHangs) {
    const QString first = AddPicture(QStringLiteral("a.png"));
    AddHookFile(QStringLiteral("b.png"), "loop");
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    Key(*window, kPageDown);
    ASSERT_TRUE(window->Loader().Pending());
    Key(*window, kEscape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AsyncViewerTest, FailedDecodeShowsItsErrorWhenItComes) {
    const QString first = AddPicture(QStringLiteral("a.png"));
    const QString crashing = AddHookFile(QStringLiteral("b.png"), "abort");
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    Key(*window, kPageDown);
    // Right after the key nothing has failed yet, because the decode runs on its own.
    EXPECT_TRUE(window->FailedFile().isEmpty());
    ASSERT_TRUE(WaitForDelivery(*window));
    EXPECT_EQ(window->FailedFile(), crashing);
    EXPECT_TRUE(window->ErrorLabel()->isVisible());
    EXPECT_EQ(window->ErrorLabel()->text(),
              QStringLiteral("Error loading picture:\r\n") + crashing);
    // The failed file also becomes the command file, so commands apply to the picture that failed.
    EXPECT_EQ(window->CommandFile(), crashing);
}

// The same Page Down runs once with waiting loads and once without. The order of OffsetChanged,
// LoadImage and FileChange must match, and the list must not be empty.
TEST_F(AsyncViewerTest, PictureEventsComeInTheOrderOfTheWaitingLoad) {
    AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString second = AddPicture(QStringLiteral("b.png"), 30, 20);
    QStringList orders[2];
    for (const bool wait : {true, false}) {
        waitForPictures = wait;
        auto window = StartAndWait(picturesDir.filePath(QStringLiteral("a.png")));
        ASSERT_TRUE(window);
        window->Loader().SetPreloadBudget(0);
        QStringList& events = orders[wait ? 0 : 1];
        orv::OrvPicture* picture = window->Picture();
        QObject::connect(picture, &OrvPicture::OffsetChanged, window.get(),
                         [&] { events << QStringLiteral("OffsetChanged"); });
        QObject::connect(picture, &OrvPicture::LoadImage, window.get(), [&](const QString& path) {
            events << QStringLiteral("LoadImage ") + path;
        });
        QObject::connect(picture, &OrvPicture::FileChange, window.get(), [&](const QString& path) {
            events << QStringLiteral("FileChange ") + path;
        });
        Key(*window, kPageDown);
        // In the waiting pass the picture is already shown when Key returns, so only the other
        // pass waits for the delivery.
        if (!wait) {
            ASSERT_TRUE(WaitForDelivery(*window));
        }
        EXPECT_EQ(picture->CurrentFile(), second);
    }
    EXPECT_FALSE(orders[0].isEmpty());
    EXPECT_EQ(orders[1], orders[0]);
}

// The test waits until b is preloaded under the same options the window uses for PNG. Page Down
// must then show it with no new decode request.
TEST_F(AsyncViewerTest, PreloadedNeighbourIsShownWithoutADecodeRequest) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString second = AddPicture(QStringLiteral("b.png"), 10, 6);
    AddPicture(QStringLiteral("c.png"), 14, 6);
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    PictureLoader& loader = window->Loader();
    QSignalSpy preloaded(&loader, &PictureLoader::Preloaded);
    const modFreeImage::DecodeOptions options = window->Picture()->DecodeOptionsFor(
        window->Picture()->Formats().GetFIFFormatFromExtension(QStringLiteral("png")));
    while (!loader.IsPreloaded(second, options)) {
        ASSERT_TRUE(preloaded.wait(20'000));
    }
    const int requests = loader.RequestDecodes();
    Key(*window, kPageDown);
    ASSERT_TRUE(WaitForDelivery(*window));
    EXPECT_EQ(loader.RequestDecodes(), requests);
    EXPECT_EQ(window->Picture()->CurrentFile(), second);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 10);
    EXPECT_EQ(window->CurrentFilePath(), second);
}

TEST_F(AsyncViewerTest, WindowTakesOverTheFirstPictureRequestedBeforeIt) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    // Options the window reads from the settings must be those of the early request.
    WriteSetting(kSectionGeneral, QStringLiteral("BackColor"), QString::number(0x00336699));
    WriteBoolSetting(kSectionGeneral, QStringLiteral("ExifRotate"), false);
    for (const bool arrivedFirst : {false, true}) {
        SCOPED_TRACE(arrivedFirst ? "arrived before the window" : "still on its way");
        // Each pass uses a fresh loader, given to the fixture through startLoader, which decodes
        // the first picture before any window exists. When arrivedFirst is set, the decode has
        // finished and is kept as a preload before the window starts.
        startLoader = std::make_shared<PictureLoader>();
        PictureLoader& loader = *startLoader;
        RequestFirstPicture(loader, {first}, picturesDir.path());
        ASSERT_EQ(loader.RequestDecodes(), 1);
        if (arrivedFirst) {
            QSignalSpy kept(&loader, &PictureLoader::Preloaded);
            ASSERT_TRUE(kept.wait(20'000));
        }
        // held keeps this loader alive while the window starts, so loader is still valid for the
        // final check.
        const std::shared_ptr<PictureLoader> held = startLoader;
        auto window = StartAndWait(first);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->Picture()->CurrentFile(), first);
        EXPECT_EQ(window->Picture()->OrgPictureWidth(), 8);
        // The request count stays at one, so the window took the early decode over instead of
        // asking again.
        EXPECT_EQ(loader.RequestDecodes(), 1);
    }
}

// Dropping preloads and a budget of 0 make Page Down start a fresh decode of the large JPEG. That
// decode begins with a reduced first frame.
TEST_F(AsyncViewerTest, FirstFrameShowsTheTrueSizeAndIsReplacedByTheFullPicture) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString large = AddLargeJpeg(QStringLiteral("b.jpg"));
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    window->Loader().SetPreloadBudget(0);
    window->Loader().DropPreloads();
    int loads = 0;
    QObject::connect(window->Picture(), &OrvPicture::LoadImage, window.get(), [&] { ++loads; });
    Key(*window, kPageDown);
    EXPECT_EQ(window->Loader().FirstFrameDecodes(), 1);
    // The first frame, when it comes before the full picture, already tells the true size.
    while (window->Loader().Pending()) {
        ASSERT_TRUE(WaitForDelivery(*window));
        EXPECT_EQ(window->Picture()->CurrentFile(), large);
        EXPECT_EQ(window->Picture()->OrgPictureWidth(), 1600);
        EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 1600 x 1200 "));
    }
    EXPECT_FALSE(window->Picture()->AwaitsFullPicture());
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(1600, 1200));
    // LoadImage fires once for the file, not once for the frame and again for the full picture.
    EXPECT_EQ(loads, 1);
}

// The first frame is installed directly from the test, then the full decode still pending in the
// loader replaces it.
TEST_F(AsyncViewerTest, FirstFrameIsReplacedByTheFullDecodeOnItsWay) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString large = AddLargeJpeg(QStringLiteral("b.jpg"));
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    window->Loader().SetPreloadBudget(0);
    window->Loader().DropPreloads();
    Key(*window, kPageDown);
    ShowFirstFrame(*window, large);
    // UpdateCaption refreshes the panels, so panel 3 already shows the true size taken from the
    // first frame.
    window->UpdateCaption();
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 1600 x 1200 "));
    while (window->Loader().Pending()) {
        ASSERT_TRUE(WaitForDelivery(*window));
    }
    EXPECT_FALSE(window->Picture()->AwaitsFullPicture());
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(1600, 1200));
    // The centre pixel must be near the fill red of 200, so the full decode replaced the small
    // frame. The tolerance of 2 allows for JPEG loss.
    EXPECT_NEAR(window->Picture()->GetPicture().pixelColor(800, 600).red(), 200, 2);
    // Replacing the frame with the full picture does not count as an edit.
    EXPECT_FALSE(window->Picture()->Edited());
}

// A rotate command while the first frame is shown waits for the full decode. It then turns 1600 x
// 1200 into 1200 x 1600 and marks the picture edited.
TEST_F(AsyncViewerTest, EditWhileTheFirstFrameIsShownWorksOnTheFullPicture) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString large = AddLargeJpeg(QStringLiteral("b.jpg"));
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    window->Loader().SetPreloadBudget(0);
    window->Loader().DropPreloads();
    Key(*window, kPageDown);
    ShowFirstFrame(*window, large);
    window->RunCommand(QStringLiteral("mnuRotateRight"));
    EXPECT_FALSE(window->Picture()->AwaitsFullPicture());
    EXPECT_FALSE(window->Loader().Pending());
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(1200, 1600));
    EXPECT_TRUE(window->Picture()->Edited());
}

// A second Page Down abandons the large JPEG's full decode. The window ends on c at 12 x 6, and no
// late result brings b back.
TEST_F(AsyncViewerTest, PageDownWhileTheFirstFrameIsShownCancelsItsFullDecode) {
    const QString first = AddPicture(QStringLiteral("a.png"), 8, 6);
    const QString large = AddLargeJpeg(QStringLiteral("b.jpg"));
    const QString third = AddPicture(QStringLiteral("c.png"), 12, 6);
    auto window = StartAndWait(first);
    ASSERT_TRUE(window);
    window->Loader().SetPreloadBudget(0);
    window->Loader().DropPreloads();
    Key(*window, kPageDown);
    ShowFirstFrame(*window, large);
    Key(*window, kPageDown);
    while (window->Loader().Pending()) {
        ASSERT_TRUE(WaitForDelivery(*window));
    }
    EXPECT_EQ(window->Picture()->CurrentFile(), third);
    EXPECT_FALSE(window->Picture()->AwaitsFullPicture());
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(12, 6));
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 12 x 6 "));
}

// FirstFrameOptions gives reduced options only for a JPEG whose frame header can be read. Half of
// its 400-pixel width must reach the box's width, or its height with the picture turned a quarter.
TEST(FirstFrameOptions, OnlyForAJpegWhoseHalfFillsTheBox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath(QStringLiteral("wide.jpg"));
    {
        // A comment segment before the frame header, which the header's search steps over.
        QImageWriter writer(jpeg, "jpeg");
        // A 3000-character text is written as a segment before the frame header, so finding the
        // header means stepping over it.
        writer.setText(QStringLiteral("Description"), QString(3000, QLatin1Char('x')));
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(writer.write(image));
    }
    const QString png = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(QImage(400, 200, QImage::Format_RGB32).save(png));
    const QString text = dir.filePath(QStringLiteral("text.jpg"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Default options are the base that FirstFrameOptions copies and changes.
    modFreeImage::DecodeOptions full;
    const struct {
        const char* what;
        QString path;
        int32_t format;
        QSize box;
        bool expected;
    } cases[] = {
        {"half the width fills the box", jpeg, format::kFifJpeg, {200, 150}, true},
        {"turned a quarter, half the width fills the box's height",
         jpeg,
         format::kFifJpeg,
         {250, 200},
         true},
        {"half is smaller than the box either way up", jpeg, format::kFifJpeg, {300, 300}, false},
        {"no box", jpeg, format::kFifJpeg, {}, false},
        {"not a JPEG", png, format::kFifPng, {20, 20}, false},
        {"no frame header", text, format::kFifJpeg, {20, 20}, false},
        {"no file", dir.filePath(QStringLiteral("gone.jpg")), format::kFifJpeg, {20, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<modFreeImage::DecodeOptions> options =
            FirstFrameOptions(full, c.path, c.format, c.box);
        ASSERT_EQ(options.has_value(), c.expected);
        // Where options are given, they ask for a reduced decode only, sized to the box.
        if (options) {
            EXPECT_TRUE(options->reducedOnly);
            EXPECT_EQ(options->neededWidth, c.box.width());
            EXPECT_EQ(options->neededHeight, c.box.height());
        }
    }
}

} // namespace
} // namespace orv::viewer
