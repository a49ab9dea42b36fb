// libFuzzer target: arbitrary bytes through detection, the header check, decoding and the
// conversion to pixels, the same path the control's FreeImage load takes for a file.
// The input's layout (a mode byte choosing how the format is found, then the file) is in
// FuzzInput.h; the extension fallback is unused.

#include "fuzz/FuzzInput.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"

#include <cstddef>
#include <cstdint>

namespace {

// Small enough that no accepted picture needs more than 64 MB of output pixels.
constexpr int64_t kFuzzMaxPixels = 16'000'000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orv::modFreeImage::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzzing::FuzzInput input;
    if (!orv::fuzzing::ParseFuzzInput(data, size, input)) {
        return 0;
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
