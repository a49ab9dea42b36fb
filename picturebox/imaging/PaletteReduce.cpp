/*
 * Maps a 24-bit picture to a palette, either pixel by pixel or with error diffusion, after
 * checking that every colour can get an answer. ApplyPaletteDiffusion validates the sizes and the
 * palette, chooses byte or word answer tables and the inner-loop form, then hands over to Diffuse.
 * Diffuse walks bands of kBand columns and blocks of kRows rows. In each block it runs the AVX2
 * staircase over the middle strips where it applies and portable strips elsewhere, then copies the
 * block from the work picture into the target. Shares crossing blocks travel through the per-row
 * right carries and the per-column up carries of DiffusionState.
 */
#include "picturebox/imaging/PaletteReduce.h"

#include "common/core/OrvError.h"
#include "common/core/SteadyClock.h"
#include "picturebox/imaging/CpuFeatures.h"
#include "picturebox/imaging/PaletteCells.h"
#include "picturebox/imaging/PaletteDiffusion.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orv::imaging {

using detail::CellLookup;
using detail::DiffuseStrip;
using detail::DiffusionState;
using detail::kBand;
using detail::kRows;
using detail::kStrip;
#if ORV_X86_VECTOR
using detail::DiffuseWide;
using detail::kWideStrip;
#endif

namespace {

const std::string kApplyingPalette = "Applying Palette";
const std::string kErrorSource = "OrvPictureBox.cImageProcess";

} // namespace

struct PaletteLookup::Impl {
    explicit Impl(const cPalette& palette) : lookup(palette) {}
    // Answers as wide as any palette index needs.
    CellLookup<uint32_t> lookup;
};

PaletteLookup::PaletteLookup(const cPalette& palette) : m_impl(std::make_unique<Impl>(palette)) {}

PaletteLookup::~PaletteLookup() = default;

int32_t PaletteLookup::ClosestIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return m_impl->lookup.Closest(red, green, blue);
}

// ClosestIndex gives 0 where no entry is found. The loop tries all eight mixes of 0 and 255;
// corner 5, for example, is red 255, green 0, blue 255.
void CheckPaletteUsable(const cPalette& palette) {
    if (palette.Count() == 0) {
        throw OrvError(kErrInvalidProcedureCall, "The palette has no entries.", kErrorSource);
    }
    // Only a cube corner can lie at distance 765 from an entry, so the corners are the only
    // colours that can be left without an answer.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const int32_t r = (corner & 4) ? 255 : 0;
        const int32_t g = (corner & 2) ? 255 : 0;
        const int32_t b = (corner & 1) ? 255 : 0;
        if (palette.ClosestIndex(r, g, b) == 0) {
            throw OrvError(kErrInvalidProcedureCall,
                           "The palette has no entry near the colour " + std::to_string(r) + ", " +
                               std::to_string(g) + ", " + std::to_string(b) + ".",
                           kErrorSource);
        }
    }
}

