// Loading a 24-megapixel JPEG: through the picture control (LoadFreeImage without drawing, which
// decodes in the decoder process), through the decoder in-process and in the decoder process,
// and through a bare libjpeg-turbo decode and a bare FreeImage_Load with the same settings, in
// the same run, so that each overhead is a ratio that holds on a noisy machine. The decode at
// 1/4 size (for a view of 1500 x 1000) is measured beside the full one, and a 24-megapixel PNG
// against bare libpng and FreeImage. The decoder process runs
// each picture in a fresh process; its cost is measured for that JPEG and for a small PNG (where it
// weighs most), with pictures back to back (the next process is still starting) and with the time a
// viewer shows a picture between them (the next process is ready), and the start of a process
// alone.

#include "picturebox/control/OrvPicture.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <thread>
#include <vector>

namespace {

QString g_jpegPath;
QString g_smallPngPath;
QString g_largePngPath;

// The picture of a benchmark's argument: 0 the large JPEG, 1 the small PNG, 2 the large PNG.
std::string PictureOf(const benchmark::State& state) {
    const QString& path = state.range(0) == 0   ? g_jpegPath
                          : state.range(0) == 1 ? g_smallPngPath
                                                : g_largePngPath;
    return QFile::encodeName(path).toStdString();
}

// The whole file read into bytes, whose memory is kept from one read to the next: memory
// touched for the first time costs more than the decode on some virtual machines, and the
// decoders map their files instead.
void ReadWhole(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    bytes.resize(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 640 x 480 PNG.
bool WriteSmallPng(const QString& path) {
    FIBITMAP* dib = FreeImage_Allocate(640, 480, 24);
    if (dib == nullptr) {
        return false;
    }
    for (unsigned y = 0; y < 480; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < 640 * 3; ++x) {
            row[x] = static_cast<BYTE>(x ^ y);
        }
    }
    const bool ok = FreeImage_Save(FIF_PNG, dib, QFile::encodeName(path).constData(), 0) != 0;
    FreeImage_Unload(dib);
    return ok;
}

// A 6000 x 4000 picture with detail everywhere, written as a quality-90 JPEG or a PNG.
bool WriteLarge(const QString& path, FREE_IMAGE_FORMAT format) {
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
    const bool ok = FreeImage_Save(format, dib, QFile::encodeName(path).constData(),
                                   format == FIF_JPEG ? 90 : PNG_Z_BEST_SPEED) != 0;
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
    const std::string path = PictureOf(state);
    orv::modFreeImage::Session session;
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = orv::modFreeImage::DecodeFile(path, {});
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecoderOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The large JPEG decoded in-process for a view of 1500 x 1000: at 1/4 of its size.
void BM_DecoderOnlyQuarterScale(benchmark::State& state) {
    orv::modFreeImage::Session session;
    orv::modFreeImage::DecodeOptions options;
    options.neededWidth = 1500;
    options.neededHeight = 1000;
    const std::string path = QFile::encodeName(g_jpegPath).toStdString();
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = orv::modFreeImage::DecodeFile(path, options);
        benchmark::DoNotOptimize(result.pixels.Data());
    }
}
BENCHMARK(BM_DecoderOnlyQuarterScale)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decode in the decoder process, a fresh one for each picture; its cost over
// BM_DecoderOnly is the price of containment. Each figure includes the request and reply, the
// process reading the file (from the page cache) into its memory, the decode there, and the one
// copy of the pixels into the memory file of the previous picture, which the viewer keeps mapped
// and offers back. Back to back, every picture also waits for its process to start; with showMs
// between pictures (not timed), the process started after the last picture is ready when the
// next is asked for.
void DecodeInProcess(benchmark::State& state, int showMs,
                     const orv::modFreeImage::DecodeOptions& options = {}) {
    const std::string path = PictureOf(state);
    orv::sandbox::DecoderProcess& decoder = orv::sandbox::SharedDecoder();
    if (decoder.Protections().magic != orv::sandbox::kHelloMagic) {
        state.SkipWithError("the decoder process could not be started");
        return;
    }
    for (auto _ : state) {
        orv::modFreeImage::DecodeResult result = decoder.DecodeFile(path, options);
        if (!result.Ok()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(result.pixels.Data());
        if (showMs > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(showMs));
            state.ResumeTiming();
        }
    }
}

void BM_DecoderProcess(benchmark::State& state) {
    DecodeInProcess(state, 0);
}
BENCHMARK(BM_DecoderProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecoderProcessShownBetween(benchmark::State& state) {
    DecodeInProcess(state, 200);
}
BENCHMARK(BM_DecoderProcessShownBetween)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The large JPEG for a view of 1500 x 1000: decoded at 1/4 of its size.
void BM_DecoderProcessQuarterScale(benchmark::State& state) {
    orv::modFreeImage::DecodeOptions options;
    options.neededWidth = 1500;
    options.neededHeight = 1000;
    DecodeInProcess(state, 200, options);
}
BENCHMARK(BM_DecoderProcessQuarterScale)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starting a decoder process until it has confined itself and said hello, and ending it.
void BM_DecoderStart(benchmark::State& state) {
    orv::sandbox::DecoderProcess decoder;
    for (auto _ : state) {
        if (decoder.Protections().magic != orv::sandbox::kHelloMagic) {
            state.SkipWithError("the decoder process could not be started");
            break;
        }
        decoder.Stop();
    }
}
BENCHMARK(BM_DecoderStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFreeImageLoad(benchmark::State& state) {
    const std::string path = PictureOf(state);
    const bool jpeg = state.range(0) == 0;
    for (auto _ : state) {
        FIBITMAP* dib =
            FreeImage_Load(jpeg ? FIF_JPEG : FIF_PNG, path.c_str(), jpeg ? JPEG_ACCURATE : 0);
        benchmark::DoNotOptimize(dib);
        FreeImage_Unload(dib);
    }
}
BENCHMARK(BM_BareFreeImageLoad)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg-turbo alone with the decoder's settings (accurate DCT, fancy upsampling) and its
// output layout (BGRX, 4 bytes a pixel): the file read from the page cache into memory and
// decoded, both in buffers kept from one decode to the next, so that no first touch of fresh
// memory is counted. The decoder process's figures add to this what DecodeInProcess lists.
// Argument 4: the same decode at 1/4 of the size, the floor of the scaled decode (the entropy
// decoding of every coefficient remains).
void BM_BareLibjpegTurbo(benchmark::State& state) {
    const std::string path = QFile::encodeName(g_jpegPath).toStdString();
    // Kept across repetitions too, as the decoder keeps its pixel memory: a repetition of a
    // large picture runs one or two decodes, which the first touch of fresh pages would swamp.
    static std::vector<unsigned char> bytes;
    static std::vector<unsigned char> pixels;
    for (auto _ : state) {
        ReadWhole(path, bytes);
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        info.scale_denom = static_cast<unsigned int>(state.range(0));
        jpeg_start_decompress(&info);
        const size_t stride = size_t{info.output_width} * info.output_components;
        pixels.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BareLibjpegTurbo)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng alone: the large PNG read from the page cache into memory and decoded row by row to the
// decoder's output layout (BGRX, 4 bytes a pixel), both in buffers kept from one decode to the
// next.
void BM_BareLibpng(benchmark::State& state) {
    const std::string path = QFile::encodeName(g_largePngPath).toStdString();
    // Kept across repetitions too, as the decoder keeps its pixel memory: a repetition of a
    // large picture runs one or two decodes, which the first touch of fresh pages would swamp.
    static std::vector<unsigned char> bytes;
    static std::vector<unsigned char> pixels;
    for (auto _ : state) {
        ReadWhole(path, bytes);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        struct Input {
            const unsigned char* data;
            size_t offset;
        } input{bytes.data(), 0};
        png_set_read_fn(png, &input, [](png_structp p, png_bytep out, size_t count) {
            auto* in = static_cast<Input*>(png_get_io_ptr(p));
            std::memcpy(out, in->data + in->offset, count);
            in->offset += count;
        });
        png_read_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        pixels.resize(stride * height);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, pixels.data() + stride * y, nullptr);
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_jpegPath = dir.filePath(QStringLiteral("large.jpg"));
    g_smallPngPath = dir.filePath(QStringLiteral("small.png"));
    g_largePngPath = dir.filePath(QStringLiteral("large.png"));
    if (!dir.isValid() || !WriteLarge(g_jpegPath, FIF_JPEG) ||
        !WriteLarge(g_largePngPath, FIF_PNG) || !WriteSmallPng(g_smallPngPath)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
