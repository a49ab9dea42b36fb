#include "picturebox/format/PictureDecoder.h"

#include "picturebox/format/FreeImageConvert.h"
#include "picturebox/format/FreeImageExtensionMap.h"
#include "picturebox/format/InputGuards.h"
#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

namespace orv::modFreeImage {
namespace {

struct DibDeleter {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using DibPtr = std::unique_ptr<FIBITMAP, DibDeleter>;

struct MemoryDeleter {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// Where the picture's bytes come from: a file by path or a memory stream.
class Source {
public:
    explicit Source(const std::string& path) : m_path(&path) {}
    explicit Source(FIMEMORY* memory) : m_memory(memory) {}

    int32_t DetectFormat() const {
        if (m_memory != nullptr) {
            FreeImage_SeekMemory(m_memory, 0, SEEK_SET);
            return FreeImage_GetFileTypeFromMemory(m_memory, 16);
        }
        return GetFileType(*m_path);
    }

    bool PassesInputGuards(int32_t fif) const {
        if (!format::HasInputGuards(fif)) {
            return true;
        }
        if (m_memory != nullptr) {
            BYTE* data = nullptr;
            DWORD size = 0;
            FreeImage_AcquireMemory(m_memory, &data, &size);
            return format::PassesInputGuards(fif, format::MemoryByteSource(data, size));
        }
        const format::FileByteSource file(*m_path);
        return file.IsOpen() && format::PassesInputGuards(fif, file);
    }

    DibPtr Load(int32_t fif, int flags) const {
        const auto format = static_cast<FREE_IMAGE_FORMAT>(fif);
        if (m_memory != nullptr) {
            FreeImage_SeekMemory(m_memory, 0, SEEK_SET);
            return DibPtr(FreeImage_LoadFromMemory(format, m_memory, flags));
        }
        return DibPtr(FreeImage_Load(format, m_path->c_str(), flags));
    }

private:
    const std::string* m_path = nullptr;
    FIMEMORY* m_memory = nullptr;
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
bool IsTooLarge(FIBITMAP* dib, int64_t maxPixels, DecodeResult& failure) {
    const uint64_t width = FreeImage_GetWidth(dib);
    const uint64_t height = FreeImage_GetHeight(dib);
    if (maxPixels <= 0 || width * height <= static_cast<uint64_t>(maxPixels)) {
        return false;
    }
    failure =
        Failure(kErrConvertBitmap,
                "Picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; the limit is " + std::to_string(maxPixels) + " pixels)",
                kFlagWarning);
    return true;
}

DecodeResult Decode(const Source& source, const std::string& name, const DecodeOptions& options) {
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
        // The size is read from the header first where the format allows it, so that a
        // picture above the limit is refused before its pixels are allocated.
        if (FreeImage_FIFSupportsNoPixels(static_cast<FREE_IMAGE_FORMAT>(fif))) {
            const DibPtr header = source.Load(fif, flags | FIF_LOAD_NOPIXELS);
            if (header == nullptr) {
                return ConvertFailure();
            }
            if (IsTooLarge(header.get(), options.maxPixels, failure)) {
                return failure;
            }
        }
        const DibPtr dib = source.Load(fif, flags);
        if (dib == nullptr) {
            return ConvertFailure();
        }
        if (IsTooLarge(dib.get(), options.maxPixels, failure)) {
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
        return result;
    } catch (const std::bad_alloc&) {
        return ConvertFailure();
    } catch (...) {
        return Failure(kErrUnknown, kTextUnknown, kFlagCritical);
    }
}

} // namespace

DecodeResult DecodeFile(const std::string& path, const DecodeOptions& options) {
    return Decode(Source(path), path, options);
}

DecodeResult DecodeMemory(const uint8_t* data, size_t size, const std::string& nameHint,
                          const DecodeOptions& options) {
    // FreeImage reads the memory without changing it despite its non-const parameter; its
    // memory streams hold at most 4 GB.
    const std::unique_ptr<FIMEMORY, MemoryDeleter> memory(
        size <= UINT32_MAX
            ? FreeImage_OpenMemory(const_cast<uint8_t*>(data), static_cast<DWORD>(size))
            : nullptr);
    if (memory == nullptr) {
        ClearLastMessage();
        return ConvertFailure();
    }
    return Decode(Source(memory.get()), nameHint, options);
}

} // namespace orv::modFreeImage
