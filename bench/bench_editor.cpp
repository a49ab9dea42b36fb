// The control's edit methods end to end on a 6000 x 4000 picture, as the viewer and the batch
// tool run them: the engine's pass together with every step around it (the picture handed to
// the engine, the result handed back, the commit). Timed against a memcpy of the 96 MB 32-bit
// frame in the same run, so that the overhead around a pass reads as a ratio.

#include "picturebox/document/PictureDocument.h"
#include "picturebox/document/PictureEditor.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

// A photograph-like picture: smooth gradients with noise.
const orv::Picture& Original() {
    static const orv::Picture picture = [] {
        orv::Picture p = orv::NewPlainPicture(kW, kH);
        std::mt19937 rng(42);
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(p.scanLine(y));
            for (int x = 0; x < kW; ++x) {
                const uint32_t n = rng();
                const uint32_t b = (x / 24 + (n & 15)) & 0xFF;
                const uint32_t g = (y / 16 + ((n >> 4) & 15)) & 0xFF;
                const uint32_t r = ((x + y) / 40 + ((n >> 8) & 15)) & 0xFF;
                row[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        return p;
    }();
    return picture;
}

void BM_Memcpy32(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(Original().sizeInBytes());
    std::vector<uint8_t> dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), Original().constBits(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy32)->Unit(benchmark::kMillisecond);

// Runs edit on a document that holds its own copy of the original picture in every
// iteration, as after a load; making the copy is not timed.
template <class Edit>
void RunEdit(benchmark::State& state, Edit&& edit) {
    orv::PictureDocument document;
    orv::PictureEditor editor(document);
    editor.SetThreads(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        document.SetSource(orv::WritableCopy(Original()), false);
        state.ResumeTiming();
        edit(editor);
        benchmark::DoNotOptimize(document.Source().constBits());
    }
}

void BM_EditSharpen(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.ApplyFilter(orv::eSharpen); });
}
void BM_EditMedian(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.ApplyFilter(orv::eMedian); });
}
void BM_EditGrayscale(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.Grayscale(); });
}
void BM_EditInvert(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.Invert(); });
}
void BM_EditWebSafe(benchmark::State& state) {
    const QString palette = QStringLiteral(ORV_SOURCE_DIR "/data/PAL/216ie.pal");
    RunEdit(state, [&](orv::PictureEditor& e) { e.LoadPalette(palette); });
}
void BM_EditRotate(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.Rotate(true); });
}
void BM_EditFit(benchmark::State& state) {
    RunEdit(state, [](orv::PictureEditor& e) { e.Resample(1620, 1080); });
}

BENCHMARK(BM_EditSharpen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditMedian)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditGrayscale)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditInvert)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditWebSafe)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditRotate)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
