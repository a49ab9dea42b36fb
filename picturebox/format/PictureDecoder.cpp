#include "picturebox/format/PictureDecoder.h"

#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/FreeImageStream.h"
#include "picturebox/format/InputGuards.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <unistd.h>

namespace orv::modFreeImage {
namespace {

struct DibDeleter {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using DibPtr = std::unique_ptr<FIBITMAP, DibDeleter>;

// Where the picture's bytes come from: a file or a memory block, read through one stream.
class Source {
public:
    explicit Source(const format::ByteSource& bytes) : m_bytes(bytes), m_stream(bytes) {}

    int32_t DetectFormat() {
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

private:
    const format::ByteSource& m_bytes;
    format::FreeImageStream m_stream;
};

DecodeResult Failure(int32_t code, std::string description, int32_t flag) {
    SetLastMessage(description);
    DecodeResult result;
    result.errorCode = code;
    result.errorDescription = std::move(description);
    result.errorFlag = flag;
    return result;
}

DecodeResult ConvertFailure() {
    return Failure(kErrConvertBitmap, kTextConvertBitmap, kFlagWarning);
}

// Code 170 with a text that names the size, when the picture has more pixels than allowed.
bool IsTooLarge(uint64_t width, uint64_t height, int64_t maxPixels, DecodeResult& failure) {
    // Sizes read from headers reach 2^32 a side, whose product would wrap.
    const bool fits = width == 0 || height <= UINT64_MAX / width;
    if (maxPixels <= 0 || (fits && width * height <= static_cast<uint64_t>(maxPixels))) {
        return false;
    }
    failure =
        Failure(kErrConvertBitmap,
                "Picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; the limit is " + std::to_string(maxPixels) + " pixels)",
                kFlagWarning);
    return true;
}

DecodeResult Decode(Source& source, const std::string& name, const DecodeOptions& options) {
    const Session session;
    ClearLastMessage();
    try {
        int32_t fif = options.forceType;
        if (fif == format::kFifUnknown) {
            fif = source.DetectFormat();
            if (fif == format::kFifUnknown) {
                fif = format::FifFromExtension(name);
            }
        }
        if (fif == format::kFifUnknown) {
            return Failure(kErrFormatNotSupported,
                           "File format not supported (" + format::ExtensionForMessage(name) + ")",
                           kFlagWarning);
        }
        if (!source.PassesInputGuards(fif)) {
            return ConvertFailure();
        }
        const int flags = fif == format::kFifJpeg ? options.jpegFlags : 0;
        DecodeResult failure;
        // The size is read from the header first (by FreeImage where its loader can, by the
        // input guards otherwise), so that a picture above the limit is refused before its
        // pixels are allocated.
        uint64_t width = 0;
        uint64_t height = 0;
        const format::SizeRead sizeRead = source.ReadSize(fif, width, height);
        if (sizeRead == format::SizeRead::Malformed) {
            return ConvertFailure();
        }
        bool sized = sizeRead == format::SizeRead::Read;
        if (!sized && FreeImage_FIFSupportsNoPixels(static_cast<FREE_IMAGE_FORMAT>(fif))) {
            const DibPtr header = source.Load(fif, flags | FIF_LOAD_NOPIXELS);
            if (header == nullptr) {
                return ConvertFailure();
            }
            width = FreeImage_GetWidth(header.get());
            height = FreeImage_GetHeight(header.get());
            sized = true;
        }
        if (sized) {
            if (IsTooLarge(width, height, options.maxPixels, failure)) {
                return failure;
            }
            if (options.onSize) {
                options.onSize(width, height);
            }
        }
        const DibPtr dib = source.Load(fif, flags);
        if (dib == nullptr) {
            return ConvertFailure();
        }
        if (IsTooLarge(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()),
                       options.maxPixels, failure)) {
            return failure;
        }
        DecodeResult result;
        result.pixels = format::ConvertToBgrx32(dib.get(), options.backColor);
        if (result.pixels.Empty()) {
            return ConvertFailure();
        }
        result.format = fif;
        result.sourceBitsPerPixel = static_cast<int32_t>(FreeImage_GetBPP(dib.get()));
        result.sourceImageType = static_cast<int32_t>(FreeImage_GetImageType(dib.get()));
        format::MetadataBlocks metadata = format::ReadMetadata(dib.get());
        result.hasTransparency = metadata.transparent;
        result.exif = std::move(metadata.exif);
        result.icc = std::move(metadata.icc);
        result.xmp = std::move(metadata.xmp);
        result.comment = std::move(metadata.comment);
        return result;
    } catch (const std::bad_alloc&) {
        return ConvertFailure();
    } catch (...) {
        return Failure(kErrUnknown, kTextUnknown, kFlagCritical);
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
    Source source(file);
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
    Source source(memory);
    return Decode(source, nameHint, options);
}

} // namespace orv::modFreeImage
