#include "picturebox/format/PictureDecoder.h"

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/ColourProfile.h"
#include "picturebox/format/ContentSniffer.h"
#include "picturebox/format/DibPtr.h"
#include "picturebox/format/FrameCount.h"
#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/FreeImageStream.h"
#include "picturebox/format/InputGuards.h"
#include "picturebox/format/Orientation.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/TiffFloat.h"
#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv::modFreeImage {
namespace {

// Where the picture's bytes come from: a file or a memory block, read through one stream, or
// as one block for the codec libraries (a file is read into memory on first use).
class Source {
public:
    Source(const format::ByteSource& bytes, const uint8_t* data)
        : m_bytes(bytes), m_stream(bytes), m_data(data) {}

    // False for an empty file and for one that cannot be read (a folder, a closed pipe).
    bool Readable() const {
        uint8_t first = 0;
        return m_bytes.Read(0, &first, 1) == 1;
    }

    // The codec libraries' formats by their signatures first, then FreeImage's detection.
    int32_t DetectFormat() {
        uint8_t head[64] = {};
        const size_t got = m_bytes.Read(0, head, sizeof head);
        const int32_t codec = format::SniffCodecFormat(head, got);
        if (codec != format::kFifUnknown) {
            return codec;
        }
        m_stream.Rewind();
        return FreeImage_GetFileTypeFromHandle(m_stream.Io(), m_stream.Handle(), 16);
    }

    bool PassesInputGuards(int32_t fif) const { return format::PassesInputGuards(fif, m_bytes); }

    format::SizeRead ReadSize(int32_t fif, uint64_t& width, uint64_t& height) const {
        return format::ReadPictureSize(fif, m_bytes, width, height);
    }

    DibPtr Load(int32_t fif, int flags) {
        m_stream.Rewind();
        return DibPtr(FreeImage_LoadFromHandle(static_cast<FREE_IMAGE_FORMAT>(fif), m_stream.Io(),
                                               m_stream.Handle(), flags));
    }

