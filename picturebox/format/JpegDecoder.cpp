// JPEG through libjpeg-turbo, straight into the picture's BGRX memory. It decodes with the
// settings FreeImage's JPEG loader uses for the same load flags (the same library underneath),
// so the pixels are the bytes the FreeImage path gave, without its 24-bit bitmap and the
// conversion pass after it.
//
// A file that ends early decodes as libjpeg makes it (as with FreeImage before): the rows it
// could read, the rest grey, with libjpeg's warning as the last message. An error of the
// library (a damaged structure, an unsupported kind of JPEG) refuses the file, and the chain
// goes on to FreeImage and Qt as before.

#include "picturebox/format/CodecDecoder.h"
#include "picturebox/format/ColourProfile.h"
#include "picturebox/format/Orientation.h"
#include "picturebox/format/PictureMetadata.h"
#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>

namespace orv::format {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// decoding function. No object with a destructor lives in the frames it jumps over.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (data that ends early, bytes out of place) go where FreeImage's loader puts them:
// the decoder's last message.
void OnMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    modFreeImage::SetLastMessage(text);
}

// The decompressor with its error handling, destroyed with the object.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    // The conversion of CMYK and YCCK pictures to RGB.
    std::unique_ptr<CmykToRgb> cmyk;

    Decompressor() {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = OnError;
        errors.pub.output_message = OnMessage;
    }
    ~Decompressor() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

constexpr uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
constexpr uint8_t kIccSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// The ICC signature, then the chunk's number (from 1) and the number of chunks.
constexpr size_t kIccOverhead = sizeof kIccSignature + 2;

bool StartsWith(const jpeg_saved_marker_ptr marker, const void* signature, size_t size) {
    return marker->data_length >= size && std::memcmp(marker->data, signature, size) == 0;
}

std::string WithoutClosingZeros(const JOCTET* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

// The ICC profile, split over APP2 chunks, put together again. As FreeImage's loader reads it:
// chunks that disagree on their count, repeat or leave a gap give no profile at all.
std::vector<uint8_t> IccProfile(const jpeg_decompress_struct& info) {
    constexpr int kMaxChunks = 255;
    jpeg_saved_marker_ptr chunks[kMaxChunks + 1] = {};
    int count = 0;
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || !StartsWith(m, kIccSignature, sizeof kIccSignature) ||
            m->data_length < kIccOverhead) {
            continue;
        }
        const int number = m->data[sizeof kIccSignature];
        const int total = m->data[sizeof kIccSignature + 1];
        if (count == 0) {
            count = total;
        }
        if (total != count || number == 0 || number > count || chunks[number] != nullptr) {
            return {};
        }
        chunks[number] = m;
    }
    std::vector<uint8_t> profile;
    for (int number = 1; number <= count; ++number) {
        if (chunks[number] == nullptr) {
            return {};
        }
        const JOCTET* data = chunks[number]->data + kIccOverhead;
        profile.insert(profile.end(), data, data + chunks[number]->data_length - kIccOverhead);
    }
    return profile;
}

// The blocks a save writes back, as FreeImage's loader reads them: the EXIF block with its
// signature, the XMP packet and the comment (each the last of its kind), and the ICC profile.
void ReadMetadata(const jpeg_decompress_struct& info, CodecOutput& out) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_COM) {
            out.metadata.comment = WithoutClosingZeros(m->data, m->data_length);
        } else if (m->marker == JPEG_APP0 + 1 &&
                   StartsWith(m, kExifSignature, sizeof kExifSignature)) {
            out.metadata.exif.assign(reinterpret_cast<const char*>(m->data), m->data_length);
        } else if (m->marker == JPEG_APP0 + 1 && m->data_length > sizeof kXmpSignature &&
                   StartsWith(m, kXmpSignature, sizeof kXmpSignature - 1)) {
            out.metadata.xmp = WithoutClosingZeros(m->data + sizeof kXmpSignature,
                                                   m->data_length - sizeof kXmpSignature);
        }
    }
    // The pixels are kept as stored, so a saved copy must not ask for a turn.
    if (!SetExifOrientationToNormal(out.metadata.exif)) {
        out.metadata.exif.clear();
    }
    out.iccProfile = IccProfile(info);
    out.metadata.icc.assign(out.iccProfile.begin(), out.iccProfile.end());
}

// The largest of 1/8, 1/4 and 1/2 whose picture still fills the needed box in one direction at
// least, so that fitting it into the box does not enlarge it; 1 when no box is given.
int ScaleDenominator(uint64_t width, uint64_t height, int32_t neededWidth, int32_t neededHeight) {
    if (neededWidth <= 0 || neededHeight <= 0) {
        return 1;
    }
    for (const int denominator : {8, 4, 2}) {
        // libjpeg rounds the scaled size up.
        const uint64_t scaledWidth = (width + denominator - 1) / denominator;
        const uint64_t scaledHeight = (height + denominator - 1) / denominator;
        if (scaledWidth >= static_cast<uint64_t>(neededWidth) ||
            scaledHeight >= static_cast<uint64_t>(neededHeight)) {
            return denominator;
        }
    }
    return 1;
}

