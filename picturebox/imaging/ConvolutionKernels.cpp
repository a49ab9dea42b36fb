/*
 * Analyses a kernel once, in ConvolutionPlan's constructor: its nonzero taps, the range its sums
 * can take, a shape and an output method. Run then applies the plan to 24- or 32-bit BGR rows
 * within the given bounds. The shape picks the loop: running column sums for box-like kernels, a
 * fixed nine-tap loop, a saturating subtraction for a two-tap difference, or generic tap
 * accumulation in 16, 32 or 64 bits. Each row's sums go through Store, which makes bytes by
 * clamping, by an exact multiply-high division, by a lookup table or by plain division; Finish
 * then applies the grey, unsharp and opaque steps. The loops read up to half the kernel size
 * beyond the range, so src must hold pixels that far around it.
 */
#include "picturebox/imaging/ConvolutionKernels.h"

#include "picturebox/imaging/ConvolutionDivide.h"
#include "picturebox/imaging/CpuFeatures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace orv::imaging {

namespace {

// This is the largest lo..hi span the Table output accepts; a wider span falls back to Divide.
constexpr int64_t kTableLimit = int64_t{1} << 20;

uint8_t ClampToByte(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// The quotient the pass defines: truncating division, and 0 where the division cannot be made.
uint8_t DivideAndClamp(int64_t sum, int32_t weight) {
    // Division truncates toward zero before the clamp: -7 / 2 gives -3 and then 0, while 600 / 2
    // gives 300 and then 255.
    return weight == 0 ? uint8_t{0} : ClampToByte(sum / weight);
}

bool IsBox5(const std::vector<int32_t>& cells, int32_t size) {
    return size == 5 && std::all_of(cells.begin(), cells.end(), [](int32_t c) { return c == 1; });
}

// The 5x5 soften kernel: centre 12, the ring around it 2, the outer ring 1.
bool IsSoften5(const std::vector<int32_t>& cells, int32_t size) {
    if (size != 5) {
        return false;
    }
    for (int32_t dx = -2; dx <= 2; ++dx) {
        for (int32_t dy = -2; dy <= 2; ++dy) {
            // ring is the Chebyshev distance from the centre, so 3 - ring is 2 on the inner ring
            // and 1 on the outer ring.
            const int32_t ring = std::max(std::abs(dx), std::abs(dy));
            const int32_t expected = ring == 0 ? 12 : 3 - ring;
            // This uses the same dx-major indexing as the plan constructor; the expected kernel is
            // symmetric, so the order does not matter here.
            if (cells[static_cast<size_t>((dx + 2) * 5 + dy + 2)] != expected) {
                return false;
            }
        }
    }
    return true;
}

// The 16-bit sums of one output row of a 3x3 kernel: r0, r1, r2 are the rows y - 1, y, y + 1
// from the first output byte on, B bytes a pixel; c holds the cells row by row (dy outer, dx
// inner). Written for the vectoriser: sums and products wrap exactly in 16 bits because every
// sum of the kernel fits in 16 bits.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void Sums3x3(const uint8_t* __restrict r0, const uint8_t* __restrict r1,
                                   const uint8_t* __restrict r2, int16_t* __restrict sums,
                                   int32_t n, const std::array<int16_t, 9>& c) {
    const int16_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4], c5 = c[5], c6 = c[6],
                  c7 = c[7], c8 = c[8];
    for (int32_t i = 0; i < n; ++i) {
        // For B = 3, index i - 3 is the same channel one pixel to the left, so each row pointer
        // needs one readable pixel before and after its n bytes.
        sums[i] = static_cast<int16_t>(c0 * r0[i - B] + c1 * r0[i] + c2 * r0[i + B] +
                                       c3 * r1[i - B] + c4 * r1[i] + c5 * r1[i + B] +
                                       c6 * r2[i - B] + c7 * r2[i] + c8 * r2[i + B]);
    }
}

// Running column sums of byte rows: v += in, and v += add - sub to slide the window one row.
ORV_PIXEL_LOOP_CLONES void AddRowToSums(uint16_t* __restrict v, const uint8_t* __restrict in,
                                        int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // At most five rows are added, 5 x 255 = 1275, so the uint16_t never wraps.
        v[i] = static_cast<uint16_t>(v[i] + in[i]);
    }
}

