// The image-processing engine's passes on a 6000 x 4000 picture, against peers timed in the
// same run: a memcpy of the 72 MB frame (M) and, where FreeImage has the same operation,
// FreeImage's own (greyscale conversion, inversion, Floyd-Steinberg dithering). Every target
// is a ratio of two figures of one run. Each iteration starts from the same source picture;
// restoring it is not timed.

#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kW = 6000;
constexpr int32_t kH = 4000;

// A photograph-like source: smooth gradients with noise, so no pass meets flat areas only.
const orv::cDIBSection& Source() {
    // Built once, on the first call, by the lambda; C++ makes this one-time initialisation
    // thread-safe. The fixed seed 42 gives every benchmark and every run the same picture.
    static const orv::cDIBSection dib = [] {
        orv::cDIBSection d;
        d.Create(kW, kH);
        std::mt19937 rng(42);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                // Each channel is a gradient plus a 4-bit slice of one random number (0 to 15),
                // and the cast wraps the sum. For example, blue at x = 5999 is 5999 / 24 = 249
                // plus up to 15, so it can reach 264, which wraps to 8.
                uint8_t* p = d.View().Pixel(x, y);
                const uint32_t n = rng();
                p[0] = static_cast<uint8_t>(x / 24 + (n & 15));
                p[1] = static_cast<uint8_t>(y / 16 + ((n >> 4) & 15));
                p[2] = static_cast<uint8_t>((x + y) / 40 + ((n >> 8) & 15));
            }
        }
        return d;
    }();
    return dib;
}

size_t FrameBytes() {
    // Stride times height, so copies of the frame include any row padding the DIB keeps.
    return static_cast<size_t>(Source().BytesPerScanLine()) * kH;
}

// target is the picture every pass changes. scratch is a second picture of the same size, handed
// to the passes whose engine call takes one. The constructor restores target so that it starts as
// the source.
struct Pictures {
    orv::cDIBSection target;
    orv::cDIBSection scratch;
    Pictures() {
        target.Create(kW, kH);
        scratch.Create(kW, kH);
        Restore();
    }
    void Restore() {
        // One memcpy of the whole frame works only because target and the source were both made by
        // Create(kW, kH) and so share size and stride.
        std::memcpy(target.DIBSectionBitsPtr(), Source().DIBSectionBitsPtr(), FrameBytes());
    }
};

