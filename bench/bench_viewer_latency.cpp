// How soon the viewer shows a 24-megapixel JPEG (6000 x 4000): from the start of the program's
// own work (the loader and the first request, then the window) to the first frame of the
// picture composed by the window's control, and from a Page Down to the first frame of the next
// picture, preloaded or not. The window runs in this process on the offscreen platform at
// 1920 x 1080; the decoder processes are the real ones. The picture is made once and kept in
// the build folder. Counters: full_ms, the time until the full picture is there; first_frames,
// the share of the timed frames that were first frames of a reduced decode.

#include "picturebox/control/OrvPicture.h"
#include "picturebox/document/PictureLoader.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "viewer/FirstPicture.h"
#include "viewer/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

using orv::viewer::frmMain;
using orv::viewer::ViewerEnvironment;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int16_t kPageDown = 34;

// Smooth gradients with grain, so that the JPEG is about as large as a photograph's (8 MB).
QString CachedPicture() {
    const QString path = QStringLiteral(ORV_BENCH_CACHE "/viewer_latency_6000x4000.jpg");
    if (QFile::exists(path)) {
        return path;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t n = rng();
            row[x] = qRgb((x / 24 + static_cast<int>(n & 31)) & 255,
                          (y / 16 + static_cast<int>((n >> 5) & 31)) & 255,
                          ((x + y) / 40 + static_cast<int>((n >> 10) & 31)) & 255);
        }
    }
    image.save(path, "JPG", 90);
    return path;
}

// A program folder with the icons the window needs and a folder of three copies of the picture.
struct Setup {
    QTemporaryDir program;
    QTemporaryDir pictures;
    QStringList files;
    Setup() {
        const QString icons = QStringLiteral(ORV_BENCH_BIN "/icons");
        QDir().mkpath(program.filePath(QStringLiteral("icons")));
        for (const QString& name : QDir(icons).entryList({QStringLiteral("*.ico")}, QDir::Files)) {
            QFile::copy(icons + QLatin1Char('/') + name,
                        program.filePath(QStringLiteral("icons/") + name));
        }
        const QString source = CachedPicture();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            files << pictures.filePath(QString::fromLatin1(name));
            QFile::copy(source, files.back());
        }
    }
};

// Runs the event loop until done() holds.
template <class Done>
void WaitUntil(Done done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// Starts the window on file as the program does; returns once the first frame of it was drawn.
std::unique_ptr<frmMain> Launch(const Setup& setup, const QString& file, bool preload,
                                QElapsedTimer& clock, int& drawnMs, bool& reduced) {
    clock.start();
    ViewerEnvironment environment;
    environment.loader = std::make_shared<orv::PictureLoader>();
    environment.programFolder = setup.program.path() + QLatin1Char('/');
    environment.arguments = {file};
    environment.workingFolder = setup.pictures.path();
    orv::viewer::RequestFirstPicture(*environment.loader, environment.arguments,
                                     environment.workingFolder);
    auto window = std::make_unique<frmMain>(environment);
    drawnMs = -1;
    QObject::connect(window->Picture(), &orv::OrvPicture::Draw, window.get(), [&, file] {
        if (drawnMs < 0 && window->Picture()->CurrentFile() == file) {
            drawnMs = static_cast<int>(clock.elapsed());
            reduced = window->Picture()->AwaitsFullPicture();
        }
    });
    if (!window->Form_Load()) {
        return nullptr;
    }
    if (!preload) {
        // After the start-up, which sets the budget from the settings.
        window->Loader().SetPreloadBudget(0);
    }
    window->resize(1920, 1080);
    WaitUntil([&] { return drawnMs >= 0; });
    return window;
}

// The full picture is there and the loader has nothing on its way.
bool Settled(frmMain& window) {
    return !window.Picture()->AwaitsFullPicture() && !window.Loader().Pending();
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    const Setup setup;
    int64_t fullTotal = 0;
    int reducedFrames = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        int drawnMs = -1;
        bool reduced = false;
        auto window = Launch(setup, setup.files[0], false, clock, drawnMs, reduced);
        reducedFrames += reduced ? 1 : 0;
        if (!window) {
            state.SkipWithError("the window did not start");
            return;
        }
        state.SetIterationTime(drawnMs / 1000.0);
        WaitUntil([&] { return Settled(*window); });
        fullTotal += clock.elapsed();
    }
    state.counters["full_ms"] =
        benchmark::Counter(static_cast<double>(fullTotal), benchmark::Counter::kAvgIterations);
    state.counters["first_frames"] =
        benchmark::Counter(reducedFrames, benchmark::Counter::kAvgIterations);
}

void BM_NextPicture(benchmark::State& state) {
    const bool preloaded = state.range(0) != 0;
    const Setup setup;
    const QString next = setup.files[1];
    int reducedFrames = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        int drawnMs = -1;
        bool reduced = false;
        auto window = Launch(setup, setup.files[0], preloaded, clock, drawnMs, reduced);
        if (!window) {
            state.SkipWithError("the window did not start");
            return;
        }
        WaitUntil([&] { return Settled(*window); });
        orv::PictureLoader& loader = window->Loader();
        const orv::modFreeImage::DecodeOptions options =
            window->Picture()->DecodeOptionsFor(orv::format::kFifJpeg);
        if (preloaded) {
            WaitUntil([&] { return loader.IsPreloaded(next, options); });
        }
        int shownMs = -1;
        QElapsedTimer key;
        QObject::connect(window->Picture(), &orv::OrvPicture::Draw, window.get(), [&] {
            if (shownMs < 0 && window->Picture()->CurrentFile() == next) {
                shownMs = static_cast<int>(key.elapsed());
                reducedFrames += window->Picture()->AwaitsFullPicture() ? 1 : 0;
            }
        });
        key.start();
        int16_t code = kPageDown;
        int16_t shift = 0;
        window->KeybHandler(code, shift);
        WaitUntil([&] { return shownMs >= 0; });
        state.SetIterationTime(shownMs / 1000.0);
        WaitUntil([&] { return Settled(*window); });
    }
    state.counters["first_frames"] =
        benchmark::Counter(reducedFrames, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NextPicture)
    ->ArgName("preloaded")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