namespace {

// Which form of the wide staircase a pass takes, if any.
enum class WideForm { None, Shifts, BitExtract };

// Portable, or a processor without AVX2 and BMI2, gets no wide form. Fastest picks pext only where
// the processor runs it quickly, while Wide and WideBitExtract choose shifts or pext directly.
WideForm WideFormFor(DiffusionPath path) {
    if (path == DiffusionPath::Portable || !cpu::HasAvx2AndBmi2()) {
        return WideForm::None;
    }
    if (path == DiffusionPath::Fastest) {
        return cpu::BitExtractIsQuick() ? WideForm::BitExtract : WideForm::Shifts;
    }
    return path == DiffusionPath::WideBitExtract ? WideForm::BitExtract : WideForm::Shifts;
}

template <class Lookup>
void Diffuse(const Bgr24View& target, const Bgr24View& work, Lookup& lookup,
             const std::vector<cPalette::Entry>& entries, [[maybe_unused]] WideForm form,
             ProgressSink& sink) {
    const int32_t w = target.width;
    const int32_t h = target.height;
    // Index 0 never occurs (the palette is usable).
    std::vector<uint32_t> colourTable(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Colours are packed blue lowest, green in bits 8-15 and red in 16-23, the order of a
        // pixel's bytes. Entry i goes to slot i + 1 to match the 1-based indices.
        colourTable[i + 1] = entries[i].blue | static_cast<uint32_t>(entries[i].green) << 8 |
                             static_cast<uint32_t>(entries[i].red) << 16;
    }
    // The right carries hold one value per picture row, the up carries one per column of a band;
    // both start at zero.
    DiffusionState<Lookup> state{target.data,
                                 work.data,
                                 target.stride,
                                 work.stride,
                                 w,
                                 lookup,
                                 {lookup.CellStarts(), lookup.Answers(), colourTable.data()},
                                 std::vector<uint64_t>(static_cast<size_t>(h), 0),
                                 std::vector<uint64_t>(static_cast<size_t>(kBand), 0)};
#if ORV_X86_VECTOR
    // The wide path addresses a block's pixels in both pictures by the same 32-bit offsets from
    // its first row.
    const int64_t reach = int64_t{kRows + kWideStrip} * std::abs(target.stride) + int64_t{3} * w;
    // One offset must serve both pictures, so their strides must match. The furthest offset of a
    // block (its rows plus the staircase overhang, plus a row's bytes) must also fit in int32.
    const bool wide = form != WideForm::None && target.stride == work.stride && reach <= INT32_MAX;
#endif
    for (int32_t xb = 0; xb < w; xb += kBand) {
        const int32_t bandEnd = std::min(w, xb + kBand);
        // Up shares restart from zero in each band; right shares reach across bands through the
        // per-row carries.
        std::fill(state.upCarry.begin(), state.upCarry.end(), 0);
#if ORV_X86_VECTOR
        // The first strip of the picture and the last two columns stay on the portable path. The
        // wide part spans whole strips from wideBegin up to min(bandEnd, w - 2), and a remainder
        // of fewer than kWideStrip columns goes to DiffuseStrip.
        const int32_t wideBegin = xb == 0 ? kStrip : xb;
        const int32_t wideStrips =
            wide ? std::max(0, (std::min(bandEnd, w - 2) - wideBegin) / kWideStrip) : 0;
#endif
        for (int32_t y0 = 0; y0 < h; y0 += kRows) {
            const int32_t rows = std::min(kRows, h - y0);
            int32_t x0 = xb;
#if ORV_X86_VECTOR
            // The staircase's columns start one row apart, so it needs at least kWideStrip rows. A
            // shorter block, such as a short last block, runs entirely as portable strips.
            if (wideStrips > 0 && rows >= kWideStrip) {
                for (; x0 < wideBegin; x0 += kStrip) {
                    DiffuseStrip(state, xb, x0, std::min(kStrip, wideBegin - x0), y0, rows);
                }
                if (form == WideForm::BitExtract) {
                    DiffuseWide<true>(state, xb, wideBegin, wideStrips, y0, rows);
                } else {
                    DiffuseWide<false>(state, xb, wideBegin, wideStrips, y0, rows);
                }
                x0 = wideBegin + wideStrips * kWideStrip;
            }
#endif
            for (; x0 < bandEnd; x0 += kStrip) {
                DiffuseStrip(state, xb, x0, std::min(kStrip, bandEnd - x0), y0, rows);
            }
            // The block is final and no later step reads its pixels of the picture: copy it
            // back while it is in the caches.
            for (int32_t y = y0; y < y0 + rows; ++y) {
                std::memcpy(target.Pixel(xb, y), work.Pixel(xb, y),
                            static_cast<size_t>(3 * (bandEnd - xb)));
            }
        }
        // Progress is raised for each column only once the whole band is done, as 3x, reaching 3w
        // - 3 at the last column as InitProgress announced.
        for (int32_t x = xb; x < bandEnd; ++x) {
            sink.Progress(3 * x, kApplyingPalette);
        }
    }
}

} // namespace

void ApplyPaletteDiffusion(const Bgr24View& target, const Bgr24View& work, const cPalette& palette,
                           ProgressSink& sink, DiffusionPath path) {
    if (target.width != work.width || target.height != work.height) {
        throw OrvError(kErrInvalidProcedureCall,
                       "The work picture must have the size of the picture.", kErrorSource);
    }
    CheckPaletteUsable(palette);
    const int64_t start = SteadyMilliseconds();
    const int32_t w = target.width;
    sink.InitProgress(3 * w - 3, kApplyingPalette);
    const WideForm form = WideFormFor(path);
    // Byte answers keep the tables small whenever the palette allows.
    if (palette.Count() <= UINT8_MAX) {
        CellLookup<uint8_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), form, sink);
    } else {
        CellLookup<uint32_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), form, sink);
    }
    sink.Complete(static_cast<int32_t>(SteadyMilliseconds() - start), kApplyingPalette);
}

void MapToPalette(const Bgr24View& picture, const cPalette& palette) {
    CheckPaletteUsable(palette);
    CellLookup<uint32_t> lookup(palette);
    const std::vector<cPalette::Entry>& entries = palette.Entries();
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* p = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x, p += 3) {
            const cPalette::Entry& e =
                entries[static_cast<size_t>(lookup.Closest(p[2], p[1], p[0]) - 1)];
            p[0] = e.blue;
            p[1] = e.green;
            p[2] = e.red;
        }
    }
}

} // namespace orv::imaging