    std::span<const uint8_t> Bytes() {
        if (m_data != nullptr) {
            return {m_data, static_cast<size_t>(m_bytes.Size())};
        }
        // Read until the source ends rather than trusting its size, which a file that is no
        // regular file may state at any value.
        if (m_copy.empty()) {
            constexpr size_t kChunk = size_t{1} << 20;
            for (size_t got = kChunk; got == kChunk;) {
                const size_t offset = m_copy.size();
                m_copy.resize(offset + kChunk);
                got = m_bytes.Read(offset, m_copy.data() + offset, kChunk);
                m_copy.resize(offset + got);
            }
        }
        return {m_copy.data(), m_copy.size()};
    }

private:
    const format::ByteSource& m_bytes;
    format::FreeImageStream m_stream;
    const uint8_t* m_data;
    std::vector<uint8_t> m_copy;
};

DecodeResult Failure(int32_t code, std::string description, int32_t flag) {
    SetLastMessage(description);
    DecodeResult result;
    result.error.code = code;
    result.error.description = std::move(description);
    result.errorFlag = flag;
    return result;
}

DecodeResult ConvertFailure() {
    return Failure(kErrConvertBitmap, DecodeErrorText(kErrConvertBitmap), kFlagWarning);
}

DecodeResult TooLargeFailure(uint64_t width, uint64_t height, int64_t maxPixels) {
    return Failure(kErrConvertBitmap,
                   "Picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels; the limit is " + std::to_string(maxPixels) + " pixels)",
                   kFlagWarning);
}

// Code 170 with a text that names the size, when the picture has more pixels than allowed.
bool IsTooLarge(uint64_t width, uint64_t height, int64_t maxPixels, DecodeResult& failure) {
    // Sizes read from headers reach 2^32 a side, whose product would wrap.
    const bool fits = width == 0 || height <= UINT64_MAX / width;
    if (maxPixels <= 0 || (fits && width * height <= static_cast<uint64_t>(maxPixels))) {
        return false;
    }
    failure = TooLargeFailure(width, height, maxPixels);
    return true;
}

std::string FormatName(int32_t fif) {
    switch (fif) {
    case format::kFifWebp:
        return "WebP";
    case format::kFifHeif:
        return "HEIF";
    case format::kFifAvif:
        return "AVIF";
    case format::kFifJxl:
        return "JPEG XL";
    case format::kFifPam:
        return "PAM";
    case format::kFifQoi:
        return "QOI";
    default:
        break;
    }
    const char* name = fif >= 0 && fif < FreeImage_GetFIFCount()
                           ? FreeImage_GetFormatFromFIF(static_cast<FREE_IMAGE_FORMAT>(fif))
                           : nullptr;
    return name != nullptr ? name : "format " + std::to_string(fif);
}

using CodecDecoder = bool (*)(const format::CodecInput&, format::CodecOutput&);

// The codec library that decodes a format before FreeImage tries; nullptr for FreeImage alone.
CodecDecoder CodecOf(int32_t fif, const DecodeOptions& options) {
    switch (fif) {
    case format::kFifJpeg:
        return format::JpegTakesFlags(options.jpegFlags) ? format::DecodeJpeg : nullptr;
    case format::kFifPng:
        return format::DecodePng;
    case format::kFifTiff:
        return format::DecodeTiff;
    case format::kFifWebp:
        return format::DecodeWebp;
    case format::kFifHeif:
    case format::kFifAvif:
        return format::DecodeHeif;
    case format::kFifJxl:
        return format::DecodeJxl;
    case format::kFifPbm:
        return format::DecodePlainPbm;
    case format::kFifPam:
        return format::DecodePam;
    case format::kFifQoi:
        return format::DecodeQoi;
    case FIF_DDS:
        return format::DecodeDds;
    case FIF_SGI:
        return format::DecodeSgi;
    case FIF_GIF:
        // Qt's reader composes the first frame on the logical screen, as GIF viewers show it;
        // FreeImage gives the first image alone at its own size.
        return format::DecodeWithQt;
    default:
        return nullptr;
    }
}

// One decoding attempt's outcome: a result (a picture, or a failure that ends the chain such as
// the pixel limit), or the reason the decoder gave for refusing the file.
struct Attempt {
    std::optional<DecodeResult> result;
    std::string reason;
    // The ICC profile the file embeds, for a result's conversion to sRGB.
    std::vector<uint8_t> iccProfile;
};

Attempt FromCodec(format::CodecOutput& output, bool decoded, int32_t fif,
                  const DecodeOptions& options) {
    Attempt attempt;
    if (output.tooLarge) {
        attempt.result = TooLargeFailure(output.width, output.height, options.maxPixels);
    } else if (decoded && !output.pixels.Empty()) {
        DecodeResult result;
        result.pixels = std::move(output.pixels);
        result.format = fif;
        result.sourceBitsPerPixel = output.sourceBitsPerPixel;
        result.sourceImageType = output.sourceImageType;
        result.hasTransparency = output.transparent;
        result.exif = std::move(output.metadata.exif);
        result.icc = std::move(output.metadata.icc);
        result.xmp = std::move(output.metadata.xmp);
        result.comment = std::move(output.metadata.comment);
        result.scaleDenominator = output.scaleDenominator;
        if (output.scaleDenominator > 1) {
            result.fullWidth = static_cast<int32_t>(output.width);
            result.fullHeight = static_cast<int32_t>(output.height);
        }
        attempt.result = std::move(result);
        attempt.iccProfile = std::move(output.iccProfile);
    } else {
        attempt.reason = output.reason.empty() ? "decoding failed" : output.reason;
    }
    return attempt;
}

// FreeImage's JPEG flag that turns the picture by its EXIF orientation.
constexpr int32_t kJpegExifRotate = JPEG_EXIFROTATE;

// Whether a picture of the format is turned upright by the orientation its file records: on
// request, and for JPEG also by the load flag that asks FreeImage's loader for it.
bool TurnsUpright(int32_t fif, const DecodeOptions& options) {
    return options.applyOrientation ||
           (fif == format::kFifJpeg && (options.jpegFlags & kJpegExifRotate) != 0);
}

Attempt TryCodec(CodecDecoder decode, Source& source, int32_t fif, const DecodeOptions& options) {
    const std::span<const uint8_t> bytes = source.Bytes();
    format::CodecInput input;
    input.data = bytes.data();
    input.size = bytes.size();
    input.maxPixels = options.maxPixels;
    input.backColor = options.backColor;
    input.applyOrientation = TurnsUpright(fif, options);
    input.jpegFlags = options.jpegFlags;
    input.reducedOnly = options.reducedOnly;
    input.neededWidth = options.neededWidth;
    input.neededHeight = options.neededHeight;
    input.onSize = options.onSize;
    format::CodecOutput output;
    const bool decoded = decode(input, output);
    return FromCodec(output, decoded, fif, options);
}

// TIFF's ExtraSamples value for an alpha channel whose colours are premultiplied by it.
constexpr uint16_t kTiffExtraSamples = 338;
constexpr uint32_t kAssociatedAlpha = 1;
// Its BitsPerSample and SampleFormat, which tell 16-bit half floats from integers.
constexpr uint16_t kTiffBitsPerSample = 258;
constexpr uint16_t kTiffSampleFormat = 339;
constexpr uint32_t kSampleFloat = 3;

Attempt TryFreeImage(Source& source, int32_t fif, const DecodeOptions& options) {
    Attempt attempt;
    if (fif < 0 || fif >= FreeImage_GetFIFCount()) {
        attempt.reason = "no decoder for this format";
        return attempt;
    }
    if (!source.PassesInputGuards(fif)) {
        attempt.reason = "the file's structure is damaged";
        return attempt;
    }
    TakeLatestMessage();
    const auto refused = [] {
        Attempt refusal;
        refusal.reason = TakeLatestMessage();
        if (refusal.reason.empty()) {
            refusal.reason = "the file cannot be read as this format";
        }
        return refusal;
    };
    // The picture is turned upright after decoding (Orient), for every decoder alike.
    const int flags = fif == format::kFifJpeg ? options.jpegFlags & ~kJpegExifRotate : 0;
    DecodeResult failure;
    // The size is read from the header first (by FreeImage where its loader can, by the input
    // guards otherwise), so that a picture above the limit is refused before its pixels are
    // allocated.
    uint64_t width = 0;
    uint64_t height = 0;
    const format::SizeRead sizeRead = source.ReadSize(fif, width, height);
    if (sizeRead == format::SizeRead::Malformed) {
        attempt.reason = "the file's structure is damaged";
        return attempt;
    }
    bool sized = sizeRead == format::SizeRead::Read;
    if (!sized && FreeImage_FIFSupportsNoPixels(static_cast<FREE_IMAGE_FORMAT>(fif))) {
        const DibPtr header = source.Load(fif, flags | FIF_LOAD_NOPIXELS);
        if (header == nullptr) {
            return refused();
        }
        width = FreeImage_GetWidth(header.get());
        height = FreeImage_GetHeight(header.get());
        sized = true;
    }
    if (sized) {
        if (IsTooLarge(width, height, options.maxPixels, failure)) {
            attempt.result = std::move(failure);
            return attempt;
        }
        if (options.onSize) {
            options.onSize(width, height);
        }
    }
    DibPtr dib = source.Load(fif, flags);
    if (dib == nullptr) {
        return refused();
    }
    // PFM stores its rows bottom to top; FreeImage reads them as if they ran top down.
    if (fif == FIF_PFM) {
        FreeImage_FlipVertical(dib.get());
    }
    if (fif == format::kFifTiff) {
        const std::span<const uint8_t> bytes = source.Bytes();
        if (format::FirstDirectoryTag(bytes.data(), bytes.size(), kTiffExtraSamples, 0) ==
            kAssociatedAlpha) {
            format::Unpremultiply(dib.get());
        }
        const bool halfFloats =
            format::FirstDirectoryTag(bytes.data(), bytes.size(), kTiffSampleFormat, 1) ==
                kSampleFloat &&
            format::FirstDirectoryTag(bytes.data(), bytes.size(), kTiffBitsPerSample, 1) == 16;
        if (DibPtr display{format::DisplayFloatPicture(dib.get(), halfFloats)}) {
            dib = std::move(display);
        }
    }
    if (IsTooLarge(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()), options.maxPixels,
                   failure)) {
        attempt.result = std::move(failure);
        return attempt;
    }
    DecodeResult result;
    result.pixels = format::ConvertToBgrx32(dib.get(), options.backColor);
    if (result.pixels.Empty()) {
        attempt.reason = "its pixel type cannot be shown";
        return attempt;
    }
    result.format = fif;
    result.sourceBitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib.get()));
    result.sourceImageType = static_cast<int32_t>(FreeImage_GetImageType(dib.get()));
    // What a save of the edited picture keeps from the file.
    format::MetadataBlocks metadata = format::ReadMetadata(dib.get());
    result.hasTransparency = metadata.transparent;
    result.exif = std::move(metadata.exif);
    result.icc = std::move(metadata.icc);
    result.xmp = std::move(metadata.xmp);
    result.comment = std::move(metadata.comment);
    attempt.result = std::move(result);
    // A CMYK picture's profile describes the colours before FreeImage made them RGB.
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(dib.get());
    if (profile != nullptr && profile->data != nullptr && profile->size > 0 &&
        (profile->flags & FIICC_COLOR_IS_CMYK) == 0) {
        const auto* bytes = static_cast<const uint8_t*>(profile->data);
        attempt.iccProfile.assign(bytes, bytes + profile->size);
    } else if (fif == format::kFifPng) {
        const std::span<const uint8_t> bytes = source.Bytes();
        attempt.iccProfile = format::PngIccProfile(bytes.data(), bytes.size());
    }
    return attempt;
}