// Runs pass on a fresh copy of the source in every iteration.
template <class Pass>
void Run(benchmark::State& state, Pass&& pass) {
    // The pictures and the engine are made once, outside the timed loop, so allocation is not
    // measured. Engine settings such as the filter type carry over from one iteration to the next.
    Pictures pictures;
    orv::cImageProcessDIB engine;
    for (auto _ : state) {
        // Without the untimed restore, passes such as Lighten or AddNoise would compound on the
        // previous result and time a different picture each iteration.
        state.PauseTiming();
        pictures.Restore();
        state.ResumeTiming();
        pass(engine, pictures);
        // Keeps the compiler from treating the pass's writes as dead.
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> to(FrameBytes());
    for (auto _ : state) {
        std::memcpy(to.data(), Source().DIBSectionBitsPtr(), FrameBytes());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Arguments: filter type, threads.
void BM_Filter(benchmark::State& state) {
    // ArgsProduct gives the 12 filter types each with 1 and 2 threads, so this benchmark makes 24
    // runs.
    const auto type = static_cast<int32_t>(state.range(0));
    const auto threads = static_cast<int32_t>(state.range(1));
    Run(state, [&](orv::cImageProcessDIB& engine, Pictures& p) {
        // The custom kernel is set up inside the timed lambda on every iteration. Its cells are
        // read as [x + 1][y + 1], and their sum, 1+2+1+2-3+2+1+2+1 = 9, equals the weight given
        // below.
        if (type == orv::eCustom) {
            engine.FilterArraySize(3);
            const int32_t cells[3][3] = {{1, 2, 1}, {2, -3, 2}, {1, 2, 1}};
            for (int32_t x = -1; x <= 1; ++x) {
                for (int32_t y = -1; y <= 1; ++y) {
                    engine.FilterValue(x, y, cells[x + 1][y + 1]);
                }
            }
            engine.FilterWeight(9);
        }
        engine.FilterType(type);
        engine.ProcessImage(p.target, p.scratch, threads);
    });
}
// Real time is used because with 2 threads the CPU time of the main thread alone would not show
// the pass's cost.
BENCHMARK(BM_Filter)
    ->ArgNames({"type", "threads"})
    ->ArgsProduct({{orv::eBlur, orv::eSoften, orv::eSharpen, orv::eSharpenMore, orv::eEmboss,
                    orv::eCustom, orv::eUnSharp, orv::eBlurMore, orv::eSoftenMore, orv::eMedian,
                    orv::eMinimum, orv::eMaximum},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Grayscale(benchmark::State& state) {
    Run(state, [](orv::cImageProcessDIB& engine, Pictures& p) { engine.Grayscale(p.target); });
}
BENCHMARK(BM_Grayscale)->Unit(benchmark::kMillisecond);

void BM_Fade(benchmark::State& state) {
    Run(state, [](orv::cImageProcessDIB& engine, Pictures& p) { engine.Fade(p.target, 240); });
}
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond);

void BM_BlackAndWhite(benchmark::State& state) {
    Run(state, [](orv::cImageProcessDIB& engine, Pictures& p) {
        engine.BlackAndWhite(p.target, p.scratch);
    });
}
BENCHMARK(BM_BlackAndWhite)->Unit(benchmark::kMillisecond);

void BM_Lighten(benchmark::State& state) {
    Run(state, [](orv::cImageProcessDIB& engine, Pictures& p) { engine.Lighten(p.target, 10); });
}
BENCHMARK(BM_Lighten)->Unit(benchmark::kMillisecond);

void BM_Colourise(benchmark::State& state) {
    Run(state,
        [](orv::cImageProcessDIB& engine, Pictures& p) { engine.Colourise(p.target, 2.5f, 0.5f); });
}
BENCHMARK(BM_Colourise)->Unit(benchmark::kMillisecond);

void BM_AddNoise(benchmark::State& state) {
    Run(state,
        [](orv::cImageProcessDIB& engine, Pictures& p) { engine.AddNoise(p.target, 50, true); });
}
BENCHMARK(BM_AddNoise)->Unit(benchmark::kMillisecond);

// FreeImage's own operations on a 24-bit bitmap holding the same picture.
FIBITMAP* FreeImageSource() {
    // The copy goes row by row, kW * 3 bytes each, into FreeImage's scan lines, so each bitmap
    // keeps its own stride. The caller must unload the result.
    FIBITMAP* dib = FreeImage_Allocate(kW, kH, 24);
    for (int32_t y = 0; y < kH; ++y) {
        std::memcpy(FreeImage_GetScanLine(dib, y), Source().View().Row(y),
                    static_cast<size_t>(kW) * 3);
    }
    return dib;
}

void BM_FreeImage_ConvertToGreyscale(benchmark::State& state) {
    FIBITMAP* src = FreeImageSource();
    for (auto _ : state) {
        // Unlike the engine passes, FreeImage allocates a new bitmap in every iteration, and that
        // allocation and its unload are timed.
        FIBITMAP* grey = FreeImage_ConvertToGreyscale(src);
        benchmark::DoNotOptimize(grey);
        FreeImage_Unload(grey);
    }
    FreeImage_Unload(src);
}
BENCHMARK(BM_FreeImage_ConvertToGreyscale)->Unit(benchmark::kMillisecond);

void BM_FreeImage_Invert(benchmark::State& state) {
    FIBITMAP* src = FreeImageSource();
    for (auto _ : state) {
        // The inversion is done in place with no restore, so the bitmap alternates between the
        // source and its inverse.
        FreeImage_Invert(src);
        benchmark::ClobberMemory();
    }
    FreeImage_Unload(src);
}
BENCHMARK(BM_FreeImage_Invert)->Unit(benchmark::kMillisecond);

void BM_FreeImage_DitherFS(benchmark::State& state) {
    FIBITMAP* src = FreeImageSource();
    for (auto _ : state) {
        FIBITMAP* bw = FreeImage_Dither(src, FID_FS);
        benchmark::DoNotOptimize(bw);
        FreeImage_Unload(bw);
    }
    FreeImage_Unload(src);
}
BENCHMARK(BM_FreeImage_DitherFS)->Unit(benchmark::kMillisecond);

} // namespace
