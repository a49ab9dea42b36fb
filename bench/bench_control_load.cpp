// Loading a 24-megapixel JPEG: through the picture control (LoadFreeImage without drawing, which
// decodes in the decoder process), through the decoder in-process and in the decoder process,
// and through a bare FreeImage_Load with the same flags, in the same run, so that each overhead
// is a ratio that holds on a noisy machine.

#include "picturebox/control/OrvPicture.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

QString g_jpegPath;

// A 6000 x 4000 picture with detail everywhere, written as a quality-90 JPEG.
bool WriteLargeJpeg(const QString& path) {
    FIBITMAP* dib = FreeImage_Allocate(6000, 4000, 24);
    if (dib == nullptr) {
        return false;
    }
    for (unsigned y = 0; y < 4000; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < 6000; ++x) {
            row[x * 3 + 0] = static_cast<BYTE>((x * 7 + y * 3) ^ (x >> 3));
            row[x * 3 + 1] = static_cast<BYTE>((y * 5) ^ (x * 2));
            row[x * 3 + 2] = static_cast<BYTE>(x + y);
        }
    }
    const bool ok = FreeImage_Save(FIF_JPEG, dib, QFile::encodeName(path).constData(), 90) != 0;
    FreeImage_Unload(dib);
    return ok;
}

void BM_ControlLoadFreeImage(benchmark::State& state) {
    orv::OrvPicture control;
    control.resize(1920, 1080);
    control.SetNoLoadingHourGlass(true);
    for (auto _ : state) {
        if (!control.LoadFreeImage(g_jpegPath, -1, /*DoNotRender=*/true)) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_ControlLoadFreeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder alone (detection, header check, decode, conversion), without the control.
void BM_DecoderOnly(benchmark::State& state) {
    const std::string path = QFile::encodeName(g_jpegPath).toStdString();
    orv::modFreeImage::Session session;
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = orv::modFreeImage::DecodeFile(path, {});
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecoderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decode in the decoder process (kept running between pictures), with the pixels
// handed back in shared memory; its cost over BM_DecoderOnly is the price of containment.
void BM_DecoderProcess(benchmark::State& state) {
    const std::string path = QFile::encodeName(g_jpegPath).toStdString();
    orv::sandbox::DecoderProcess& decoder = orv::sandbox::SharedDecoder();
    if (decoder.Protections().magic != orv::sandbox::kHelloMagic) {
        state.SkipWithError("the decoder process could not be started");
        return;
    }
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = decoder.DecodeFile(path, {});
        if (!result.Ok()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecoderProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFreeImageLoad(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(g_jpegPath);
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.constData(), JPEG_ACCURATE);
        benchmark::DoNotOptimize(dib);
        FreeImage_Unload(dib);
    }
}
BENCHMARK(BM_BareFreeImageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_jpegPath = dir.filePath(QStringLiteral("large.jpg"));
    if (!dir.isValid() || !WriteLargeJpeg(g_jpegPath)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
