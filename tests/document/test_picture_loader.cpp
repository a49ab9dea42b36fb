// Loading without waiting: the loader's requests, their cancellation, the preloads and their
// cache, and the control's installing of a decode made elsewhere, which must look to a host
// exactly like its synchronous LoadFreeImage.

#include "ControlFixtures.h"
#include "picturebox/document/PictureLoader.h"
#include "picturebox/sandbox/DecoderProcess.h"
#include "tests/sandbox/DecoderTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::EventRecorder;
using testing::GradientPicture;
using testing::ShowAtSize;
using testing::WritePicture;

// Writes a file with a .png suffix whose content is kTestHookPrefix followed by the hook name.
// With the hooks variable set, a decoder given "abort" or "loop" misbehaves, as the
// MisbehavingDecode cases expect.
QString WriteHookFile(const QTemporaryDir& dir, const char* hook) {
    const QString path = dir.filePath(QString::fromLatin1(hook) + QStringLiteral(".png"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(sandbox::kTestHookPrefix) + hook);
    return path;
}

class LoaderTest : public ::testing::Test {
protected:
    // The delivery callback appends the path and the result together, so delivered[i] and
    // results[i] always belong to the same delivery.
    LoaderTest() {
        // Before the loader starts its decoder processes, which take the switch along.
        setenv(sandbox::kTestHooksVariable, "1", 1);
        loader = std::make_unique<PictureLoader>();
        loader->SetLimits(testing::TestLimits());
        loader->SetDelivery([this](const QString& path, modFreeImage::DecodeResult result) {
            delivered << path;
            results.push_back(std::move(result));
        });
    }
    // The loader is destroyed before the variable is unset, the reverse of the constructor's
    // order, so each test's decoder processes live entirely within the switch.
    ~LoaderTest() override {
        loader.reset();
        unsetenv(sandbox::kTestHooksVariable);
    }
    // Waits for the next delivery; false when none came.
    bool WaitForDelivery() {
        // QSignalSpy counts only emissions after it is created. The spy is made here, after Load
        // has returned, and wait() returns false if 20 seconds pass without Delivered.
        QSignalSpy spy(loader.get(), &PictureLoader::Delivered);
        return spy.wait(20'000);
    }

    QTemporaryDir dir;
    std::unique_ptr<PictureLoader> loader;
    QStringList delivered;
    std::vector<modFreeImage::DecodeResult> results;
};

// Load must return at once: the request is still Pending and nothing has been delivered until the
// event loop runs inside WaitForDelivery.
TEST_F(LoaderTest, RequestReturnsAtOnceAndThePictureArrivesLater) {
    const QString path = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(5, 4), "PNG");
    loader->Load(path, {});
    EXPECT_TRUE(loader->Pending());
    EXPECT_TRUE(delivered.isEmpty());
    ASSERT_TRUE(WaitForDelivery());
    EXPECT_EQ(delivered, QStringList{path});
    ASSERT_TRUE(results[0].Ok());
    EXPECT_EQ(results[0].pixels.Width(), 5);
    EXPECT_FALSE(loader->Pending());
    // Exactly one decode was requested for the single Load.
    EXPECT_EQ(loader->RequestDecodes(), 1);
}

// The "loop" file never finishes decoding. Each newer Load supersedes the one before, so of the
// three requests only the last is delivered.
TEST_F(LoaderTest, NewerRequestAbandonsTheOlderWhoseResultNeverArrives) {
    const QString hanging = WriteHookFile(dir, "loop");
    const QString first = WritePicture(dir, QStringLiteral("b.png"), GradientPicture(6, 4), "PNG");
    const QString last = WritePicture(dir, QStringLiteral("c.png"), GradientPicture(7, 4), "PNG");
    loader->Load(hanging, {});
    loader->Load(first, {});
    loader->Load(last, {});
    ASSERT_TRUE(WaitForDelivery());
    EXPECT_EQ(delivered, QStringList{last});
    // One more request and its answer: nothing of the abandoned ones came in between.
    loader->Load(first, {});
    ASSERT_TRUE(WaitForDelivery());
    EXPECT_EQ(delivered, (QStringList{last, first}));
    // A width of 6 is b.png's gradient, so the second delivery is the fresh decode of first and
    // not a late answer to an abandoned request.
    EXPECT_EQ(results[1].pixels.Width(), 6);
}

// A crash and a time-out both come back as error code 170. Only the description tells them apart.
TEST_F(LoaderTest, MisbehavingDecodeReportsItsErrorWhenItComes) {
    const struct {
        const char* hook;
        const char* text;
    } cases[] = {{"abort", sandbox::kTextUnsafeCrash}, {"loop", sandbox::kTextUnsafeTime}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.hook);
        const QString path = WriteHookFile(dir, test.hook);
        loader->Load(path, {});
        ASSERT_TRUE(WaitForDelivery());
        EXPECT_EQ(delivered.back(), path);
        EXPECT_EQ(results.back().error.code, 170);
        EXPECT_EQ(results.back().error.description, test.text);
    }
}