// The format's own codec library, then FreeImage.
Attempt TryFormat(Source& source, int32_t fif, const DecodeOptions& options) {
    std::string reason;
    if (const CodecDecoder decode = CodecOf(fif, options)) {
        Attempt codec = TryCodec(decode, source, fif, options);
        if (codec.result) {
            return codec;
        }
        reason = std::move(codec.reason);
    }
    Attempt freeImage = TryFreeImage(source, fif, options);
    // The codec library's reason is the one that tells about the file. JPEG and PNG keep the
    // reason FreeImage's loader gives, as before their decoders came: both run the same library,
    // but FreeImage reads on past a JPEG marker libjpeg calls unknown and names the fault it
    // meets after it.
    if (!freeImage.result && !reason.empty() && fif != format::kFifJpeg && fif != format::kFifPng) {
        freeImage.reason = std::move(reason);
    }
    return freeImage;
}

// Turns a decoded picture upright by the EXIF orientation of its file, for the formats that
// keep it there and whose decoders leave it to the caller; returns the orientation applied.
int32_t Orient(DecodeResult& result, Source& source, const DecodeOptions& options);

// What every decoder's picture goes through: colours to sRGB, then upright.
DecodeResult Finish(Attempt& attempt, Source& source, const DecodeOptions& options) {
    DecodeResult& result = *attempt.result;
    if (result.Ok()) {
        // Pixels converted to sRGB no longer match the file's profile, so a save of the edited
        // picture must not label them with it.
        if (format::ConvertToSrgb(result.pixels, attempt.iccProfile.data(),
                                  attempt.iccProfile.size())) {
            result.icc.clear();
        }
        const bool turned = Orient(result, source, options) >= 5;
        if (result.fullWidth == 0) {
            result.fullWidth = result.pixels.Width();
            result.fullHeight = result.pixels.Height();
        } else if (turned) {
            std::swap(result.fullWidth, result.fullHeight);
        }
        const std::span<const uint8_t> bytes = source.Bytes();
        result.frameCount = result.format == format::kFifTiff
                                ? format::TiffPageCount(bytes.data(), bytes.size())
                                : format::FrameCount(bytes.data(), bytes.size());
    }
    return std::move(result);
}

