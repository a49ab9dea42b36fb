#pragma once
// The integer convolution pass on bottom-up pixels, 24-bit DIB rows or 32-bit picture rows seen
// bottom-up: each channel of an output pixel is
// the sum over the kernel of the neighbouring pixels' same channel times the cell, divided by
// the weight (integer division truncating toward zero; a weight of 0 gives 0) and clamped to
// 0..255. A cell's y offset is a row offset in the bottom-up buffer (+1 = one line up). In
// 32-bit rows the fourth byte of each pixel goes through the same arithmetic as the others (the
// loops stay plain byte sweeps) and is then set to 0xFF, as painting a DIB onto a picture does.
//
// The plan looks at the kernel once and picks the cheapest exact way to compute it: running
// box sums for 3x3 kernels with equal outer cells (blur, soften, sharpen), the 5x5 box and the
// 5x5 soften kernel, a saturating byte difference for one pixel minus another with weight 1
// (emboss), 16-bit sums for small kernels, wider sums otherwise; the division is a
// multiply-high when that is exact over every possible sum, else a table or a plain division.

#include "picturebox/imaging/PixelView.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv::imaging {

// What becomes of each output byte q of the pass before it is stored: nothing, 127 added
// (emboss: flat areas come out mid grey), or twice the centre pixel's byte minus q (un-sharp
// masking against the blurred picture); clamped to 0..255.
enum class ConvolutionFinish { Plain, AddGrey, UnSharp };

// Adds 127 to each of n bytes, clamped to 255.
void AddGreyRow(uint8_t* row, int32_t n);

class ConvolutionPlan {
public:
    // cells holds size x size coefficients, column offset outer: cell (dx, dy) is at
    // (dx + half) * size + (dy + half). size is odd and at least 1.
    ConvolutionPlan(const std::vector<int32_t>& cells, int32_t size, int32_t weight,
                    ConvolutionFinish finish = ConvolutionFinish::Plain);

    int32_t Half() const { return m_half; }

    // Writes pixels (x, y) for x in [xBegin, xEnd), y in [yBegin, yEnd) of dst from src; every
    // such pixel must lie at least Half() from each edge. Safe to call from several threads on
    // disjoint output ranges.
    void Run(const Bgr24ConstView& src, const Bgr24View& dst, int32_t xBegin, int32_t xEnd,
             int32_t yBegin, int32_t yEnd) const;
    void Run(const Bgrx32ConstView& src, const Bgrx32View& dst, int32_t xBegin, int32_t xEnd,
             int32_t yBegin, int32_t yEnd) const;

private:
    enum class Shape { Box3Centre, Box5, Soften5, Difference, Sum16, Sum32, Sum64 };
    enum class Output { Clamp, MulHigh, Table, Divide };

    struct Tap {
        int32_t dx;
        int32_t dy;
        int32_t c;
    };

    template <PixelLayout L>
    void RunLayout(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                   int32_t xEnd, int32_t yBegin, int32_t yEnd) const;
    template <PixelLayout L>
    void Run3x3(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                int32_t xEnd, int32_t yBegin, int32_t yEnd) const;
    template <class T, PixelLayout L>
    void RunTaps(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd) const;
    template <PixelLayout L>
    void RunBox3Centre(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                       int32_t xEnd, int32_t yBegin, int32_t yEnd) const;
    template <PixelLayout L>
    void RunBox5(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd, bool soften) const;
    template <PixelLayout L>
    void RunDifference(const LayoutConstView<L>& src, const LayoutView<L>& dst, int32_t xBegin,
                       int32_t xEnd, int32_t yBegin, int32_t yEnd) const;
    // Applies m_finish to n output bytes, then makes 32-bit pixels opaque; centre is the source
    // row from the first output pixel on.
    template <PixelLayout L>
    void Finish(const uint8_t* centre, uint8_t* out, int32_t n) const;
    // The output bytes of one row from its sums, finished; centre is the source row from the
    // first output pixel on.
    template <PixelLayout L, class T>
    void Store(const T* __restrict sums, const uint8_t* centre, uint8_t* __restrict out,
               int32_t n) const;

    int32_t m_half = 0;
    int32_t m_weight = 0;
    Shape m_shape = Shape::Sum64;
    Output m_output = Output::Divide;
    ConvolutionFinish m_finish = ConvolutionFinish::Plain;
    std::vector<Tap> m_taps;
    // A 3x3 kernel's cells row by row (dy = -1..1 outer, dx inner).
    std::array<int16_t, 9> m_cells3x3{};
    // A 3x3 kernel whose eight outer cells are equal: m_ring x (3x3 box) + m_centre x centre.
    int16_t m_ring = 0;
    int16_t m_centre = 0;
    // Multiply-high divider: q = (s * m_mul) >> (16 + m_shift) for 0 <= s <= m_hi.
    uint32_t m_mul = 0;
    int32_t m_shift = 0;
    int64_t m_lo = 0;
    int64_t m_hi = 0;
    std::vector<uint8_t> m_table;
};

} // namespace orv::imaging
