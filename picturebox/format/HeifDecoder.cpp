// HEIF (HEIC) and AVIF through libheif: the primary image, with the rotation, mirroring and
// cropping its container asks for, reduced to 8 bits a sample.

#include "picturebox/format/CodecDecoder.h"

#include <libheif/heif.h>
#include <memory>

namespace orv::format {
namespace {

// These deleters let unique_ptr release each libheif object on every return or throw path, in
// reverse order of creation.
struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// Sets out.reason to libheif's message, or a generic text when that message is null or empty, and
// returns whether the call failed.
bool Failed(const heif_error& error, CodecOutput& out) {
    if (error.code == heif_error_Ok) {
        return false;
    }
    out.reason =
        error.message != nullptr && *error.message != '\0' ? error.message : "decoding failed";
    return true;
}

} // namespace

// Decodes in.data into out.pixels as top-down BGRX. Returns false with out.reason set on a libheif
// error or a bad size, and throws std::bad_alloc when libheif cannot allocate its context or
// options.
bool DecodeHeif(const CodecInput& in, CodecOutput& out) {
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (context == nullptr) {
        throw std::bad_alloc();
    }
    // Without copy, in.data must outlive the context; it does, because the context is freed when
    // this function returns.
    if (Failed(heif_context_read_from_memory_without_copy(context.get(), in.data, in.size, nullptr),
               out)) {
        return false;
    }
    heif_image_handle* rawHandle = nullptr;
    if (Failed(heif_context_get_primary_image_handle(context.get(), &rawHandle), out)) {
        return false;
    }
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) {
        out.reason = "the picture has no size";
        return false;
    }
    // The limit is checked against the handle's size before decoding, so an oversized picture is
    // refused before its pixels are decoded.
    if (!WithinPixelLimit(static_cast<uint64_t>(width), static_cast<uint64_t>(height), in.maxPixels,
                          out)) {
        return false;
    }
    const heif_color_profile_type profileType =
        heif_image_handle_get_color_profile_type(handle.get());
    if (profileType == heif_color_profile_type_prof ||
        profileType == heif_color_profile_type_rICC) {
        out.iccProfile.resize(heif_image_handle_get_raw_color_profile_size(handle.get()));
        if (heif_image_handle_get_raw_color_profile(handle.get(), out.iccProfile.data()).code !=
            heif_error_Ok) {
            // A failed profile read leaves the profile empty rather than half-filled.
            out.iccProfile.clear();
        }
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    // For example, 10-bit luma with alpha gives 40 and 8-bit without alpha gives 24; a nonpositive
    // bit count counts as 8.
    out.sourceBitsPerPixel = (bits > 0 ? bits : 8) * (alpha ? 4 : 3);
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (options == nullptr) {
        throw std::bad_alloc();
    }
    options->convert_hdr_to_8bit = 1;
    // When orientation is applied, rotation and cropping can make the decoded size differ from the
    // handle's, so the size is read again from the decoded image.
    options->ignore_transformations = in.applyOrientation ? 0 : 1;
    heif_image* rawImage = nullptr;
    if (Failed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                 options.get()),
               out)) {
        return false;
    }
    const std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int outWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int outHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    // A stride shorter than a row of 3 or 4 bytes a pixel would make the row loops read past each
    // row.
    if (plane == nullptr || outWidth <= 0 || outHeight <= 0 ||
        stride < outWidth * (alpha ? 4 : 3)) {
        out.reason = "the decoded picture has no pixels";
        return false;
    }
    out.pixels = PixelBuffer::Allocate(outWidth, outHeight);
    for (int32_t y = 0; y < outHeight; ++y) {
        const uint8_t* row = plane + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* target = out.pixels.Row(y);
        if (alpha) {
            // Pixels with alpha go through CompositeRow with in.backColor; opaque pixels below are
            // swapped from RGB to BGR with the fourth byte set to 0xFF.
            CompositeRow(row, target, outWidth, ChannelOrder::Rgba, in.backColor);
            continue;
        }
        for (int32_t x = 0; x < outWidth; ++x, row += 3, target += 4) {
            target[0] = row[2];
            target[1] = row[1];
            target[2] = row[0];
            target[3] = 0xFF;
        }
    }
    return true;
}

} // namespace orv::format
