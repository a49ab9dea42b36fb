// Frame rendering of a 6000 x 4000 picture into a 1920 x 1080 back buffer, against peers timed
// in the same run: a memcpy of the 24-bit frame and FreeImage's own rescale filters to the
// displayed size. Every target is a ratio of two figures of one run.

#include "picturebox/imaging/Stretch.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using orv::imaging::Bgrx32ConstView;
using orv::imaging::Bgrx32View;
using orv::imaging::PixelRect;

constexpr int32_t kSrcW = 6000;
constexpr int32_t kSrcH = 4000;
constexpr int32_t kClientW = 1920;
constexpr int32_t kClientH = 1080;

// The picture fitted to the client (aspect kept, fit to the height) and centred.
constexpr PixelRect kFitted{(kClientW - 1620) / 2, 0, 1620, 1080};
// 1000 % of the fitted size, centred: only the middle of the picture is visible.
constexpr PixelRect kZoom1000{kClientW / 2 - 8100, kClientH / 2 - 5400, 16200, 10800};
// 50 % of the natural size, centred: 3000 x 2000, larger than the client.
constexpr PixelRect kHalf{kClientW / 2 - 1500, kClientH / 2 - 1000, 3000, 2000};

// A photograph-like source: smooth gradients with noise, so no filter meets flat areas only.
const std::vector<uint8_t>& SourceBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(static_cast<size_t>(kSrcW) * kSrcH * 4);
        std::mt19937 rng(42);
        for (int32_t y = 0; y < kSrcH; ++y) {
            for (int32_t x = 0; x < kSrcW; ++x) {
                uint8_t* p = &b[(static_cast<size_t>(y) * kSrcW + x) * 4];
                const uint32_t n = rng();
                p[0] = static_cast<uint8_t>(x / 24 + (n & 15));
                p[1] = static_cast<uint8_t>(y / 16 + ((n >> 4) & 15));
                p[2] = static_cast<uint8_t>((x + y) / 40 + ((n >> 8) & 15));
                p[3] = 0xFF;
            }
        }
        return b;
    }();
    return bytes;
}

Bgrx32ConstView Source() {
    return {SourceBytes().data(), kSrcW, kSrcH, static_cast<std::ptrdiff_t>(kSrcW) * 4};
}

struct Surface {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(width) * height * 4);
    Bgrx32View View() { return {bytes.data(), width, height, width * 4}; }
};

void RunKernel(benchmark::State& state, orv::imaging::StretchFilter filter, const PixelRect& shown,
               int32_t width = kClientW, int32_t height = kClientH) {
    const Bgrx32ConstView src = Source();
    Surface buffer{width, height};
    const auto threads = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        orv::imaging::Stretch(filter, src, buffer.View(), shown, std::nullopt, threads);
        benchmark::DoNotOptimize(buffer.bytes.data());
        benchmark::ClobberMemory();
    }
}

void BM_FastFittedFrame(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Nearest, kFitted);
}
void BM_HalftoneFittedFrame(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Halftone, kFitted);
}
void BM_Zoom1000Frame(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Halftone, kZoom1000);
}
void BM_Halftone50Frame(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Halftone, kHalf);
}
void BM_PainterBilinearShrink50Frame(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Painter, kHalf);
}

// The whole 50 % picture (3000 x 2000) rendered, the same output as FreeImage's rescale.
void BM_Halftone50Whole(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Halftone, {0, 0, 3000, 2000}, 3000, 2000);
}
void BM_PainterBilinearShrink50Whole(benchmark::State& state) {
    RunKernel(state, orv::imaging::StretchFilter::Painter, {0, 0, 3000, 2000}, 3000, 2000);
}

BENCHMARK(BM_FastFittedFrame)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneFittedFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom1000Frame)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone50Frame)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterBilinearShrink50Frame)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone50Whole)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterBilinearShrink50Whole)->Arg(1)->Unit(benchmark::kMillisecond);

// Peer: copying the 6000 x 4000 frame at 24 bits a pixel (72 MB).
void BM_PeerMemcpy24BitFrame(benchmark::State& state) {
    const size_t size = static_cast<size_t>(kSrcW) * kSrcH * 3;
    std::vector<uint8_t> from(size, 1);
    std::vector<uint8_t> to(size, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerMemcpy24BitFrame)->Unit(benchmark::kMillisecond);

// Peer: FreeImage_Rescale of the 24-bit picture to the displayed size (args: width, height).
void PeerRescale(benchmark::State& state, FREE_IMAGE_FILTER filter) {
    FIBITMAP* dib = FreeImage_Allocate(kSrcW, kSrcH, 24);
    const uint8_t* src = SourceBytes().data();
    for (int32_t y = 0; y < kSrcH; ++y) {
        // FreeImage rows are bottom-up.
        uint8_t* row = FreeImage_GetScanLine(dib, kSrcH - 1 - y);
        for (int32_t x = 0; x < kSrcW; ++x) {
            std::memcpy(row + x * 3, src + (static_cast<size_t>(y) * kSrcW + x) * 4, 3);
        }
    }
    const auto w = static_cast<int>(state.range(0));
    const auto h = static_cast<int>(state.range(1));
    for (auto _ : state) {
        FIBITMAP* scaled = FreeImage_Rescale(dib, w, h, filter);
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
    }
    FreeImage_Unload(dib);
}
void BM_PeerFreeImageRescaleBox(benchmark::State& state) {
    PeerRescale(state, FILTER_BOX);
}
void BM_PeerFreeImageRescaleBilinear(benchmark::State& state) {
    PeerRescale(state, FILTER_BILINEAR);
}
BENCHMARK(BM_PeerFreeImageRescaleBox)
    ->Args({1620, 1080})
    ->Args({3000, 2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeImageRescaleBilinear)
    ->Args({1620, 1080})
    ->Args({3000, 2000})
    ->Unit(benchmark::kMillisecond);

} // namespace
