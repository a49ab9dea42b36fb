/*
 * Uses lcms2 to handle ICC colour profiles. It converts CMYK rows to BGR, BGRX or 16-bit RGB,
 * through an embedded CMYK profile or an ink arithmetic fallback. It also pulls a PNG's iCCP chunk
 * out and inflates it, and converts BGRX buffers from an RGB profile to lcms2's built-in sRGB.
 * Profiles and transforms made inside a function are held by unique_ptr deleters, so each early
 * return releases them. A CmykToRgb object owns its transform for its lifetime and reuses a
 * scratch row in ToBgrx.
 */
#include "picturebox/format/ColourProfile.h"

#include "picturebox/format/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <lcms2.h>
#include <memory>
#include <zlib.h>

namespace orv::format {
namespace {

// Lets a unique_ptr close an lcms2 profile handle when it goes out of scope.
struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePtr = std::unique_ptr<void, ProfileDeleter>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// Profiles that name themselves sRGB (most cameras' and editors') are taken at their word:
// converting through them would cost time for no visible change.
bool NamesSrgb(cmsHPROFILE profile) {
    // The buffer starts zeroed, so it is terminated even if nothing is written. Only the first
    // four characters are compared, so any description beginning "sRGB" counts.
    char description[128] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    return std::strncmp(description, "sRGB", 4) == 0;
}

// No real profile comes near this; a larger one is refused rather than inflated.
constexpr size_t kMaxProfile = size_t{16} << 20;

// Inflates a zlib stream in 64 KiB steps. It returns an empty vector unless the stream reaches its
// proper end within about kMaxProfile bytes.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    std::vector<uint8_t> out;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    // The loop ends on any status other than Z_OK, such as stream end, a data error, or input
    // running out. It also ends once the output reaches the cap. Only Z_STREAM_END keeps the
    // bytes.
    while (status == Z_OK && out.size() < kMaxProfile) {
        const size_t done = out.size();
        out.resize(done + 65536);
        stream.next_out = out.data() + done;
        stream.avail_out = 65536;
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the vector back to the bytes inflate actually produced in this step.
        out.resize(done + 65536 - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::vector<uint8_t>();
}

} // namespace

CmykToRgb::CmykToRgb(const uint8_t* profile, size_t size, bool inverted, bool sixteenBits)
    : m_inverted(inverted) {
    // 128 bytes is the size of an ICC header, so shorter data cannot be a profile. With
    // m_transform left null, the conversions use the ink arithmetic.
    if (profile == nullptr || size < 128) {
        return;
    }
    const ProfilePtr source(cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size)));
    // Only a CMYK profile describes these samples. Grey, RGB or unreadable profiles fall back to
    // the arithmetic.
    if (source == nullptr || cmsGetColorSpace(source.get()) != cmsSigCmykData) {
        return;
    }
    // This is the target profile for the transform. Both profiles are closed when the constructor
    // returns, since lcms2 does not need them once the transform exists.
    const ProfilePtr srgb(cmsCreate_sRGBProfile());
    if (srgb == nullptr) {
        return;
    }
    // lcms2 reads inverted samples through the reversed flavour of its CMYK layout.
    const cmsUInt32Number inks = sixteenBits ? (inverted ? TYPE_CMYK_16_REV : TYPE_CMYK_16)
                                             : (inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
    // 8-bit output is BGR, to match ToBgr's byte order, and 16-bit output is RGB for ToRgb16. If
    // lcms2 cannot build the transform, m_transform stays null and the arithmetic is used.
    m_transform = cmsCreateTransform(source.get(), inks, srgb.get(),
                                     sixteenBits ? TYPE_RGB_16 : TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
}

CmykToRgb::~CmykToRgb() {
    if (m_transform != nullptr) {
        cmsDeleteTransform(m_transform);
    }
}

void CmykToRgb::ToBgr(const uint8_t* in, uint8_t* out, int32_t width) const {
    if (m_transform != nullptr) {
        cmsDoTransform(m_transform, in, out, static_cast<cmsUInt32Number>(width));
        return;
    }
    // Inverted samples already store the ink's complement and are used as they are. Plain samples
    // are XORed with 255, which equals 255 minus the sample.
    const uint32_t flip = m_inverted ? 0 : 255;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        const uint32_t c = in[0] ^ flip;
        const uint32_t m = in[1] ^ flip;
        const uint32_t y = in[2] ^ flip;
        const uint32_t k = in[3] ^ flip;
        // Blue comes from yellow and red from cyan, each scaled by k / 255 and rounded down.
        // Example: plain C = M = Y = 0 with K = 128 gives k = 127, so each channel is 255 * 127 /
        // 255 = 127.
        out[0] = static_cast<uint8_t>(y * k / 255);
        out[1] = static_cast<uint8_t>(m * k / 255);
        out[2] = static_cast<uint8_t>(c * k / 255);
    }
}

void CmykToRgb::ToRgb16(const uint16_t* in, uint16_t* out, int32_t width) const {
    if (m_transform != nullptr) {
        cmsDoTransform(m_transform, in, out, static_cast<cmsUInt32Number>(width));
        return;
    }
    const uint32_t flip = m_inverted ? 0 : 0xFFFF;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        // This is the same complement-and-darken rule in 16 bits. Samples C, M and Y map straight
        // to output R, G and B, so there is no swap here.
        const uint32_t k = in[3] ^ flip;
        for (int i = 0; i < 3; ++i) {
            out[i] = static_cast<uint16_t>((in[i] ^ flip) * k / 0xFFFF);
        }
    }
}

