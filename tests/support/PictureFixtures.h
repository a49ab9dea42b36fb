#pragma once
// Test pictures with known pixels, written through FreeImage in every format it can write.
// Plain C++ and FreeImage, so that the decoder tests, the control's tests and the fuzzer's
// seed corpus share them.

#include "picturebox/format/DibPtr.h"

#include <FreeImage.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::fixtures {

// The pixel layouts a fixture picture is built in. Every kind has a pattern of known colours
// (PatternColour) in top-down picture coordinates.
enum class Kind {
    Bilevel,           // 1 bit a pixel, palette black and white
    BilevelMinIsWhite, // 1 bit a pixel, palette white and black (how PBM stores its bits)
    Palette4,          // 4 bits a pixel, 16-colour palette
    Palette8,          // 8 bits a pixel, 16-colour palette
    Grey8,             // 8 bits a pixel, greyscale palette
    Rgb555,            // 16 bits a pixel, 5-5-5
    Rgb565,            // 16 bits a pixel, 5-6-5
    Rgb24,
    Rgba32, // alpha 0 or 255 (see PatternAlpha)
    Grey16, // FIT_UINT16
    Rgb16,  // FIT_RGB16
    Rgba16, // FIT_RGBA16, alpha 0 or 65535
    Float,  // FIT_FLOAT, values 0, 0.25 ... 1
    RgbF,   // FIT_RGBF, brightness rising to the right
    RgbaF,  // FIT_RGBAF, as RgbF with opaque alpha
};

struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// The colour the pattern gives pixel (x, y) (row 0 at the top), as an 8-bit opaque colour.
// Undefined for RgbF and RgbaF, whose tone-mapped result has no exact value.
Bgr PatternColour(Kind kind, int x, int y);
// Whether the pattern makes pixel (x, y) transparent (alpha kinds only).
bool PatternTransparent(Kind kind, int x, int y);

// A width x height picture of the kind, filled with its pattern.
DibPtr MakeBitmap(Kind kind, int width, int height);

// One format FreeImage writes here, with the kind written and how exactly it comes back.
struct WritableFormat {
    const char* name;
    FREE_IMAGE_FORMAT fif;      // format written with
    FREE_IMAGE_FORMAT detected; // format the content is detected as
    const char* extension;
    Kind kind;
    int saveFlags;
    int tolerance; // largest difference a channel may show after loading; -1: no exact pixels
    // Odd sizes by default; some writers need square icon sizes or a minimum size.
    int width = 9;
    int height = 6;
};

// Every format FreeImage can write here, most with several kinds. Left out because FreeImage
// 3.18 cannot read back what it writes: RLE-compressed 8-bit BMP, 1- and 8-bit PSD; and JPEG-XR,
// whose writer fails in this build.
const std::vector<WritableFormat>& WritableFormats();

// Writes the format's fixture into folder (which must exist) as "<name>.<extension>"; returns
// the path, or "" when FreeImage failed to write it.
std::string WriteFixture(const WritableFormat& format, const std::string& folder);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace orv::fixtures
