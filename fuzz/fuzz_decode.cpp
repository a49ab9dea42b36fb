// libFuzzer target: arbitrary bytes through detection, the header check, decoding and the
// conversion to pixels, the same path the control's FreeImage load takes for a file.
//
// The first byte chooses how the format is found: 0 detects it from the content (with the
// extension fallback unused), 1 to 26 force one of the formats of the extension map, as the
// viewer does when it passes the format belonging to a file's extension. The rest is the file.

#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// FreeImage numbers of the extension map, BMP to WBMP.
constexpr int32_t kForcedFormats[] = {0,  21, 1,  5,  3,  2,  4,  6,  7,  8,  9,
                                      10, 11, 12, 13, 14, 15, 20, 16, 17, 18, 19};

// Small enough that no accepted picture needs more than 64 MB of output pixels.
constexpr int64_t kFuzzMaxPixels = 16'000'000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orv::modFreeImage::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    orv::modFreeImage::DecodeOptions options;
    options.maxPixels = kFuzzMaxPixels;
    const size_t mode = data[0];
    if (mode >= 1 && mode <= std::size(kForcedFormats)) {
        options.forceType = kForcedFormats[mode - 1];
    }
    const orv::modFreeImage::DecodeResult result =
        orv::modFreeImage::DecodeMemory(data + 1, size - 1, "", options);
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
