#pragma once
// Runs the independent tools that make the codec tests' fixtures (ImageMagick's convert, cwebp,
// heif-enc, cjxl, exiftool, all installed by scripts/setup), without a shell, and compares
// decoded pictures.

#include "picturebox/format/PixelBuffer.h"

#include <string>
#include <vector>

namespace orv::fixtures {

// Runs the program (found on PATH) with the arguments, its output discarded; true when it
// ended with status 0.
bool RunTool(const std::vector<std::string>& arguments);

// Peak signal-to-noise ratio of the colour bytes of two pictures of the same size in dB;
// 1000 for identical pictures, 0 when the sizes differ.
double Psnr(const format::PixelBuffer& a, const format::PixelBuffer& b);

// True when both pictures have the same size and the same bytes.
bool SamePixels(const format::PixelBuffer& a, const format::PixelBuffer& b);

} // namespace orv::fixtures