ORV_PIXEL_LOOP_CLONES void SlideSums(uint16_t* __restrict v, const uint8_t* __restrict add,
                                     const uint8_t* __restrict sub, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // The arithmetic runs in int, and the window sum after the slide is again between 0 and
        // 1275, so the cast is exact.
        v[i] = static_cast<uint16_t>(v[i] + add[i] - sub[i]);
    }
}

// ring x (three neighbouring column sums) + centre coefficient x centre byte.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void Box3CentreSums(const uint16_t* __restrict v,
                                          const uint8_t* __restrict centre, int16_t ring,
                                          int16_t centreCoef, int16_t* __restrict s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // v starts one pixel left of the output, so v[i], v[i + B] and v[i + 2B] are the column
        // sums at x - 1, x and x + 1.
        s[i] =
            static_cast<int16_t>(ring * (v[i] + v[i + B] + v[i + 2 * B]) + centreCoef * centre[i]);
    }
}

// Five neighbouring column sums of the 5x5 box.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void Box5Sums(const uint16_t* __restrict v5, uint16_t* __restrict s,
                                    int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        s[i] = static_cast<uint16_t>(v5[i] + v5[i + B] + v5[i + 2 * B] + v5[i + 3 * B] +
                                     v5[i + 4 * B]);
    }
}

// The 5x5 soften sums in one sweep: the 5x5 box, the 3x3 box and ten times the centre.
template <int32_t B>
ORV_PIXEL_LOOP_CLONES void Soften5Sums(const uint16_t* __restrict v5, const uint16_t* __restrict v3,
                                       const uint8_t* __restrict centre, uint16_t* __restrict s,
                                       int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // The outer columns take only the five-row sums, while the inner three also add the
        // three-row sums. That gives weight 2 on the inner ring and 1 + 1 + 10 = 12 at the centre.
        // The largest sum, 44 x 255 = 11220, fits in 16 bits.
        s[i] = static_cast<uint16_t>(v5[i] + v5[i + 4 * B] + (v5[i + B] + v3[i + B]) +
                                     (v5[i + 2 * B] + v3[i + 2 * B]) +
                                     (v5[i + 3 * B] + v3[i + 3 * B]) + 10 * centre[i]);
    }
}

// Slides the five-row and the three-row column sums down one row together.
ORV_PIXEL_LOOP_CLONES void SlideSums53(uint16_t* __restrict v5, uint16_t* __restrict v3,
                                       const uint8_t* __restrict add5,
                                       const uint8_t* __restrict add3,
                                       const uint8_t* __restrict sub3,
                                       const uint8_t* __restrict sub5, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        v5[i] = static_cast<uint16_t>(v5[i] + add5[i] - sub5[i]);
        v3[i] = static_cast<uint16_t>(v3[i] + add3[i] - sub3[i]);
    }
}

// One pixel's byte minus another's, 0 where it would be negative.
ORV_PIXEL_LOOP_CLONES void DifferenceRow(const uint8_t* __restrict plus,
                                         const uint8_t* __restrict minus, uint8_t* __restrict out,
                                         int32_t n, uint8_t grey) {
    for (int32_t i = 0; i < n; ++i) {
        // When difference + grey wraps, sum < difference holds and the byte saturates to 255. For
        // example, difference 150 plus grey 127 wraps to 21, which gives 255.
        const auto difference = static_cast<uint8_t>(plus[i] > minus[i] ? plus[i] - minus[i] : 0);
        const auto sum = static_cast<uint8_t>(difference + grey);
        out[i] = sum < difference ? uint8_t{255} : sum;
    }
}

ORV_PIXEL_LOOP_CLONES void UnSharpRow(const uint8_t* __restrict centre, uint8_t* __restrict out,
                                      int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // out holds the filtered value on entry, and the result is twice the centre minus it:
        // centre 100 and filtered 90 give 110.
        out[i] = static_cast<uint8_t>(std::clamp(2 * centre[i] - out[i], 0, 255));
    }
}

// Sets the fourth byte of each of n / 4 pixels to 0xFF.
ORV_PIXEL_LOOP_CLONES void OpaqueRow(uint8_t* out, int32_t n) {
    // Indices 3, 7, 11 and so on are the fourth byte of each 4-byte pixel, since the row starts on
    // a pixel boundary.
    for (int32_t i = 3; i < n; i += 4) {
        out[i] = 0xFF;
    }
}

} // namespace

