// Decoding a 24-megapixel JPEG (6000 x 4000) through the control's decoder (detection, header
// check, decoding to BGRX) against a bare FreeImage_Load with the same flags; the difference is
// the decoder's overhead. The decode at 1/4 size for a smaller view is timed beside it.

#include "picturebox/format/PictureDecoder.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace {

// A smooth picture (so that it compresses like a photograph), written once per run.
const std::string& JpegPath() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "orvbench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            return std::string();
        }
        const std::string file = folder + "/photo.jpg";
        constexpr int kWidth = 6000;
        constexpr int kHeight = 4000;
        FIBITMAP* dib = FreeImage_Allocate(kWidth, kHeight, 24);
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = FreeImage_GetScanLine(dib, y);
            for (int x = 0; x < kWidth; ++x) {
                row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>((x * 255) / kWidth);
                row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>((y * 255) / kHeight);
                row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(((x + y) / 16) & 0xFF);
            }
        }
        FreeImage_Save(FIF_JPEG, dib, file.c_str(), JPEG_QUALITYGOOD);
        FreeImage_Unload(dib);
        return file;
    }();
    return path;
}

void BM_BareFreeImageLoad(benchmark::State& state) {
    const std::string& path = JpegPath();
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE);
        benchmark::DoNotOptimize(dib);
        FreeImage_Unload(dib);
    }
}
BENCHMARK(BM_BareFreeImageLoad)->Unit(benchmark::kMillisecond);

void BM_DecodeFile(benchmark::State& state) {
    const std::string& path = JpegPath();
    orv::modFreeImage::DecodeOptions options;
    options.jpegFlags = JPEG_ACCURATE;
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = orv::modFreeImage::DecodeFile(path, options);
        if (!result.Ok()) {
            state.SkipWithError(result.error.description.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecodeFile)->Unit(benchmark::kMillisecond);

// The same decode for a view of 1500 x 1000: libjpeg-turbo's scaling to 1/4 of the size.
void BM_DecodeFileQuarterScale(benchmark::State& state) {
    const std::string& path = JpegPath();
    orv::modFreeImage::DecodeOptions options;
    options.jpegFlags = JPEG_ACCURATE;
    options.neededWidth = 1500;
    options.neededHeight = 1000;
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = orv::modFreeImage::DecodeFile(path, options);
        if (!result.Ok() || result.scaleDenominator != 4) {
            state.SkipWithError("no decode at 1/4");
            break;
        }
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecodeFileQuarterScale)->Unit(benchmark::kMillisecond);

} // namespace