int32_t Orient(DecodeResult& result, Source& source, const DecodeOptions& options) {
    const int32_t fif = result.format;
    const bool exifFormat = fif == format::kFifJpeg || fif == format::kFifPng ||
                            fif == format::kFifTiff || fif == format::kFifWebp;
    if (!exifFormat || !TurnsUpright(fif, options)) {
        return 1;
    }
    const std::span<const uint8_t> bytes = source.Bytes();
    const int32_t orientation = format::ExifOrientation(bytes.data(), bytes.size());
    result.pixels = format::ApplyOrientation(std::move(result.pixels), orientation);
    return orientation;
}

DecodeResult Decode(Source& source, const std::string& name, const DecodeOptions& requested) {
    const Session session;
    // The size notice goes out once, even when one decoder reads the size and refuses the file
    // and the next reads it again.
    DecodeOptions options = requested;
    bool sizeSent = false;
    if (requested.onSize) {
        options.onSize = [&sizeSent, &requested](uint64_t width, uint64_t height) {
            if (!sizeSent) {
                sizeSent = true;
                requested.onSize(width, height);
            }
        };
    }
    ClearLastMessage();
    try {
        // The forced format (the viewer's choice by extension) first; when it refuses the
        // file, the format its content shows; the extension only when nothing else names one.
        std::vector<int32_t> formats;
        if (options.forceType != format::kFifUnknown) {
            formats.push_back(options.forceType);
        }
        const int32_t detected = source.DetectFormat();
        if (detected != format::kFifUnknown && detected != options.forceType) {
            formats.push_back(detected);
        }
        if (formats.empty()) {
            const int32_t byExtension = format::FifFromExtension(name);
            if (byExtension != format::kFifUnknown) {
                formats.push_back(byExtension);
            }
        }
        if (formats.empty()) {
            return Failure(kErrFormatNotSupported,
                           std::string(DecodeErrorText(kErrFormatNotSupported)) + " (" +
                               format::ExtensionForMessage(name) + ")",
                           kFlagWarning);
        }
        if (!source.Readable()) {
            return Failure(kErrConvertBitmap,
                           std::string(DecodeErrorText(kErrConvertBitmap)) + " (" +
                               FormatName(formats.back()) +
                               ": the file is empty or cannot be read)",
                           kFlagWarning);
        }
        if (options.reducedOnly) {
            // Only libjpeg-turbo decodes reduced; every other file is left to the full decode.
            Attempt reduced;
            if (formats.front() == format::kFifJpeg && format::JpegTakesFlags(options.jpegFlags)) {
                reduced = TryCodec(format::DecodeJpeg, source, format::kFifJpeg, options);
            }
            return reduced.result ? Finish(reduced, source, options)
                                  : Failure(kErrConvertBitmap,
                                            std::string(DecodeErrorText(kErrConvertBitmap)) +
                                                " (no reduced decode: " + reduced.reason + ")",
                                            kFlagWarning);
        }
        std::string reason;
        for (const int32_t fif : formats) {
            Attempt attempt = TryFormat(source, fif, options);
            if (attempt.result) {
                return Finish(attempt, source, options);
            }
            reason = std::move(attempt.reason);
        }
        // Qt's readers read some variants that every decoder above refuses.
        Attempt qt = TryCodec(format::DecodeWithQt, source, formats.back(), options);
        if (qt.result) {
            return Finish(qt, source, options);
        }
        // A cut-off PNG still shows the rows before the cut.
        if (std::find(formats.begin(), formats.end(), format::kFifPng) != formats.end()) {
            Attempt part = TryCodec(format::DecodePngPart, source, format::kFifPng, options);
            if (part.result) {
                return Finish(part, source, options);
            }
        }
        return Failure(kErrConvertBitmap,
                       std::string(DecodeErrorText(kErrConvertBitmap)) + " (" +
                           FormatName(formats.back()) + ": " + reason + ")",
                       kFlagWarning);
    } catch (const std::bad_alloc&) {
        return ConvertFailure();
    } catch (...) {
        return Failure(kErrUnknown, DecodeErrorText(kErrUnknown), kFlagCritical);
    }
}

} // namespace

DecodeResult DecodeFile(const std::string& path, const DecodeOptions& options) {
    FileProblem problem = FileProblem::None;
    const int fd = OpenPictureFile(path, problem);
    if (fd < 0) {
        ClearLastMessage();
        return Failure(kErrConvertBitmap, FileProblemText(problem), kFlagWarning);
    }
    const format::FileByteSource file(fd);
    Source source(file, nullptr);
    return Decode(source, path, options);
}

int OpenPictureFile(const std::string& path, FileProblem& problem) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path.c_str(), problem, &size);
    if (fd >= 0 && size == 0) {
        close(fd);
        problem = FileProblem::Empty;
        return -1;
    }
    return fd;
}

DecodeResult DecodeMemory(const uint8_t* data, size_t size, const std::string& nameHint,
                          const DecodeOptions& options) {
    const format::MemoryByteSource memory(data, size);
    Source source(memory, data);
    return Decode(source, nameHint, options);
}

} // namespace orv::modFreeImage
