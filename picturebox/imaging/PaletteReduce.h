#pragma once
// Reduction of a 24-bit picture to the colours of a palette, with and without error diffusion,
// and the fast exact nearest-colour search both use.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/Progress.h"
#include "picturebox/imaging/cPalette.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orv::imaging {

// Answers cPalette::ClosestIndex exactly (same index, same ties) without scanning the whole
// palette per pixel. The colour cube is cut into 8 x 8 x 8 cells; for each cell that is asked
// about, the entries that can be nearest anywhere in it are listed once (in index order), so a
// query scans only that short list, and a cell with a single candidate answers at once.
class PaletteLookup {
public:
    // Copies the palette's entries; the palette may change or go away afterwards.
    explicit PaletteLookup(const cPalette& palette);
    ~PaletteLookup();
    PaletteLookup(const PaletteLookup&) = delete;
    PaletteLookup& operator=(const PaletteLookup&) = delete;

    int32_t ClosestIndex(uint8_t red, uint8_t green, uint8_t blue);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Throws OrvError unless every colour has a nearest entry: the palette must not be empty, and
// not consist of one corner colour of the cube only (the opposite corner would then lie at the
// rejected distance 765 from every entry). The passes below check this before touching a pixel.
void CheckPaletteUsable(const cPalette& palette);

// The form of the diffusion's inner loop; all give the same bytes, and tests run each.
//  - Fastest: the best this processor runs.
//  - Wide, WideBitExtract: the AVX2 staircase, finding each colour's cell with vector shifts, or
//    with BMI2's pext where that is quick; both run as Portable without AVX2 and BMI2, and on
//    processors other than x86-64.
//  - Portable: eight columns at a time, with SSE2 on x86-64 and plain integers elsewhere.
enum class DiffusionPath { Fastest, Wide, WideBitExtract, Portable };

// Nearest-colour mapping with error diffusion. Target and Work are same-size bottom-up DIB
// views; on return both hold the palette-mapped picture and Target has served as the diffusion
// buffer. Columns outer, rows inner (the order decides the bytes): each pixel's error goes 7/16
// to its right neighbour (not into the last column) and 4/16 to the pixel one row up (row y + 1,
// one line higher on screen; columns 1..W - 2 only), every sum clamped to 0..255; an error of
// at most 3 (summed over the channels) is not diffused. Raises InitProgress(3W - 3), Progress(3x)
// after each column and Complete, all described as "Applying Palette". Throws OrvError (see
// CheckPaletteUsable, or when the sizes differ) before anything is changed.
void ApplyPaletteDiffusion(const Bgr24View& target, const Bgr24View& work, const cPalette& palette,
                           ProgressSink& sink, DiffusionPath path = DiffusionPath::Fastest);

// Nearest-colour mapping of every pixel in place, without diffusion and without events. Throws
// like ApplyPaletteDiffusion.
void MapToPalette(const Bgr24View& picture, const cPalette& palette);

} // namespace orv::imaging