ORV_PIXEL_LOOP_CLONES void AddGreyRow(uint8_t* row, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Saturating: 200 becomes 255 and 0 becomes 127.
        row[i] = static_cast<uint8_t>(std::min(row[i] + 127, 255));
    }
}

ConvolutionPlan::ConvolutionPlan(const std::vector<int32_t>& cells, int32_t size, int32_t weight,
                                 ConvolutionFinish finish)
    : m_half(size / 2), m_weight(weight), m_finish(finish) {
    // Cells are read with dx selecting a block of size entries and dy the entry within it. m_lo
    // and m_hi add up each negative and each positive coefficient times 255, the extreme sums that
    // bytes can give. For example, four -1 cells and a centre of 5 give lo = -1020 and hi = 1275.
    for (int32_t dx = -m_half; dx <= m_half; ++dx) {
        for (int32_t dy = -m_half; dy <= m_half; ++dy) {
            const int32_t c = cells[static_cast<size_t>((dx + m_half) * size + dy + m_half)];
            if (c != 0) {
                m_taps.push_back({dx, dy, c});
                (c < 0 ? m_lo : m_hi) += int64_t{c} * 255;
            }
        }
    }

    // Every partial sum of the taps also lies within [m_lo, m_hi], so bound decides which
    // accumulator width can never overflow.
    const int64_t bound = std::max(-m_lo, m_hi);
    const bool equalRing = size == 3 && std::all_of(cells.begin(), cells.end(), [&](int32_t c) {
                               return &c == &cells[4] || c == cells[0];
                           });
    // Box3Centre computes with 16-bit signed sums, so it is only chosen when the bound fits them.
    if (equalRing && bound <= std::numeric_limits<int16_t>::max()) {
        m_shape = Shape::Box3Centre;
        m_ring = static_cast<int16_t>(cells[0]);
        m_centre = static_cast<int16_t>(cells[4] - cells[0]);
    } else if (IsBox5(cells, size)) {
        m_shape = Shape::Box5;
    } else if (IsSoften5(cells, size)) {
        m_shape = Shape::Soften5;
    } else if (weight == 1 && m_taps.size() == 2 && m_taps[0].c == -m_taps[1].c &&
               std::abs(m_taps[0].c) == 1) {
        // One pixel minus another, undivided: the clamped difference is a saturating subtraction.
        m_shape = Shape::Difference;
    } else if (bound <= std::numeric_limits<int16_t>::max()) {
        // The generic accumulators come last, each chosen by the narrowest width that holds the
        // bound.
        m_shape = Shape::Sum16;
    } else if (bound <= std::numeric_limits<int32_t>::max()) {
        m_shape = Shape::Sum32;
    } else {
        m_shape = Shape::Sum64;
    }

    // Sums3x3 wants dy-outer order, so the dx-major cells are transposed into m_cells3x3; this
    // happens only for size 3.
    for (int32_t dy = -1; dy <= 1 && size == 3; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            m_cells3x3[static_cast<size_t>((dy + 1) * 3 + dx + 1)] =
                static_cast<int16_t>(cells[static_cast<size_t>((dx + 1) * 3 + dy + 1)]);
        }
    }
    // A weight of 1 needs no division; the sums are only clamped to 0..255.
    if (weight == 1) {
        m_output = Output::Clamp;
        return;
    }
    // A positive weight maps every negative sum to 0 whether the quotient is truncated or
    // floored, so only sums 0..hi need the exact quotient.
    if (weight > 0 && m_hi <= std::numeric_limits<uint16_t>::max()) {
        // Shifts are tried from 0 upward, and the first exact one is kept. Example: weight 9 with
        // m_hi 2295 (nine cells of 1) at shift 0 gives mul = ceil(65536 / 9) = 7282. Then s = 2295
        // gives 2295 x 7282 >> 16 = 255, which equals 2295 / 9.
        for (int32_t shift = 0; shift < 16 && m_output != Output::MulHigh; ++shift) {
            const uint64_t mul = ((uint64_t{1} << (16 + shift)) + weight - 1) / weight;
            // mul must fit the 16-bit multiply-high of DivideRow, and a larger shift only makes
            // mul larger, so the search ends here.
            if (mul > std::numeric_limits<uint16_t>::max()) {
                break;
            }
            bool exact = true;
            // Exactness is checked over every sum from 0 to m_hi, at most 65536 values per shift.
            for (int64_t s = 0; s <= m_hi && exact; ++s) {
                exact = static_cast<int64_t>((static_cast<uint64_t>(s) * mul) >> (16 + shift)) ==
                        s / weight;
            }
            if (exact) {
                m_output = Output::MulHigh;
                m_mul = static_cast<uint32_t>(mul);
                m_shift = shift;
            }
        }
        if (m_output == Output::MulHigh) {
            return;
        }
    }
    // The table covers every sum from m_lo to m_hi and holds DivideAndClamp of each, so negative
    // weights and weight 0 are handled too.
    if (m_hi - m_lo < kTableLimit) {
        m_output = Output::Table;
        m_table.resize(static_cast<size_t>(m_hi - m_lo + 1));
        for (int64_t s = m_lo; s <= m_hi; ++s) {
            m_table[static_cast<size_t>(s - m_lo)] = DivideAndClamp(s, weight);
        }
        return;
    }
    // Spans of 2^20 or more divide each sum in Store.
    m_output = Output::Divide;
}

