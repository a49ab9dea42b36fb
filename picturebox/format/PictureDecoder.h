#pragma once
// The one entry point from a picture file to pixels: detection, the header check, decoding
// and conversion, with no control state inside, so that it can also run in a separate process.
// Results and error codes are those of the control's FreeImage load.
//
// Decoders form a chain: a format's codec library where one is used (JPEG, WebP, HEIF and
// AVIF, JPEG XL), then FreeImage, then Qt's image readers; the first that reads the file gives the
// picture. A file that none reads fails with code 170 and a text naming the format and the
// reason its decoder gave.

#include "common/core/ErrorValue.h"
#include "common/core/RegularFile.h"
#include "picturebox/format/DecodeErrors.h"
#include "picturebox/format/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orv::modFreeImage {

// The default pixel limit: 500 megapixels (2 GB of 32-bit pixels).
inline constexpr int64_t kDefaultMaxPixels = 500'000'000;

struct DecodeOptions {
    // Format number to decode with first (a FreeImage number or one of the codec formats of
    // FreeImageExtensionMap.h); when it refuses the file, the format its content shows. -1
    // detects it from the content and, when that fails, from the file's extension.
    int32_t forceType = -1;
    // Load flags used when the format is JPEG (the control's JPEG_LOAD_QUALITY, default
    // ACCURATE = 2); every other format loads with 0.
    int32_t jpegFlags = 2;
    // Pictures of more pixels (width x height) are refused with code 170; 0 or less: no limit.
    int64_t maxPixels = kDefaultMaxPixels;
    // RGB value 0x00BBGGRR that transparent pixels are composited over.
    uint32_t backColor = 0x00FFFFFF;
    // Called with the picture's width and height once they are read from its header and found
    // within the pixel limit, before its pixels are decoded; may be empty.
    std::function<void(uint64_t width, uint64_t height)> onSize;
    // Turns the picture upright by the orientation its file records: EXIF (JPEG, TIFF, PNG,
    // WebP), the container's transforms (HEIF, AVIF) or the codestream's (JPEG XL).
    bool applyOrientation = true;
    // The most the view needs: the picture will be shown fitted into neededWidth x
    // neededHeight pixels (upright). A JPEG may then be decoded at 1/2, 1/4 or 1/8 of its size,
    // the smallest of them that still fills the box in width or in height, so that fitting it
    // does not enlarge it; other formats decode at full size. 0 (either of them): full size.
    // Anything that reads the pixels themselves (editing, saving, copying, 100 % zoom) needs a
    // full decode.
    int32_t neededWidth = 0;
    int32_t neededHeight = 0;
    // Asks for a reduced decode or none: a file that cannot be decoded at 1/2 or less under
    // neededWidth x neededHeight (any format but JPEG, or a JPEG the box needs whole) is refused
    // as soon as that is known, for a first frame whose full decode runs beside it.
    bool reducedOnly = false;
    // Decodes as the control's system picture loader does (format/SystemReader.h) instead of
    // through the chain; maxPixels then only sizes the decoder process's memory.
    bool systemReader = false;
};

struct DecodeResult {
    ErrorValue error; // code 0 when the picture was decoded
    int32_t errorFlag = 0;

    // On success: the picture as top-down BGRX pixels, the FreeImage format it was decoded
    // with, and what FreeImage decoded before conversion (bits a pixel, FREE_IMAGE_TYPE).
    format::PixelBuffer pixels;
    int32_t format = -1;
    int32_t sourceBitsPerPixel = 0;
    int32_t sourceImageType = 0;
    // Whether the file had transparent pixels, and its metadata blocks as they are written
    // back on a save (the EXIF block's orientation already set to 1, since the pixels are kept
    // as stored); empty when the file had none.
    bool hasTransparency = false;
    std::string exif;
    std::string icc;
    std::string xmp;
    std::string comment;
    // The size of the full picture (upright, as a full decode gives it), and the fraction of it
    // that the pixels hold: 1 for full size, or 2, 4 or 8 for a JPEG decoded at 1/2, 1/4 or 1/8
    // under DecodeOptions::neededWidth and neededHeight. The pixels are then
    // ceil(fullWidth / scaleDenominator) x ceil(fullHeight / scaleDenominator).
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    int32_t scaleDenominator = 1;
    // Frames of an animation (format/FrameCount.h); 1 for a still picture.
    int32_t frameCount = 1;

    bool Ok() const { return error.Ok(); }
};

// Decodes the file at path (8-bit bytes as the file system takes them). When the content is
// unknown the extension of path picks the format; the 101 message names that extension. A path
// that is no readable, non-empty regular file fails with code 170 and the problem's text
// (FileProblemText: "File does not exist", "Not a regular file", "The file is empty", ...).
DecodeResult DecodeFile(const std::string& path, const DecodeOptions& options);

// Opens a picture file for decoding: a non-empty regular file, opened without waiting on a
// pipe or device. -1 with problem set otherwise.
int OpenPictureFile(const std::string& path, FileProblem& problem);

// Decodes a picture held in memory the same way; nameHint stands in for the path (extension
// fallback and message) and may be empty.
DecodeResult DecodeMemory(const uint8_t* data, size_t size, const std::string& nameHint,
                          const DecodeOptions& options);

} // namespace orv::modFreeImage