// How the decoded rows become BGRX in place.
enum class RowLayout { Bgrx, Grey, InvertedCmyk, PlainCmyk };

// A grey row of width bytes at the start of row, widened to BGRX from the end backwards.
void WidenGrey(uint8_t* row, int32_t width) {
    for (int32_t x = width - 1; x >= 0; --x) {
        const uint8_t grey = row[x];
        uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * 4;
        pixel[0] = grey;
        pixel[1] = grey;
        pixel[2] = grey;
        pixel[3] = 0xFF;
    }
}

// The decoding itself. Everything the jump back from an error may meet is reached through d
// and out, which live in the caller's frame; a false return has out.reason set.
bool Run(Decompressor& d, const CodecInput& in, CodecOutput& out) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.errors.jump) != 0) {
        char text[JMSG_LENGTH_MAX] = {};
        (*d.errors.pub.format_message)(reinterpret_cast<j_common_ptr>(&info), text);
        modFreeImage::SetLastMessage(text);
        out.reason = text;
        return false;
    }
    jpeg_create_decompress(&info);
    d.created = true;
    jpeg_mem_src(&info, in.data, static_cast<unsigned long>(in.size));
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    // FreeImage's flag for grey pixels leaves the conversion to libjpeg, whatever the file holds.
    RowLayout layout = RowLayout::Grey;
    if ((in.jpegFlags & JPEG_GREYSCALE) != 0) {
        out.sourceBitsPerPixel = 8;
        info.out_color_space = JCS_GRAYSCALE;
    } else {
        switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            out.sourceBitsPerPixel = info.jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
            layout = RowLayout::Bgrx;
            info.out_color_space = JCS_EXT_BGRX;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            out.sourceBitsPerPixel = 24;
            layout = info.saw_Adobe_marker ? RowLayout::InvertedCmyk : RowLayout::PlainCmyk;
            info.out_color_space = JCS_CMYK;
            break;
        default:
            out.reason = "unsupported colour space";
            return false;
        }
    }
    ReadMetadata(info, out);
    if (layout == RowLayout::InvertedCmyk || layout == RowLayout::PlainCmyk) {
        d.cmyk = std::make_unique<CmykToRgb>(out.iccProfile.data(), out.iccProfile.size(),
                                             layout == RowLayout::InvertedCmyk);
        // The profile describes the inks, not the RGB pixels made of them.
        out.iccProfile.clear();
        out.metadata.icc.clear();
    }
    if ((in.jpegFlags & JPEG_ACCURATE) == 0) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }

    out.width = info.image_width;
    out.height = info.image_height;
    if (!WithinPixelLimit(info.image_width, info.image_height, in.maxPixels, out)) {
        return false;
    }
    if (in.onSize) {
        in.onSize(info.image_width, info.image_height);
    }
    // The needed box is upright; the stored picture is turned a quarter for orientations 5-8.
    int32_t neededWidth = in.neededWidth;
    int32_t neededHeight = in.neededHeight;
    if (in.applyOrientation && ExifOrientation(in.data, in.size) >= 5) {
        std::swap(neededWidth, neededHeight);
    }
    info.scale_num = 1;
    info.scale_denom =
        ScaleDenominator(info.image_width, info.image_height, neededWidth, neededHeight);
    out.scaleDenominator = static_cast<int32_t>(info.scale_denom);
    if (in.reducedOnly && out.scaleDenominator == 1) {
        out.reason = "the view needs the picture whole";
        return false;
    }

    jpeg_start_decompress(&info);
    out.pixels = PixelBuffer::Allocate(static_cast<int32_t>(info.output_width),
                                       static_cast<int32_t>(info.output_height));
    const int32_t width = out.pixels.Width();
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min(kBatch, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = out.pixels.Row(static_cast<int32_t>(first + i));
        }
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, count);
        for (JDIMENSION i = 0; i < read; ++i) {
            if (layout == RowLayout::Grey) {
                WidenGrey(rows[i], width);
            } else if (layout != RowLayout::Bgrx) {
                d.cmyk->ToBgrx(rows[i], width);
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool JpegTakesFlags(int32_t jpegFlags) {
    return (jpegFlags & JPEG_CMYK) == 0 && (jpegFlags >> 16) == 0;
}

bool DecodeJpeg(const CodecInput& in, CodecOutput& out) {
    Decompressor decompressor;
    if (!Run(decompressor, in, out)) {
        out.pixels = PixelBuffer();
        return false;
    }
    return true;
}

} // namespace orv::format