template <PixelLayout L, class T>
void ConvolutionPlan::Store(const T* __restrict sums, const uint8_t* centre,
                            uint8_t* __restrict out, int32_t n) const {
    switch (m_output) {
    case Output::Clamp:
        for (int32_t i = 0; i < n; ++i) {
            out[i] = static_cast<uint8_t>(std::clamp<T>(sums[i], 0, 255));
        }
        break;
    case Output::MulHigh: {
        // The Box5 and Soften5 sums are uint16_t but never exceed 11220, so reading them as
        // int16_t keeps their value for the vector division.
        if constexpr (sizeof(T) == 2) {
            DivideRow(reinterpret_cast<const int16_t*>(sums), out, n, static_cast<uint16_t>(m_mul),
                      m_shift);
            break;
        }
        const uint32_t mul = m_mul;
        const int32_t shift = m_shift;
        for (int32_t i = 0; i < n; ++i) {
            // Wider sums follow DivideRowPlain. MulHigh is only chosen when m_hi is at most 65535,
            // so the cast to 16 bits keeps every non-negative sum.
            const uint32_t s = static_cast<uint16_t>(std::max<T>(sums[i], 0));
            const uint32_t q = static_cast<uint16_t>((s * mul) >> 16) >> shift;
            out[i] = static_cast<uint8_t>(std::min<uint32_t>(q, 255));
        }
        break;
    }
    case Output::Table: {
        // The table pointer is shifted by m_lo so a sum indexes it directly: with m_lo = -1020,
        // sum -1020 reads entry 0.
        const uint8_t* table = m_table.data() - m_lo;
        for (int32_t i = 0; i < n; ++i) {
            out[i] = table[sums[i]];
        }
        break;
    }
    case Output::Divide:
        for (int32_t i = 0; i < n; ++i) {
            out[i] = DivideAndClamp(sums[i], m_weight);
        }
        break;
    }
    // Finish runs on the bytes of every output method, after the division and clamp.
    Finish<L>(centre, out, n);
}

template <PixelLayout L>
void ConvolutionPlan::Finish(const uint8_t* centre, uint8_t* out, int32_t n) const {
    switch (m_finish) {
    case ConvolutionFinish::Plain:
        break;
    case ConvolutionFinish::AddGrey:
        AddGreyRow(out, n);
        break;
    case ConvolutionFinish::UnSharp:
        UnSharpRow(centre, out, n);
        break;
    }
    // This runs last, so any finish step that changed the fourth byte is overwritten with 0xFF.
    if constexpr (L == PixelLayout::Bgrx32) {
        OpaqueRow(out, n);
    }
}

template <PixelLayout L>
void ConvolutionPlan::Run3x3(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                             int32_t xBegin, int32_t xEnd, int32_t yBegin, int32_t yEnd) const {
    constexpr int32_t B = kBytesPerPixel<L>;
    // n counts bytes, not pixels. Each channel, including the fourth byte of 32-bit pixels, is
    // summed on its own.
    const int32_t n = B * (xEnd - xBegin);
    std::vector<int16_t> sums(static_cast<size_t>(n));
    for (int32_t y = yBegin; y < yEnd; ++y) {
        Sums3x3<B>(src.Pixel(xBegin, y - 1), src.Pixel(xBegin, y), src.Pixel(xBegin, y + 1),
                   sums.data(), n, m_cells3x3);
        Store<L>(sums.data(), src.Pixel(xBegin, y), dst.Pixel(xBegin, y), n);
    }
}

