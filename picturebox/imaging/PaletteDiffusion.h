#pragma once
// The error diffusion of the palette pass, shared by its portable and its wide (AVX2) form and
// driven by ApplyPaletteDiffusion.

#include "picturebox/imaging/CpuFeatures.h"
#include "picturebox/imaging/PaletteCells.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::imaging::detail {

// Order of the diffusion. Pixel (x, y) needs only the share from its left neighbour (x - 1, y)
// and the one from below (x, y - 1), and it always adds them in that order (both wait aside
// until the pixel is mapped), so any order that visits the left and lower neighbours first
// gives the bytes of the plain column-by-column pass. The pass walks bands of kBand columns; inside
// a band, blocks of kRows rows; inside a block, strips of kStrip columns as a staircase (column x
// one row behind column x - 1), which gives the processor kStrip independent chains of work. A
// block's rows stay in the caches and address translation buffers while the strips cross it.
// Progress is raised, in order, for the columns of each finished band. Where the processor has
// AVX2, the strips between the picture's first and last two columns take the wide path below.
constexpr int32_t kStrip = 8;
constexpr int32_t kBand = 1024;
constexpr int32_t kRows = 64;

// The tables one pixel is mapped with, held by the pass in locals.
template <class Answer>
struct MapTables {
    const int32_t* cellStart;
    const Answer* answers;
    const uint32_t* colours; // b | g << 8 | r << 16 by palette index
};

// What the strips of one pass share: the pictures, the tables, and the shares waiting between
// strips (per row, the share the last column of a strip sends to the first column of the next
// one; per column of the band, the share its last pixel of a block sends up).
template <class Lookup>
struct DiffusionState {
    const uint8_t* tData;
    uint8_t* wData;
    std::ptrdiff_t tStride;
    std::ptrdiff_t wStride;
    int32_t width;
    Lookup& lookup;
    MapTables<typename Lookup::AnswerType> tables;
    std::vector<uint64_t> rightCarry;
    std::vector<uint64_t> upCarry;
};

// Rows [y0, y0 + rows) of the n columns (at most kStrip) from x0 of the band starting at xb, as
// a staircase, with SSE2 where there is and plain integers elsewhere.
template <class Lookup>
void DiffuseStrip(DiffusionState<Lookup>& state, int32_t xb, int32_t x0, int32_t n, int32_t y0,
                  int32_t rows);

extern template void DiffuseStrip(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t, int32_t,
                                  int32_t, int32_t);
extern template void DiffuseStrip(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t, int32_t,
                                  int32_t, int32_t);

#if ORV_X86_VECTOR

// The wide path: kWideGroups groups of eight columns run as one staircase of kWideStrip
// columns, a step's pixels (one per column, on an anti-diagonal) held in AVX2 registers with
// the pixel arithmetic and the share rules worked out together; only the loads, the three table
// reads and the stores go pixel by pixel (gathers are slower). Where pext is quick, it finds
// each colour's cell and place on the way to the table reads: that takes the vector shifts out
// of the chain that runs from one step to the next.
// Consecutive strips of a block run without a break: while column k of a strip finishes its last
// rows, the columns before it already start the next strip (column x + kWideStrip waits only for
// column x + kWideStrip - 1), so every step but those at the start and the end of the run has all
// columns busy.
constexpr int32_t kWideGroups = 2;
constexpr int32_t kWideStrip = 8 * kWideGroups;

// The functions of the wide path are compiled for AVX2 and BMI2 whatever the build targets.
#define ORV_WIDE [[gnu::target("avx2,bmi2")]]

// Strips of kWideStrip columns from column xa (`strips` of them) over rows [y0, y0 + rows),
// rows >= kWideStrip, in the band starting at xb; every column lies in 1..W - 3, where every
// share is allowed. kBitExtract: each colour's cell and place found with pext. The processor
// must have AVX2 and BMI2.
template <bool kBitExtract, class Lookup>
ORV_WIDE void DiffuseWide(DiffusionState<Lookup>& state, int32_t xb, int32_t xa, int32_t strips,
                          int32_t y0, int32_t rows);

extern template void DiffuseWide<false>(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t,
                                        int32_t, int32_t, int32_t);
extern template void DiffuseWide<true>(DiffusionState<CellLookup<uint8_t>>&, int32_t, int32_t,
                                       int32_t, int32_t, int32_t);
extern template void DiffuseWide<false>(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t,
                                        int32_t, int32_t, int32_t);
extern template void DiffuseWide<true>(DiffusionState<CellLookup<uint32_t>>&, int32_t, int32_t,
                                       int32_t, int32_t, int32_t);

#endif

} // namespace orv::imaging::detail
