// WebP through libwebp: still pictures decode straight into the picture's memory; an animation
// shows its first frame as libwebp's demuxer composes it on the canvas.

#include "picturebox/format/CodecDecoder.h"

#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

namespace orv::format {
namespace {

// Gives the reason text for out.reason; any code not listed, such as a suspended or aborted
// decode, gets the generic text.
const char* StatusText(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the file ends too early";
    default:
        return "decoding failed";
    }
}

// Lets the unique_ptr below delete the decoder on every return path of DecodeFirstFrame.
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// Decodes the first frame of an animation as composed on the full canvas, in BGRA. The canvas size
// is checked against the pixel limit before any frame is decoded, and each canvas row goes through
// CompositeRow with the background colour into a newly allocated buffer.
bool DecodeFirstFrame(const CodecInput& in, CodecOutput& out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        out.reason = "the library does not match its headers";
        return false;
    }
    options.color_mode = MODE_BGRA;
    options.use_threads = 1;
    const WebPData data{in.data, in.size};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info{};
    if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
        out.reason = "bitstream error";
        return false;
    }
    if (!WithinPixelLimit(info.canvas_width, info.canvas_height, in.maxPixels, out)) {
        return false;
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas belongs to the decoder, so its rows are copied out before the decoder is deleted
    // on return.
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
        out.reason = "bitstream error in the first frame";
        return false;
    }
    const auto width = static_cast<int32_t>(info.canvas_width);
    out.pixels = PixelBuffer::Allocate(width, static_cast<int32_t>(info.canvas_height));
    for (int32_t y = 0; y < out.pixels.Height(); ++y) {
        // Canvas rows are packed, width × 4 bytes apart; on a 100-pixel-wide canvas, row 2 starts
        // at byte 800.
        CompositeRow(canvas + static_cast<size_t>(y) * width * 4, out.pixels.Row(y), width,
                     ChannelOrder::Bgra, in.backColor);
    }
    return true;
}

// The ICC profile of an extended WebP file (its ICCP chunk).
std::vector<uint8_t> IccProfile(const CodecInput& in) {
    const WebPData data{in.data, in.size};
    WebPDemuxer* demuxer = WebPDemux(&data);
    std::vector<uint8_t> profile;
    if (demuxer == nullptr) {
        return profile;
    }
    WebPChunkIterator chunk;
    // The ICCP chunk is read only when the header's format flags announce it. Index 1 is the first
    // such chunk, and the iterator is released only when a chunk was found.
    if ((WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0 &&
        WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk)) {
        profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
    return profile;
}

} // namespace

// Reads the header first for size, alpha and animation. The ICC profile and source depth are set
// for both paths, and a still picture is decoded straight into a PixelBuffer that is allocated
// only after the pixel limit passes.
bool DecodeWebp(const CodecInput& in, CodecOutput& out) {
    WebPBitstreamFeatures features;
    const VP8StatusCode header = WebPGetFeatures(in.data, in.size, &features);
    if (header != VP8_STATUS_OK) {
        out.reason = StatusText(header);
        return false;
    }
    out.sourceBitsPerPixel = features.has_alpha != 0 ? 32 : 24;
    out.iccProfile = IccProfile(in);
    if (features.has_animation != 0) {
        return DecodeFirstFrame(in, out);
    }
    if (!WithinPixelLimit(static_cast<uint64_t>(features.width),
                          static_cast<uint64_t>(features.height), in.maxPixels, out)) {
        return false;
    }
    PixelBuffer pixels = PixelBuffer::Allocate(features.width, features.height);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        out.reason = "the library does not match its headers";
        return false;
    }
    // Lossy pictures from 512 pixels wide filter on a second thread.
    config.options.use_threads = 1;
    config.output.colorspace = MODE_BGRA;
    // libwebp writes into the PixelBuffer's own memory at its stride, and ByteCount tells it how
    // much room it has.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.Data();
    config.output.u.RGBA.stride = static_cast<int>(pixels.Stride());
    config.output.u.RGBA.size = pixels.ByteCount();
    const VP8StatusCode status = WebPDecode(in.data, in.size, &config);
    // Called before the status check so that it also runs on failure.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        out.reason = StatusText(status);
        return false;
    }
    // Decoded in place: without alpha libwebp has already written 0xFF as the fourth byte.
    if (features.has_alpha != 0) {
        // Composited in place, since source and destination are the same row.
        for (int32_t y = 0; y < pixels.Height(); ++y) {
            CompositeRow(pixels.Row(y), pixels.Row(y), pixels.Width(), ChannelOrder::Bgra,
                         in.backColor);
        }
    }
    // Moved only on success, so out.pixels is left as it was after any failure.
    out.pixels = std::move(pixels);
    return true;
}

} // namespace orv::format