// Cancel clears Pending at once, even though the hanging decode has not ended.
TEST_F(LoaderTest, CancelledRequestNeverArrives) {
    const QString hanging = WriteHookFile(dir, "loop");
    loader->Load(hanging, {});
    loader->Cancel();
    EXPECT_FALSE(loader->Pending());
    const QString path = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(5, 4), "PNG");
    loader->Load(path, {});
    ASSERT_TRUE(WaitForDelivery());
    EXPECT_EQ(delivered, QStringList{path});
}

TEST_F(LoaderTest, PreloadedPictureArrivesWithoutADecodeRequest) {
    const QString a = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(5, 4), "PNG");
    const QString b = WritePicture(dir, QStringLiteral("b.png"), GradientPicture(6, 4), "PNG");
    QSignalSpy preloaded(loader.get(), &PictureLoader::Preloaded);
    loader->Preload({{a, {}}, {b, {}}});
    // The spy's count adds up across waits, so this loop waits until both Preloaded signals have
    // arrived, however they are spread.
    while (preloaded.count() < 2) {
        ASSERT_TRUE(preloaded.wait(20'000));
    }
    EXPECT_TRUE(loader->IsPreloaded(a, {}));
    // Other options are another decode.
    modFreeImage::DecodeOptions upright;
    upright.applyOrientation = false;
    // The preload key includes the decode options: a.png decoded with applyOrientation false is
    // not the same entry.
    EXPECT_FALSE(loader->IsPreloaded(a, upright));

    loader->Load(b, {});
    ASSERT_TRUE(WaitForDelivery());
    // b was served from the preload cache, so RequestDecodes stays 0 even though a delivery
    // happened.
    EXPECT_EQ(loader->RequestDecodes(), 0);
    EXPECT_EQ(results.back().pixels.Width(), 6);

    // A file changed since its preload is decoded again.
    WritePicture(dir, QStringLiteral("a.png"), GradientPicture(9, 9), "PNG");
    EXPECT_FALSE(loader->IsPreloaded(a, {}));
    loader->Load(a, {});
    ASSERT_TRUE(WaitForDelivery());
    // The changed file costs one requested decode, and the 9-wide result shows the new content was
    // read.
    EXPECT_EQ(loader->RequestDecodes(), 1);
    EXPECT_EQ(results.back().pixels.Width(), 9);
}

// A new preload list drops entries not on it at once: a is gone before b's preload has even
// arrived.
TEST_F(LoaderTest, PreloadsAreDroppedWithTheListOrTheBudget) {
    const QString a = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(5, 4), "PNG");
    const QString b = WritePicture(dir, QStringLiteral("b.png"), GradientPicture(6, 4), "PNG");
    QSignalSpy preloaded(loader.get(), &PictureLoader::Preloaded);
    loader->Preload({{a, {}}});
    ASSERT_TRUE(preloaded.wait(20'000));
    loader->Preload({{b, {}}});
    EXPECT_FALSE(loader->IsPreloaded(a, {}));
    ASSERT_TRUE(preloaded.wait(20'000));
    EXPECT_TRUE(loader->IsPreloaded(b, {}));
    // Any change to the budget, here a rise by one, leaves b no longer preloaded.
    loader->SetPreloadBudget(loader->PreloadBudget() + 1);
    EXPECT_FALSE(loader->IsPreloaded(b, {}));
}

// With SetWaitForDelivery(true), Load delivers before it returns, so no spy or wait is needed.
TEST_F(LoaderTest, WaitingLoadDeliversBeforeItReturns) {
    loader->SetWaitForDelivery(true);
    const QString path = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(5, 4), "PNG");
    loader->Load(path, {});
    EXPECT_EQ(delivered, QStringList{path});
    EXPECT_FALSE(loader->Pending());
}

// decoded(width) makes a width-by-10 buffer. The budget of 4*10*15 = 600 holds one 10-by-10 buffer
// but not a second, as the refused Put of b shows.
TEST(PreloadCache, KeepsWithinTheBudgetAndOnlyWhatIsAskedFor) {
    const auto decoded = [](int width) {
        modFreeImage::DecodeResult result;
        result.pixels = format::PixelBuffer::Allocate(width, 10);
        return result;
    };
    DecodeKey a{QStringLiteral("/a"), 1, 1};
    DecodeKey b{QStringLiteral("/b"), 1, 1};
    PreloadCache cache;
    cache.SetBudget(4 * 10 * 15);
    EXPECT_TRUE(cache.Put(a, decoded(10)));
    EXPECT_FALSE(cache.Put(b, decoded(10))); // beyond the budget
    EXPECT_FALSE(cache.Contains(b));
    modFreeImage::DecodeResult failed;
    failed.error.code = 1;
    // A result carrying an error code is never stored, even though it has no pixels to exceed the
    // budget.
    EXPECT_FALSE(cache.Put(b, std::move(failed)));
    // KeepOnly drops everything not named. a is removed, and b was never stored, so Used falls to
    // 0.
    cache.KeepOnly({b});
    EXPECT_EQ(cache.Used(), 0u);
    EXPECT_TRUE(cache.Put(b, decoded(10)));
    EXPECT_TRUE(cache.Take(b).has_value());
    // Take removes the entry, so a second Take finds nothing.
    EXPECT_FALSE(cache.Take(b).has_value());
    EXPECT_TRUE(cache.Put(a, decoded(5)));
    // A budget of 1 is too small for the 5-by-10 buffer, which is evicted.
    cache.SetBudget(1);
    EXPECT_FALSE(cache.Contains(a));
}

TEST(PreloadBudget, DefaultIsAQuarterOfTheAvailableMemoryAtMostOneGiB) {
    // Only the bounds are checked: above 0 and at most 2^30, which is 1 GiB. The quarter-of-memory
    // part depends on the machine running the test.
    const uint64_t budget = DefaultPreloadBudget();
    EXPECT_GT(budget, 0u);
    EXPECT_LE(budget, uint64_t{1} << 30);
}

// The events of a load, in order, with LoadFreeImage and with InstallDecoded.
class InstallDecodedTest : public ::testing::Test {
protected:
    // Each call builds a new control, shown at 60 by 40 and offset by (3, 4), so both load paths
    // start from the same state. Both use index -1: LoadFreeImage gets it directly, and the
    // out-of-control decode uses DecodeOptionsFor(-1). The outcome is recorded in errors and
    // files; index 0 comes from the synchronous call and index 1 from the install.
    QStringList EventsOf(const QString& path, bool install, bool doNotRender, bool& ok) {
        OrvPicture control;
        ShowAtSize(control, 60, 40);
        control.Offset(3, 4);
        EventRecorder recorder(control);
        if (install) {
            ok = control.InstallDecoded(
                path,
                sandbox::SharedDecoder().DecodeFile(QFile::encodeName(path).toStdString(),
                                                    control.DecodeOptionsFor(-1)),
                doNotRender);
        } else {
            ok = control.LoadFreeImage(path, -1, doNotRender);
        }
        errors << QString::number(control.LastErrorCode()) + control.LastErrorDescription();
        files << control.CurrentFile();
        return recorder.events;
    }
    QTemporaryDir dir;
    QStringList errors;
    QStringList files;
};

TEST_F(InstallDecodedTest, RaisesTheEventsOfLoadFreeImageInTheSameOrder) {
    const QString good = WritePicture(dir, QStringLiteral("a.png"), GradientPicture(90, 70), "PNG");
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    const struct {
        QString path;
        bool doNotRender;
        bool ok;
    } cases[] = {{good, false, true}, {good, true, true}, {broken.fileName(), false, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path.toStdString() + (test.doNotRender ? " not rendered" : ""));
        bool syncOk = false;
        bool installOk = false;
        const QStringList sync = EventsOf(test.path, false, test.doNotRender, syncOk);
        const QStringList installed = EventsOf(test.path, true, test.doNotRender, installOk);
        EXPECT_EQ(syncOk, test.ok);
        EXPECT_EQ(installOk, test.ok);
        EXPECT_EQ(installed, sync);
        EXPECT_EQ(errors[0], errors[1]);
        EXPECT_EQ(files[0], files[1]);
        if (test.ok) {
            // A successful load raises exactly one LoadImage event.
            EXPECT_TRUE(sync.filter(QStringLiteral("LoadImage")).size() == 1);
        }
        // The lists are cleared after each case so that indices 0 and 1 always refer to that
        // case's two calls.
        errors.clear();
        files.clear();
    }
}

} // namespace
} // namespace orv
