// JPEG XL through libjxl: the first frame (an animation's frames come composed), turned upright
// by the picture's own orientation, in 8 bits a sample with straight alpha.

#include "picturebox/format/CodecDecoder.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

namespace orv::format {

bool DecodeJxl(const CodecInput& in, CodecOutput& out) {
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    const JxlThreadParallelRunnerPtr runner =
        JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    if (decoder == nullptr || runner == nullptr) {
        throw std::bad_alloc();
    }
    JxlDecoder* dec = decoder.get();
    if (JxlDecoderSetParallelRunner(dec, JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                           JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(dec, in.applyOrientation ? JXL_FALSE : JXL_TRUE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(dec, in.data, in.size) != JXL_DEC_SUCCESS) {
        out.reason = "the decoder could not be set up";
        return false;
    }
    JxlDecoderCloseInput(dec);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    PixelBuffer pixels;
    for (;;) {
        switch (JxlDecoderProcessInput(dec)) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) {
                out.reason = "unreadable header";
                return false;
            }
            if (!WithinPixelLimit(info.xsize, info.ysize, in.maxPixels, out)) {
                return false;
            }
            out.sourceBitsPerPixel = static_cast<int32_t>(
                info.bits_per_sample * (info.num_color_channels + (info.alpha_bits > 0 ? 1 : 0)));
            // The size is given before the orientation; the last four orientations transpose.
            const bool transposed = in.applyOrientation && info.orientation >= JXL_ORIENT_TRANSPOSE;
            pixels =
                PixelBuffer::Allocate(static_cast<int32_t>(transposed ? info.ysize : info.xsize),
                                      static_cast<int32_t>(transposed ? info.xsize : info.ysize));
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            // An attached ICC profile describes the pixels, for the conversion to sRGB. A
            // colour space the codestream names itself (sRGB, a gamma) is left as libjxl gives it.
            JxlColorEncoding named;
            size_t size = 0;
            if (JxlDecoderGetColorAsEncodedProfile(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   &named) != JXL_DEC_SUCCESS &&
                JxlDecoderGetICCProfileSize(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
                    JXL_DEC_SUCCESS) {
                out.iccProfile.resize(size);
                if (JxlDecoderGetColorAsICCProfile(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   out.iccProfile.data(),
                                                   size) != JXL_DEC_SUCCESS) {
                    out.iccProfile.clear();
                }
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (pixels.Empty() ||
                JxlDecoderSetImageOutBuffer(dec, &format, pixels.Data(), pixels.ByteCount()) !=
                    JXL_DEC_SUCCESS) {
                out.reason = "the picture's size does not match its header";
                return false;
            }
            break;
        case JXL_DEC_FULL_IMAGE:
            // The first frame is all that is shown: its pixels are in place, in RGBA order.
            for (int32_t y = 0; y < pixels.Height(); ++y) {
                CompositeRow(pixels.Row(y), pixels.Row(y), pixels.Width(), ChannelOrder::Rgba,
                             in.backColor);
            }
            out.pixels = std::move(pixels);
            return true;
        case JXL_DEC_NEED_MORE_INPUT:
            out.reason = "the file ends too early";
            return false;
        case JXL_DEC_SUCCESS:
            out.reason = "the file holds no picture";
            return false;
        default:
            out.reason = "decoding error";
            return false;
        }
    }
}

} // namespace orv::format