void CmykToRgb::ToBgrx(uint8_t* row, int32_t width) const {
    // The 3-byte BGR result goes into the scratch row first, because the 4-byte CMYK row it is
    // read from is rewritten afterwards as BGRX.
    m_row.resize(static_cast<size_t>(width) * 3);
    ToBgr(row, m_row.data(), width);
    const uint8_t* bgr = m_row.data();
    for (int32_t x = 0; x < width; ++x, row += 4, bgr += 3) {
        row[0] = bgr[0];
        row[1] = bgr[1];
        row[2] = bgr[2];
        row[3] = 0xFF;
    }
}

std::vector<uint8_t> PngIccProfile(const uint8_t* data, size_t size) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || size < sizeof kPng || std::memcmp(data, kPng, sizeof kPng) != 0) {
        return {};
    }
    // The profile comes before the first picture data chunk.
    for (size_t pos = sizeof kPng; pos + 12 <= size;) {
        // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, which
        // is 12 bytes around the data.
        const size_t length = kBigEndian.U32(data + pos);
        // The loop condition keeps size - pos - 12 from underflowing. A length running past the
        // end stops the walk, as does reaching IDAT.
        if (length > size - pos - 12 || std::memcmp(data + pos + 4, "IDAT", 4) == 0) {
            break;
        }
        if (std::memcmp(data + pos + 4, "iCCP", 4) == 0) {
            // A name of up to 79 bytes, its terminating zero, the compression method (0).
            const uint8_t* chunk = data + pos + 8;
            // The zero terminator is searched for only within the first 80 bytes: up to 79 name
            // bytes plus the zero.
            const auto* end =
                static_cast<const uint8_t*>(std::memchr(chunk, 0, std::min<size_t>(length, 80)));
            // The compression method byte after the terminator must be 0 and must lie within the
            // chunk. Example: a name of 3 bytes puts the terminator at 3 and the compressed
            // profile at 5.
            if (end == nullptr || static_cast<size_t>(end - chunk) + 2 > length || end[1] != 0) {
                return {};
            }
            const size_t offset = static_cast<size_t>(end - chunk) + 2;
            // A damaged or oversized stream inflates to an empty vector, which the caller takes as
            // no profile.
            return Inflate(chunk + offset, length - offset);
        }
        pos += 12 + length;
    }
    return {};
}

bool ConvertToSrgb(PixelBuffer& pixels, const uint8_t* profile, size_t size) {
    // An empty picture or a profile shorter than an ICC header is refused at once, and the pixels
    // stay untouched.
    if (pixels.Empty() || profile == nullptr || size < 128) {
        return false;
    }
    const ProfilePtr source(cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size)));
    // Grey and CMYK profiles, unreadable ones and ones named sRGB all return false with the pixels
    // unchanged.
    if (source == nullptr || cmsGetColorSpace(source.get()) != cmsSigRgbData ||
        NamesSrgb(source.get())) {
        return false;
    }
    const ProfilePtr srgb(cmsCreate_sRGBProfile());
    if (srgb == nullptr) {
        return false;
    }
    // The fourth byte stays as it is: lcms2 leaves extra channels alone unless asked to copy.
    const std::unique_ptr<void, TransformDeleter> transform(cmsCreateTransform(
        source.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, 0));
    if (transform == nullptr) {
        return false;
    }
    // Each row is converted in place, using the same buffer as input and output.
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        cmsDoTransform(transform.get(), pixels.Row(y), pixels.Row(y),
                       static_cast<cmsUInt32Number>(pixels.Width()));
    }
    return true;
}

} // namespace orv::format
