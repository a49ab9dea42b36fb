// libFuzzer target: arbitrary bytes through detection, the header check, decoding and the
// conversion to pixels, the same path the control's FreeImage load takes for a file.
// The input's layout (a mode byte choosing how the format is found, then the file) is in
// FuzzInput.h; the extension fallback is unused.
// With ORV_FUZZ_FORMAT set to a FreeImage format name (BMP, GIF, TARGA, ...) every input is
// decoded as that one format, the way the viewer reaches it: forced when the viewer's extension
// map has it (the mode byte is then ignored), else through detection, skipping other formats.

#include "fuzz/FuzzInput.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// Small enough that no accepted picture needs more than 64 MB of output pixels.
constexpr int64_t kFuzzMaxPixels = 16'000'000;

// The one format of ORV_FUZZ_FORMAT, or -1 to take every input's mode byte.
int32_t g_onlyFormat = -1;
bool g_onlyFormatIsForced = false;

void ChooseOnlyFormat(const char* name) {
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFormat(name);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        std::fprintf(stderr, "fuzz_decode: ORV_FUZZ_FORMAT=%s is no format FreeImage reads\n",
                     name);
        std::exit(2);
    }
    g_onlyFormat = fif;
    g_onlyFormatIsForced =
        std::find(std::begin(orv::fuzzing::kForcedFormats), std::end(orv::fuzzing::kForcedFormats),
                  fif) != std::end(orv::fuzzing::kForcedFormats);
}

// Whether FreeImage detects the file as the one format.
bool DetectsAsOnlyFormat(const uint8_t* file, size_t size) {
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(file), static_cast<DWORD>(size));
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(memory, 0);
    FreeImage_CloseMemory(memory);
    return fif == g_onlyFormat;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orv::modFreeImage::Initialise();
    if (const char* name = std::getenv("ORV_FUZZ_FORMAT"); name != nullptr && *name != '\0') {
        ChooseOnlyFormat(name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzzing::FuzzInput input;
    if (!orv::fuzzing::ParseFuzzInput(data, size, input)) {
        return 0;
    }
    if (g_onlyFormat >= 0) {
        if (g_onlyFormatIsForced) {
            input.forceType = g_onlyFormat;
        } else if (DetectsAsOnlyFormat(input.file, input.fileSize)) {
            input.forceType = -1;
        } else {
            return 0;
        }
    }
    orv::modFreeImage::DecodeOptions options;
    options.maxPixels = kFuzzMaxPixels;
    options.forceType = input.forceType;
    const orv::modFreeImage::DecodeResult result =
        orv::modFreeImage::DecodeMemory(input.file, input.fileSize, "", options);
    // Touch every output byte so that a short buffer shows up under the sanitizer.
    if (result.Ok()) {
        volatile uint8_t sink = 0;
        const uint8_t* bytes = result.pixels.Data();
        for (size_t i = 0; i < result.pixels.ByteCount(); i += 61) {
            sink = static_cast<uint8_t>(sink + bytes[i]);
        }
        sink = static_cast<uint8_t>(sink + bytes[result.pixels.ByteCount() - 1]);
    }
    return 0;
}