template <class T, PixelLayout L>
void ConvolutionPlan::RunTaps(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                              int32_t xBegin, int32_t xEnd, int32_t yBegin, int32_t yEnd) const {
    const int32_t n = kBytesPerPixel<L> * (xEnd - xBegin);
    std::vector<T> acc(static_cast<size_t>(n));
    T* __restrict a = acc.data();
    for (int32_t y = yBegin; y < yEnd; ++y) {
        // acc is reused across rows and must start from zero for each one.
        std::fill(acc.begin(), acc.end(), T{0});
        for (const Tap& tap : m_taps) {
            const uint8_t* __restrict in = src.Pixel(xBegin + tap.dx, y + tap.dy);
            const T c = static_cast<T>(tap.c);
            // Coefficients of 1 and -1 add or subtract the byte without a multiply.
            if (tap.c == 1) {
                for (int32_t i = 0; i < n; ++i) {
                    a[i] = static_cast<T>(a[i] + in[i]);
                }
            } else if (tap.c == -1) {
                for (int32_t i = 0; i < n; ++i) {
                    a[i] = static_cast<T>(a[i] - in[i]);
                }
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    a[i] = static_cast<T>(a[i] + c * static_cast<T>(in[i]));
                }
            }
        }
        Store<L>(a, src.Pixel(xBegin, y), dst.Pixel(xBegin, y), n);
    }
}

// Running vertical sums of three rows, then horizontal sums of those: ring x box + centre
// x the centre pixel. Every partial value lies within the kernel's 16-bit bound.
template <PixelLayout L>
void ConvolutionPlan::RunBox3Centre(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                                    int32_t xBegin, int32_t xEnd, int32_t yBegin,
                                    int32_t yEnd) const {
    constexpr int32_t B = kBytesPerPixel<L>;
    const int32_t n = B * (xEnd - xBegin);
    // The column sums span one extra pixel on each side of the output for the horizontal
    // three-sum.
    const int32_t nIn = n + 2 * B;
    std::vector<uint16_t> v3(static_cast<size_t>(nIn), 0);
    std::vector<int16_t> sums(static_cast<size_t>(n));
    auto row = [&](int32_t y) { return src.Pixel(xBegin - 1, y); };
    for (int32_t dy = -1; dy <= 1; ++dy) {
        // Seeds the column sums with rows yBegin - 1 to yBegin + 1.
        AddRowToSums(v3.data(), row(yBegin + dy), nIn);
    }
    for (int32_t y = yBegin; y < yEnd; ++y) {
        Box3CentreSums<B>(v3.data(), row(y) + B, m_ring, m_centre, sums.data(), n);
        Store<L>(sums.data(), src.Pixel(xBegin, y), dst.Pixel(xBegin, y), n);
        if (y + 1 < yEnd) {
            // Swaps row y - 1 for row y + 2, leaving rows y to y + 2 for the next output row. The
            // slide is skipped after the last row so that no row past yEnd is read.
            SlideSums(v3.data(), row(y + 2), row(y - 1), nIn);
        }
    }
}

// Running vertical sums of five (and, for soften, three) rows, then horizontal sums of those;
// the 5x5 soften kernel is the 5x5 box plus the 3x3 box plus ten times the centre.
template <PixelLayout L>
void ConvolutionPlan::RunBox5(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                              int32_t xBegin, int32_t xEnd, int32_t yBegin, int32_t yEnd,
                              bool soften) const {
    constexpr int32_t B = kBytesPerPixel<L>;
    const int32_t n = B * (xEnd - xBegin);
    const int32_t nIn = n + 4 * B;
    std::vector<uint16_t> v5(static_cast<size_t>(nIn), 0);
    std::vector<uint16_t> v3(static_cast<size_t>(nIn), 0);
    std::vector<uint16_t> sums(static_cast<size_t>(n));
    // Leaves two pixels of margin on each side for the horizontal five-sum.
    auto row = [&](int32_t y) { return src.Pixel(xBegin - 2, y); };
    for (int32_t dy = -2; dy <= 2; ++dy) {
        AddRowToSums(v5.data(), row(yBegin + dy), nIn);
        // The three-row sums take only the middle three of the five seed rows.
        if (soften && dy >= -1 && dy <= 1) {
            AddRowToSums(v3.data(), row(yBegin + dy), nIn);
        }
    }
    for (int32_t y = yBegin; y < yEnd; ++y) {
        if (soften) {
            Soften5Sums<B>(v5.data(), v3.data(), row(y) + 2 * B, sums.data(), n);
        } else {
            Box5Sums<B>(v5.data(), sums.data(), n);
        }
        Store<L>(sums.data(), src.Pixel(xBegin, y), dst.Pixel(xBegin, y), n);
        if (y + 1 < yEnd) {
            if (soften) {
                // The five-row window drops y - 2 and gains y + 3, while the three-row window
                // drops y - 1 and gains y + 2.
                SlideSums53(v5.data(), v3.data(), row(y + 3), row(y + 2), row(y - 1), row(y - 2),
                            nIn);
            } else {
                SlideSums(v5.data(), row(y + 3), row(y - 2), nIn);
            }
        }
    }
}

