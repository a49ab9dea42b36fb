// libFuzzer target of one format's own decoder: arbitrary bytes through the decoder the chain
// gives that format first (libjpeg-turbo, libpng, libtiff, libwebp, libheif, libjxl, the
// program's own PAM, QOI, DDS, SGI and plain PBM decoders, the reader of a cut-off PNG, and Qt's
// readers for GIF, ICO and CUR), then through what the chain does with every decoded picture:
// the conversion of its ICC profile to sRGB, the turn by its EXIF orientation and the frame
// count. The decoder is chosen by ORV_FUZZ_CODEC (JPEG, PNG, PNGPART, TIFF, WEBP, HEIF, JXL,
// PAM, QOI, DDS, SGI, PBM, GIF, ICO, CUR); the whole input is the file. None of these needs an
// instrumented FreeImage: the TIFF decoder uses FreeImage's bitmaps only to hold its pixels.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/ColourProfile.h"
#include "picturebox/format/FrameCount.h"
#include "picturebox/format/Orientation.h"
#include "picturebox/format/SystemReader.h"
#include "picturebox/format/modFreeImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Small enough that no accepted picture needs more than 64 MB of output pixels.
constexpr int64_t kFuzzMaxPixels = 16'000'000;

using Decoder = bool (*)(const orv::format::CodecInput&, orv::format::CodecOutput&);

struct Codec {
    const char* name;
    Decoder decode;       // nullptr: Qt's readers through the system loader
    const char* fileName; // the name the system loader gets, whose extension names the format
};

constexpr Codec kCodecs[] = {
    {"JPEG", orv::format::DecodeJpeg, nullptr},
    {"PNG", orv::format::DecodePng, nullptr},
    {"PNGPART", orv::format::DecodePngPart, nullptr},
    {"TIFF", orv::format::DecodeTiff, nullptr},
    {"WEBP", orv::format::DecodeWebp, nullptr},
    {"HEIF", orv::format::DecodeHeif, nullptr},
    {"JXL", orv::format::DecodeJxl, nullptr},
    {"PAM", orv::format::DecodePam, nullptr},
    {"QOI", orv::format::DecodeQoi, nullptr},
    {"DDS", orv::format::DecodeDds, nullptr},
    {"SGI", orv::format::DecodeSgi, nullptr},
    {"PBM", orv::format::DecodePlainPbm, nullptr},
    {"GIF", nullptr, "x.gif"},
    {"ICO", nullptr, "x.ico"},
    {"CUR", nullptr, "x.cur"},
};

const Codec* g_codec = nullptr;

// Reads every byte of the picture, so that a short buffer shows up under the sanitizer.
void Touch(const orv::format::PixelBuffer& pixels) {
    if (pixels.Empty()) {
        return;
    }
    volatile uint8_t sink = 0;
    const uint8_t* bytes = pixels.Data();
    for (size_t i = 0; i < pixels.ByteCount(); i += 61) {
        sink = static_cast<uint8_t>(sink + bytes[i]);
    }
    sink = static_cast<uint8_t>(sink + bytes[pixels.ByteCount() - 1]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("ORV_FUZZ_CODEC");
    for (const Codec& codec : kCodecs) {
        if (name != nullptr && std::strcmp(name, codec.name) == 0) {
            g_codec = &codec;
        }
    }
    if (g_codec == nullptr) {
        std::fprintf(stderr, "fuzz_codec: set ORV_FUZZ_CODEC to one of");
        for (const Codec& codec : kCodecs) {
            std::fprintf(stderr, " %s", codec.name);
        }
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    orv::modFreeImage::Initialise();
    // As the decoder process does before it confines itself.
    orv::format::PrepareQtReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::format::PixelBuffer pixels;
    std::vector<uint8_t> profile;
    if (g_codec->decode == nullptr) {
        orv::modFreeImage::DecodeOptions options;
        options.maxPixels = kFuzzMaxPixels;
        orv::modFreeImage::DecodeResult result =
            orv::format::DecodeWithSystemReader(data, size, g_codec->fileName, options);
        if (!result.Ok()) {
            return 0;
        }
        pixels = std::move(result.pixels);
    } else {
        orv::format::CodecInput input;
        input.data = data;
        input.size = size;
        input.maxPixels = kFuzzMaxPixels;
        // A needed box exercises the JPEG decoder's scaled decoding on every other input.
        if (size % 2 == 1) {
            input.neededWidth = 40;
            input.neededHeight = 30;
        }
        orv::format::CodecOutput output;
        try {
            if (!g_codec->decode(input, output)) {
                return 0;
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        pixels = std::move(output.pixels);
        profile = std::move(output.iccProfile);
    }
    orv::format::ConvertToSrgb(pixels, profile.data(), profile.size());
    pixels =
        orv::format::ApplyOrientation(std::move(pixels), orv::format::ExifOrientation(data, size));
    orv::format::FrameCount(data, size);
    Touch(pixels);
    return 0;
}
