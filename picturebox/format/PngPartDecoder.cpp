// The rows of a damaged or cut-off PNG that come before the damage, as Qt's reader and libvips
// show them: FreeImage and Qt's reader give nothing for such a file. Used only after every
// other decoder refused a PNG. libpng's progressive reader hands over each row as soon as its
// data has come, so a file that ends early still gives the rows it holds.

#include "picturebox/format/CodecDecoder.h"

#include <csetjmp>
#include <png.h>
#include <string>
#include <vector>

namespace orv::format {
namespace {

struct Progress {
    const CodecInput* in = nullptr;
    CodecOutput* out = nullptr;
    std::vector<uint8_t> rgba; // the picture, rows not reached transparent
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowsRead = 0;
    bool refused = false; // above the pixel limit
    std::string reason;
};

Progress& ProgressOf(png_structp png) {
    return *static_cast<Progress*>(png_get_progressive_ptr(png));
}

void Header(png_structp png, png_infop info) {
    Progress& progress = ProgressOf(png);
    progress.width = static_cast<int32_t>(png_get_image_width(png, info));
    progress.height = static_cast<int32_t>(png_get_image_height(png, info));
    if (!WithinPixelLimit(static_cast<uint64_t>(progress.width),
                          static_cast<uint64_t>(progress.height), progress.in->maxPixels,
                          *progress.out)) {
        progress.refused = true;
        png_error(png, "too large");
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    progress.rgba.assign(
        static_cast<size_t>(progress.width) * static_cast<size_t>(progress.height) * 4, 0);
}

void Row(png_structp png, png_bytep row, png_uint_32 y, int) {
    Progress& progress = ProgressOf(png);
    if (row != nullptr && y < static_cast<png_uint_32>(progress.height)) {
        png_progressive_combine_row(
            png, progress.rgba.data() + static_cast<size_t>(y) * progress.width * 4, row);
        ++progress.rowsRead;
    }
}

void Ignore(png_structp, png_const_charp) {}

// The error text goes to the decoder's reason instead of standard error.
void Fail(png_structp png, png_const_charp message) {
    auto* progress = static_cast<Progress*>(png_get_error_ptr(png));
    if (progress->reason.empty()) {
        progress->reason = message;
    }
    png_longjmp(png, 1);
}

// Feeds the whole file; false when libpng stopped at an error.
bool Feed(png_structp png, png_infop info, const CodecInput& in) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_process_data(png, info, const_cast<png_bytep>(in.data), PngReadableSize(in.data, in.size));
    return true;
}

} // namespace

bool DecodePngPart(const CodecInput& in, CodecOutput& out) {
    Progress progress;
    progress.in = &in;
    progress.out = &out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &progress, Fail, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        out.reason = "libpng could not be set up";
        return false;
    }
    png_set_progressive_read_fn(png, &progress, Header, Row, nullptr);
    Feed(png, info, in);
    png_destroy_read_struct(&png, &info, nullptr);
    if (progress.refused) {
        return false;
    }
    if (progress.rowsRead == 0) {
        out.reason = progress.reason.empty() ? "no row could be read" : progress.reason;
        return false;
    }
    out.sourceBitsPerPixel = 32;
    out.pixels = PixelBuffer::Allocate(progress.width, progress.height);
    const auto rowBytes = static_cast<size_t>(progress.width) * 4;
    for (int32_t y = 0; y < progress.height; ++y) {
        CompositeRow(progress.rgba.data() + static_cast<size_t>(y) * rowBytes, out.pixels.Row(y),
                     progress.width, ChannelOrder::Rgba, in.backColor);
    }
    return true;
}

} // namespace orv::format