template <PixelLayout L>
void ConvolutionPlan::RunDifference(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                                    int32_t xBegin, int32_t xEnd, int32_t yBegin,
                                    int32_t yEnd) const {
    // Shape Difference guarantees one tap of +1 and one of -1, and whichever is positive is the
    // minuend.
    const Tap& plus = m_taps[0].c > 0 ? m_taps[0] : m_taps[1];
    const Tap& minus = m_taps[0].c > 0 ? m_taps[1] : m_taps[0];
    const int32_t n = kBytesPerPixel<L> * (xEnd - xBegin);
    // Grey is added in the same sweep: a second sweep over a whole row would read it back from
    // the second-level cache.
    const bool addGrey = m_finish == ConvolutionFinish::AddGrey;
    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint8_t* out = dst.Pixel(xBegin, y);
        DifferenceRow(src.Pixel(xBegin + plus.dx, y + plus.dy),
                      src.Pixel(xBegin + minus.dx, y + minus.dy), out, n, addGrey ? 127 : 0);
        // With grey already added, Finish is skipped so grey is not added twice, but 32-bit rows
        // still need the opaque fourth byte.
        if (!addGrey) {
            Finish<L>(src.Pixel(xBegin, y), out, n);
        } else if constexpr (L == PixelLayout::Bgrx32) {
            OpaqueRow(out, n);
        }
    }
}

template <PixelLayout L>
void ConvolutionPlan::RunLayout(const LayoutConstView<L>& src, const LayoutView<L>& dst,
                                int32_t xBegin, int32_t xEnd, int32_t yBegin, int32_t yEnd) const {
    // An empty or inverted range writes nothing and reads no row.
    if (xEnd <= xBegin || yEnd <= yBegin) {
        return;
    }
    switch (m_shape) {
    case Shape::Box3Centre:
        RunBox3Centre(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case Shape::Box5:
        RunBox5(src, dst, xBegin, xEnd, yBegin, yEnd, false);
        break;
    case Shape::Soften5:
        RunBox5(src, dst, xBegin, xEnd, yBegin, yEnd, true);
        break;
    case Shape::Difference:
        RunDifference(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case Shape::Sum16:
        // m_half of 1 means a 3x3 kernel, which has its own fixed nine-tap loop.
        if (m_half == 1) {
            Run3x3(src, dst, xBegin, xEnd, yBegin, yEnd);
            break;
        }
        RunTaps<int16_t, L>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case Shape::Sum32:
        RunTaps<int32_t, L>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    case Shape::Sum64:
        RunTaps<int64_t, L>(src, dst, xBegin, xEnd, yBegin, yEnd);
        break;
    }
}

void ConvolutionPlan::Run(const Bgr24ConstView& src, const Bgr24View& dst, int32_t xBegin,
                          int32_t xEnd, int32_t yBegin, int32_t yEnd) const {
    // Three bytes a pixel, with no opaque step.
    RunLayout<PixelLayout::Bgr24>(src, dst, xBegin, xEnd, yBegin, yEnd);
}

void ConvolutionPlan::Run(const Bgrx32ConstView& src, const Bgrx32View& dst, int32_t xBegin,
                          int32_t xEnd, int32_t yBegin, int32_t yEnd) const {
    // Four bytes a pixel; every written row gets its fourth byte set to 0xFF.
    RunLayout<PixelLayout::Bgrx32>(src, dst, xBegin, xEnd, yBegin, yEnd);
}

} // namespace orv::imaging
