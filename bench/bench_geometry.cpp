// Geometric operations and palette reduction of a 6000 x 4000 24-bit picture, against peers
// timed in the same run: a memcpy of the 72 MB frame (M) and, where FreeImage has the same
// operation, FreeImage's own (F). Every target is a ratio of two figures of one run.

#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/Flip.h"
#include "picturebox/imaging/PaletteReduce.h"
#include "picturebox/imaging/RotateQuarter.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cPalette.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using orv::cDIBSection;

constexpr int32_t kW = 6000;
constexpr int32_t kH = 4000;

// A photograph-like picture: smooth gradients with noise, so the palette search meets many
// colours and the diffusion has real errors to spread.
void Fill(cDIBSection& dib, uint32_t seed) {
    dib.Create(kW, kH);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < kH; ++y) {
        uint8_t* p = dib.View().Row(y);
        for (int32_t x = 0; x < kW; ++x, p += 3) {
            const uint32_t n = rng();
            p[0] = static_cast<uint8_t>(x / 24 + (n & 15));
            p[1] = static_cast<uint8_t>(y / 16 + ((n >> 4) & 15));
            p[2] = static_cast<uint8_t>((x + y) / 40 + ((n >> 8) & 15));
        }
    }
}

const cDIBSection& Source() {
    static const cDIBSection dib = [] {
        cDIBSection d;
        Fill(d, 42);
        return d;
    }();
    return dib;
}

size_t FrameBytes() {
    return static_cast<size_t>(Source().BytesPerScanLine()) * kH;
}

// The same picture as a FreeImage bitmap (its rows are bottom-up too, with the same stride).
FIBITMAP* FreeImageCopy() {
    FIBITMAP* fib = FreeImage_Allocate(kW, kH, 24);
    std::memcpy(FreeImage_GetBits(fib), Source().DIBSectionBitsPtr(), FrameBytes());
    return fib;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> dst(FrameBytes());
    for (auto _ : state) {
        std::memcpy(dst.data(), Source().DIBSectionBitsPtr(), FrameBytes());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The quarter turn as the control runs it: a new DIB of the swapped size.
void BM_QuarterTurn(benchmark::State& state) {
    for (auto _ : state) {
        auto turned = orv::imaging::RotateQuarter(Source(), true);
        benchmark::DoNotOptimize(turned->DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

// The turn alone, into a DIB made beforehand.
void BM_QuarterTurnInto(benchmark::State& state) {
    cDIBSection dst;
    dst.Create(kH, kW);
    for (auto _ : state) {
        orv::imaging::RotateQuarter(orv::imaging::Bgr24ConstView(Source().View()), dst.View(),
                                    true);
        benchmark::DoNotOptimize(dst.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_QuarterTurnInto)->Unit(benchmark::kMillisecond);

void BM_FreeImageRotate90(benchmark::State& state) {
    FIBITMAP* fib = FreeImageCopy();
    for (auto _ : state) {
        FIBITMAP* turned = FreeImage_Rotate(fib, 90);
        benchmark::DoNotOptimize(turned);
        FreeImage_Unload(turned);
    }
    FreeImage_Unload(fib);
}
BENCHMARK(BM_FreeImageRotate90)->Unit(benchmark::kMillisecond);

// In-place flips (arg: orientation 0 horizontal, 1 vertical, 2 both).
void BM_Flip(benchmark::State& state) {
    cDIBSection dib;
    Fill(dib, 42);
    for (auto _ : state) {
        orv::imaging::Flip(dib.View(), static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(dib.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_Flip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FreeImageFlipHorizontal(benchmark::State& state) {
    FIBITMAP* fib = FreeImageCopy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreeImage_FlipHorizontal(fib));
    }
    FreeImage_Unload(fib);
}
BENCHMARK(BM_FreeImageFlipHorizontal)->Unit(benchmark::kMillisecond);

void BM_FreeImageFlipVertical(benchmark::State& state) {
    FIBITMAP* fib = FreeImageCopy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreeImage_FlipVertical(fib));
    }
    FreeImage_Unload(fib);
}
BENCHMARK(BM_FreeImageFlipVertical)->Unit(benchmark::kMillisecond);

// Bilinear resample to 1620 x 1080 (the picture fitted to a 1080-line screen); arg: threads.
void BM_Resample(benchmark::State& state) {
    const auto threads = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        auto out = Source().Resample(1080, 1620, threads);
        benchmark::DoNotOptimize(out->DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_Resample)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FreeImageRescaleBilinear(benchmark::State& state) {
    FIBITMAP* fib = FreeImageCopy();
    for (auto _ : state) {
        FIBITMAP* out = FreeImage_Rescale(fib, 1620, 1080, FILTER_BILINEAR);
        benchmark::DoNotOptimize(out);
        FreeImage_Unload(out);
    }
    FreeImage_Unload(fib);
}
BENCHMARK(BM_FreeImageRescaleBilinear)->Unit(benchmark::kMillisecond);

struct NoEvents : orv::imaging::ProgressSink {
    void InitProgress(int32_t, const std::string&) override {}
    void Progress(int32_t, const std::string&) override {}
    void Complete(int32_t, const std::string&) override {}
};

orv::cPalette WebSafePalette() {
    std::string text;
    for (int r = 0; r < 256; r += 51) {
        for (int g = 0; g < 256; g += 51) {
            for (int b = 0; b < 256; b += 51) {
                text +=
                    std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\r\n";
            }
        }
    }
    orv::cPalette palette;
    palette.LoadFromText(text);
    return palette;
}

// The web-safe palette with error diffusion; the fresh copy of the picture that every run
// needs is not timed.
void BM_PaletteDiffusion(benchmark::State& state) {
    const orv::cPalette palette = WebSafePalette();
    cDIBSection target;
    cDIBSection work;
    target.Create(kW, kH);
    work.Create(kW, kH);
    NoEvents events;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(target.DIBSectionBitsPtr(), Source().DIBSectionBitsPtr(), FrameBytes());
        state.ResumeTiming();
        orv::imaging::ApplyPaletteDiffusion(target.View(), work.View(), palette, events);
        benchmark::DoNotOptimize(target.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_PaletteDiffusion)->Unit(benchmark::kMillisecond);

void BM_AddLightest(benchmark::State& state) {
    cDIBSection target;
    cDIBSection other;
    Fill(target, 42);
    Fill(other, 7);
    for (auto _ : state) {
        orv::imaging::AddLightestPixels(target.View(), other.View());
        benchmark::DoNotOptimize(target.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_AddLightest)->Unit(benchmark::kMillisecond);

} // namespace
