/*
 * Builds FreeImage bitmaps of each Kind filled with a fixed, computable pattern and saves them as
 * fixture files in the formats of a static table. PatternColour and PatternTransparent give, from
 * the same helper functions MakeBitmap stores with, the colour and transparency each pixel is
 * meant to have. WriteFixture ties the two together: it asks MakeBitmap for the row's kind and
 * size, then saves with the row's format and flags. ReadBytes and WriteBytes move whole files to
 * and from byte vectors.
 */
#include "tests/support/PictureFixtures.h"

#include <fstream>
#include <iterator>

namespace orv::fixtures {
namespace {

// Widens a 5-bit value to 8 bits by repeating its top bits in the low three. For example, 31 gives
// 248 | 7 = 255, and 0 stays 0. Shifting the result right by 3 gives back the original value.
uint8_t Expand5(unsigned v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
// The 6-bit form: 63 gives 252 | 3 = 255, and shifting right by 2 restores the input.
uint8_t Expand6(unsigned v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The 16-colour palette of the palettised kinds.
Bgr PaletteColour(unsigned i) {
    // Each product wraps modulo 256 through the casts. For example, i = 5 gives 265 -> 9, 515 -> 3
    // and 175.
    return {static_cast<uint8_t>(i * 53), static_cast<uint8_t>(i * 97 + 30),
            static_cast<uint8_t>(255 - i * 16)};
}

// Bilevel kinds use index 1 where (3x + y) % 5 is 0 or 1; for example, (0,0) gives 1 and (1,0)
// gives 3, so 0. Grey8 uses the low byte of x * 37 + y * 71 + 5.
unsigned PaletteIndex(Kind kind, int x, int y) {
    if (kind == Kind::Bilevel || kind == Kind::BilevelMinIsWhite) {
        return (x * 3 + y) % 5 < 2 ? 1 : 0;
    }
    if (kind == Kind::Grey8) {
        return static_cast<uint8_t>(x * 37 + y * 71 + 5);
    }
    // All other kinds cycle through 16 indices, so an index fits Palette4's 4 bits and Palette8
    // uses only its first 16 entries.
    return static_cast<unsigned>(x + 3 * y) % 16;
}

Bgr Rgb24Colour(int x, int y) {
    return {static_cast<uint8_t>((x + y) * 25 + 30), static_cast<uint8_t>(y * 60 + 20),
            static_cast<uint8_t>(x * 40 + 10)};
}

// Steps through 0, 0.25, 0.5, 0.75 and 1 along each diagonal.
float FloatValue(int x, int y) {
    return static_cast<float>((x + y) % 5) / 4.0f;
}

// The entry count comes from the bitmap itself, so the same loop serves 1, 4 and 8 bits per pixel.
// The two bilevel kinds give index 1 opposite colours. Grey8 gets an identity ramp, so an index
// equals its grey level.
void FillPalette(FIBITMAP* dib, Kind kind) {
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    const unsigned count = FreeImage_GetColorsUsed(dib);
    for (unsigned i = 0; i < count; ++i) {
        Bgr c{};
        if (kind == Kind::Bilevel) {
            c = i == 1 ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
        } else if (kind == Kind::BilevelMinIsWhite) {
            c = i == 1 ? Bgr{0, 0, 0} : Bgr{255, 255, 255};
        } else if (kind == Kind::Grey8) {
            c = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        } else {
            c = PaletteColour(i % 16);
        }
        // RGBQUAD holds blue, green, red, then a reserved byte.
        palette[i] = {c.b, c.g, c.r, 0};
    }
}

} // namespace

// Only the two alpha kinds have transparent pixels: those where (x + 2y) % 3 == 0, such as (0,0),
// (1,1) and (3,0).
bool PatternTransparent(Kind kind, int x, int y) {
    const bool alphaKind = kind == Kind::Rgba32 || kind == Kind::Rgba16;
    return alphaKind && (x + 2 * y) % 3 == 0;
}

Bgr PatternColour(Kind kind, int x, int y) {
    switch (kind) {
    case Kind::Bilevel:
        return PaletteIndex(kind, x, y) == 1 ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
    case Kind::BilevelMinIsWhite:
        return PaletteIndex(kind, x, y) == 1 ? Bgr{0, 0, 0} : Bgr{255, 255, 255};
    case Kind::Grey8:
    // Grey16 expects the Grey8 level because MakeBitmap stores that level in the high byte of the
    // 16-bit sample.
    case Kind::Grey16: {
        const auto v = static_cast<uint8_t>(PaletteIndex(Kind::Grey8, x, y));
        return {v, v, v};
    }
    case Kind::Palette4:
    case Kind::Palette8:
        return PaletteColour(PaletteIndex(kind, x, y));
    // The 5- and 6-bit fields are expanded here and shifted back down when stored. Since each
    // expansion undoes that shift exactly, the stored bits match the expected colour.
    case Kind::Rgb555:
        return {Expand5((x + y) * 7 & 31), Expand5(y * 5 & 31), Expand5(x * 3 & 31)};
    case Kind::Rgb565:
        return {Expand5((x + y) * 7 & 31), Expand6(y * 11 & 63), Expand5(x * 3 & 31)};
    case Kind::Float: {
        // Rounds value * 255; 0.25 gives 63.75 + 0.5, which truncates to 64.
        const auto v = static_cast<uint8_t>(FloatValue(x, y) * 255.0f + 0.5f);
        return {v, v, v};
    }
    // All remaining kinds, including the 16-bit and floating-point ones, fall back to Rgb24Colour.
    default:
        return Rgb24Colour(x, y);
    }
}

// Returns an empty DibPtr when allocation fails or the kind has no case. The 1- and 4-bit cases OR
// bits into each row, so they rely on the rows starting at zero.
DibPtr MakeBitmap(Kind kind, int width, int height) {
    DibPtr dib;
    switch (kind) {
    case Kind::Bilevel:
    case Kind::BilevelMinIsWhite:
        dib.reset(FreeImage_Allocate(width, height, 1));
        break;
    case Kind::Palette4:
        dib.reset(FreeImage_Allocate(width, height, 4));
        break;
    case Kind::Palette8:
    case Kind::Grey8:
        dib.reset(FreeImage_Allocate(width, height, 8));
        break;
    case Kind::Rgb555:
        dib.reset(FreeImage_Allocate(width, height, 16, FI16_555_RED_MASK, FI16_555_GREEN_MASK,
                                     FI16_555_BLUE_MASK));
        break;
    case Kind::Rgb565:
        dib.reset(FreeImage_Allocate(width, height, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                                     FI16_565_BLUE_MASK));
        break;
    case Kind::Rgb24:
        dib.reset(FreeImage_Allocate(width, height, 24));
        break;
    case Kind::Rgba32:
        dib.reset(FreeImage_Allocate(width, height, 32));
        break;
    case Kind::Grey16:
        dib.reset(FreeImage_AllocateT(FIT_UINT16, width, height));
        break;
    case Kind::Rgb16:
        dib.reset(FreeImage_AllocateT(FIT_RGB16, width, height));
        break;
    case Kind::Rgba16:
        dib.reset(FreeImage_AllocateT(FIT_RGBA16, width, height));
        break;
    case Kind::Float:
        dib.reset(FreeImage_AllocateT(FIT_FLOAT, width, height));
        break;
    case Kind::RgbF:
        dib.reset(FreeImage_AllocateT(FIT_RGBF, width, height));
        break;
    case Kind::RgbaF:
        dib.reset(FreeImage_AllocateT(FIT_RGBAF, width, height));
        break;
    }
    if (dib == nullptr) {
        return dib;
    }
    // Only 1-, 4- and 8-bit standard bitmaps carry a palette; Grey16 and the other typed images do
    // not.
    if (FreeImage_GetBPP(dib.get()) <= 8 && FreeImage_GetImageType(dib.get()) == FIT_BITMAP) {
        FillPalette(dib.get(), kind);
    }
    for (int y = 0; y < height; ++y) {
        // FreeImage's scan line 0 is the bottom row of the picture.
        BYTE* row = FreeImage_GetScanLine(dib.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Bgr c = PatternColour(kind, x, y);
            const bool clear = PatternTransparent(kind, x, y);
            switch (kind) {
            case Kind::Bilevel:
            case Kind::BilevelMinIsWhite:
                // Eight pixels per byte, leftmost in bit 7; x = 10 sets 0x20 in byte 1.
                if (PaletteIndex(kind, x, y) != 0) {
                    row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                }
                break;
            case Kind::Palette4:
                // Two pixels per byte, the even x in the high nibble; x = 3 lands in the low
                // nibble of byte 1.
                row[x >> 1] |= static_cast<BYTE>(PaletteIndex(kind, x, y) << ((x & 1) ? 0 : 4));
                break;
            case Kind::Palette8:
            case Kind::Grey8:
                row[x] = static_cast<BYTE>(PaletteIndex(kind, x, y));
                break;
            case Kind::Rgb555:
            case Kind::Rgb565: {
                // 555 puts red at bits 10-14 and green in 5 bits; 565 puts red at 11-15 and green
                // in 6 bits at 5-10. Both put blue in bits 0-4.
                const unsigned v = kind == Kind::Rgb555
                                       ? ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)
                                       : ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
                // Stored low byte first.
                row[x * 2] = static_cast<BYTE>(v & 0xFF);
                row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
                break;
            }
            case Kind::Rgb24:
            case Kind::Rgba32: {
                // The FI_RGBA_* offsets give each channel's byte position within a pixel, so the
                // channel order follows FreeImage's build rather than a fixed order.
                const int bpp = kind == Kind::Rgb24 ? 3 : 4;
                BYTE* p = row + x * bpp;
                p[FI_RGBA_BLUE] = c.b;
                p[FI_RGBA_GREEN] = c.g;
                p[FI_RGBA_RED] = c.r;
                if (bpp == 4) {
                    p[FI_RGBA_ALPHA] = clear ? 0 : 255;
                }
                break;
            }
            case Kind::Grey16:
                // The high byte holds the 8-bit grey level, and the low byte varies with x, so a
                // reader must keep the high byte to get the expected colour.
                reinterpret_cast<WORD*>(row)[x] = static_cast<WORD>(c.g * 256 + ((x * 13) & 0xFF));
                break;
            case Kind::Rgb16:
                // Each 16-bit channel is the 8-bit colour in the high byte plus 0x7F below it.
                reinterpret_cast<FIRGB16*>(row)[x] = {static_cast<WORD>(c.r * 256 + 0x7F),
                                                      static_cast<WORD>(c.g * 256 + 0x7F),
                                                      static_cast<WORD>(c.b * 256 + 0x7F)};
                break;
            case Kind::Rgba16:
                reinterpret_cast<FIRGBA16*>(row)[x] = {
                    static_cast<WORD>(c.r * 256 + 0x7F), static_cast<WORD>(c.g * 256 + 0x7F),
                    static_cast<WORD>(c.b * 256 + 0x7F), static_cast<WORD>(clear ? 0 : 0xFFFF)};
                break;
            case Kind::Float:
                reinterpret_cast<float*>(row)[x] = FloatValue(x, y);
                break;
            case Kind::RgbF: {
                // Rises 0.5 per column from 0.05, so x = 2 already gives 1.05, above 1.0.
                const float v = 0.05f + static_cast<float>(x) * 0.5f;
                reinterpret_cast<FIRGBF*>(row)[x] = {v, v * 0.8f, v * 0.6f};
                break;
            }
            case Kind::RgbaF: {
                const float v = 0.05f + static_cast<float>(x) * 0.5f;
                reinterpret_cast<FIRGBAF*>(row)[x] = {v, v * 0.8f, v * 0.6f, 1.0f};
                break;
            }
            }
        }
    }
    return dib;
}

const std::vector<WritableFormat>& WritableFormats() {
    // Built once, on the first call, and returned by reference for the rest of the program.
    static const std::vector<WritableFormat> formats{
        {"bmp1", FIF_BMP, FIF_BMP, "bmp", Kind::Bilevel, 0, 0},
        {"bmp4", FIF_BMP, FIF_BMP, "bmp", Kind::Palette4, 0, 0},
        {"bmp8", FIF_BMP, FIF_BMP, "bmp", Kind::Palette8, 0, 0},
        {"bmp555", FIF_BMP, FIF_BMP, "bmp", Kind::Rgb555, 0, 0},
        {"bmp565", FIF_BMP, FIF_BMP, "bmp", Kind::Rgb565, 0, 0},
        {"bmp24", FIF_BMP, FIF_BMP, "bmp", Kind::Rgb24, 0, 0},
        {"bmp32", FIF_BMP, FIF_BMP, "bmp", Kind::Rgba32, 0, 0},
        {"ico8", FIF_ICO, FIF_ICO, "ico", Kind::Palette8, 0, 0, 16, 16},
        {"ico24", FIF_ICO, FIF_ICO, "ico", Kind::Rgb24, 0, 0, 16, 16},
        {"ico32", FIF_ICO, FIF_ICO, "ico", Kind::Rgba32, 0, 0, 16, 16},
        {"jpeg24", FIF_JPEG, FIF_JPEG, "jpg", Kind::Rgb24,
         JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444, 48},
        {"jpeggrey", FIF_JPEG, FIF_JPEG, "jpg", Kind::Grey8, JPEG_QUALITYSUPERB, 48},
        {"jng24", FIF_JNG, FIF_JNG, "jng", Kind::Rgb24, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444,
         48},
        // FreeImage's ASCII PBM writer stores the inverse of the bits its raw writer stores.
        {"pbm", FIF_PBM, FIF_PBM, "pbm", Kind::BilevelMinIsWhite, PNM_SAVE_ASCII, -1},
        {"pbmraw", FIF_PBMRAW, FIF_PBM, "pbm", Kind::BilevelMinIsWhite, PNM_SAVE_RAW, 0},
        {"pgm", FIF_PGM, FIF_PBM, "pgm", Kind::Grey8, PNM_SAVE_ASCII, 0},
        {"pgmraw", FIF_PGMRAW, FIF_PBM, "pgm", Kind::Grey8, PNM_SAVE_RAW, 0},
        {"pgmraw16", FIF_PGMRAW, FIF_PBM, "pgm", Kind::Grey16, PNM_SAVE_RAW, 0},
        {"ppm", FIF_PPM, FIF_PBM, "ppm", Kind::Rgb24, PNM_SAVE_ASCII, 0},
        {"ppmraw", FIF_PPMRAW, FIF_PBM, "ppm", Kind::Rgb24, PNM_SAVE_RAW, 0},
        {"ppmraw16", FIF_PPMRAW, FIF_PBM, "ppm", Kind::Rgb16, PNM_SAVE_RAW, 0},
        {"png1", FIF_PNG, FIF_PNG, "png", Kind::Bilevel, 0, 0},
        {"png4", FIF_PNG, FIF_PNG, "png", Kind::Palette4, 0, 0},
        {"png8", FIF_PNG, FIF_PNG, "png", Kind::Palette8, 0, 0},
        {"pnggrey", FIF_PNG, FIF_PNG, "png", Kind::Grey8, 0, 0},
        {"png24", FIF_PNG, FIF_PNG, "png", Kind::Rgb24, 0, 0},
        {"png32", FIF_PNG, FIF_PNG, "png", Kind::Rgba32, 0, 0},
        {"pnggrey16", FIF_PNG, FIF_PNG, "png", Kind::Grey16, 0, 0},
        {"pngrgb16", FIF_PNG, FIF_PNG, "png", Kind::Rgb16, 0, 0},
        {"pngrgba16", FIF_PNG, FIF_PNG, "png", Kind::Rgba16, 0, 0},
        {"tif1", FIF_TIFF, FIF_TIFF, "tif", Kind::Bilevel, 0, 0},
        {"tif4", FIF_TIFF, FIF_TIFF, "tif", Kind::Palette4, 0, 0},
        {"tif8", FIF_TIFF, FIF_TIFF, "tif", Kind::Palette8, 0, 0},
        {"tif24", FIF_TIFF, FIF_TIFF, "tif", Kind::Rgb24, TIFF_LZW, 0},
        {"tif32", FIF_TIFF, FIF_TIFF, "tif", Kind::Rgba32, 0, 0},
        {"tifgrey16", FIF_TIFF, FIF_TIFF, "tif", Kind::Grey16, 0, 0},
        {"tifrgb16", FIF_TIFF, FIF_TIFF, "tif", Kind::Rgb16, 0, 0},
        {"tifrgba16", FIF_TIFF, FIF_TIFF, "tif", Kind::Rgba16, 0, 0},
        {"tiffloat", FIF_TIFF, FIF_TIFF, "tif", Kind::Float, 0, 1},
        {"tifrgbf", FIF_TIFF, FIF_TIFF, "tif", Kind::RgbF, 0, -1},
        {"tifrgbaf", FIF_TIFF, FIF_TIFF, "tif", Kind::RgbaF, 0, -1},
        {"tga8", FIF_TARGA, FIF_TARGA, "tga", Kind::Palette8, 0, 0},
        {"tga555", FIF_TARGA, FIF_TARGA, "tga", Kind::Rgb555, 0, 0},
        {"tga24", FIF_TARGA, FIF_TARGA, "tga", Kind::Rgb24, 0, 0},
        {"tga24rle", FIF_TARGA, FIF_TARGA, "tga", Kind::Rgb24, TARGA_SAVE_RLE, 0},
        {"tga32", FIF_TARGA, FIF_TARGA, "tga", Kind::Rgba32, 0, 0},
        {"wbmp", FIF_WBMP, FIF_UNKNOWN, "wbmp", Kind::Bilevel, 0, 0},
        {"psd24", FIF_PSD, FIF_PSD, "psd", Kind::Rgb24, 0, 0},
        {"psd32", FIF_PSD, FIF_PSD, "psd", Kind::Rgba32, 0, 0},
        {"psdgrey16", FIF_PSD, FIF_PSD, "psd", Kind::Grey16, 0, 0},
        {"psdrgb16", FIF_PSD, FIF_PSD, "psd", Kind::Rgb16, 0, 0},
        {"psdrgbf", FIF_PSD, FIF_PSD, "psd", Kind::RgbF, 0, -1},
        {"gif4", FIF_GIF, FIF_GIF, "gif", Kind::Palette4, 0, 0},
        {"gif8", FIF_GIF, FIF_GIF, "gif", Kind::Palette8, 0, 0},
        {"xpm8", FIF_XPM, FIF_XPM, "xpm", Kind::Palette8, 0, 0},
        {"xpm24", FIF_XPM, FIF_XPM, "xpm", Kind::Rgb24, 0, 0},
        {"hdr", FIF_HDR, FIF_HDR, "hdr", Kind::RgbF, 0, -1},
        {"exrrgbf", FIF_EXR, FIF_EXR, "exr", Kind::RgbF, 0, -1},
        {"exrfloat", FIF_EXR, FIF_EXR, "exr", Kind::Float, EXR_FLOAT, 1},
        {"j2k24", FIF_J2K, FIF_J2K, "j2k", Kind::Rgb24, 0, -1, 33, 32},
        {"jp2", FIF_JP2, FIF_JP2, "jp2", Kind::Rgb24, 0, -1, 33, 32},
        {"pfmrgbf", FIF_PFM, FIF_PFM, "pfm", Kind::RgbF, 0, -1},
        {"pfmfloat", FIF_PFM, FIF_PFM, "pfm", Kind::Float, 0, 1},
        {"webp24", FIF_WEBP, FIF_WEBP, "webp", Kind::Rgb24, WEBP_LOSSLESS, 0},
        {"webp32", FIF_WEBP, FIF_WEBP, "webp", Kind::Rgba32, WEBP_LOSSLESS, 0},
    };
    return formats;
}

std::string WriteFixture(const WritableFormat& format, const std::string& folder) {
    const DibPtr dib = MakeBitmap(format.kind, format.width, format.height);
    // A row named "bmp1" in folder "out" gives "out/bmp1.bmp".
    const std::string path = folder + "/" + format.name + "." + format.extension;
    // FreeImage's PFM writer stores the rows top to bottom, where the format keeps them bottom
    // to top; the fixture is turned first so that its file follows the format.
    if (dib != nullptr && format.fif == FIF_PFM) {
        FreeImage_FlipVertical(dib.get());
    }
    // An empty string signals failure either to allocate or to save; the flags are passed straight
    // to FreeImage_Save.
    if (dib == nullptr || !FreeImage_Save(format.fif, dib.get(), path.c_str(), format.saveFlags)) {
        return {};
    }
    return path;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, since the stream iterator then starts at
    // its end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Creates or truncates the file; a failure to open or write is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace orv::fixtures
