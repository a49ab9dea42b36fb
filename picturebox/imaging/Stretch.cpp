#include "picturebox/imaging/Stretch.h"

#include "picturebox/imaging/ConvolutionStrips.h"
#include "picturebox/imaging/StretchAxis.h"
#include "picturebox/imaging/StretchRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orv::imaging {

namespace {

using detail::AxisTaps;
using detail::Span;

static_assert(std::endian::native == std::endian::little,
              "the 32-bit pixel loads assume little-endian byte order");

constexpr uint32_t kOpaque = 0xFF000000u;

// The visible part of the displayed rectangle, in destination pixels.
struct Visible {
    Span cols;
    Span rows;
    bool Empty() const { return cols.Size() == 0 || rows.Size() == 0; }
};

Visible VisiblePart(const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip) {
    const PixelRect c = clip.value_or(PixelRect{0, 0, dst.width, dst.height});
    return {detail::VisibleSpan(dst.width, c.left, c.width, displayed.left, displayed.width),
            detail::VisibleSpan(dst.height, c.top, c.height, displayed.top, displayed.height)};
}

bool Drawable(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed) {
    return !src.Empty() && !dst.Empty() && displayed.width > 0 && displayed.height > 0;
}

// Reads one source pixel as a 32-bit Bgrx value with the fourth byte opaque.
template <PixelLayout L>
inline uint32_t LoadOpaque(const uint8_t* p) {
    if constexpr (L == PixelLayout::Bgrx32) {
        return LoadWord(p) | kOpaque;
    } else {
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | kOpaque;
    }
}

// One destination row of nearest-neighbour samples; srcOffset holds the byte offset of each
// sample in the source row. Four samples a step keep the independent loads in flight, and the
// same positions of the source row needed next are prefetched, since a shrinking view skips
// rows and the hardware prefetcher cannot foresee the jump.
template <PixelLayout L>
void NearestRow(const uint8_t* srcRow, const uint8_t* nextSrcRow, const int32_t* srcOffset,
                int32_t n, uint8_t* dstRow) {
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        __builtin_prefetch(nextSrcRow + srcOffset[j]);
        const uint32_t v[4] = {
            LoadOpaque<L>(srcRow + srcOffset[j]), LoadOpaque<L>(srcRow + srcOffset[j + 1]),
            LoadOpaque<L>(srcRow + srcOffset[j + 2]), LoadOpaque<L>(srcRow + srcOffset[j + 3])};
        std::memcpy(dstRow + static_cast<ptrdiff_t>(j) * 4, v, 16);
    }
    for (; j < n; ++j) {
        StoreWord(dstRow + static_cast<ptrdiff_t>(j) * 4, LoadOpaque<L>(srcRow + srcOffset[j]));
    }
}

// Horizontal pass for any taps (area averaging, or bilinear beside area averaging): per
// destination pixel the exact 32-bit weighted sums of blue, green and red over its taps, and
// in the fourth lane the sum an opaque 0xFF would give, so that the vertical pass treats all
// four bytes of a pixel alike. The bilinear-only pass lives in StretchRows.h.
template <PixelLayout L>
void FilterRowTaps(const uint8_t* srcRow, const AxisTaps& tx, uint32_t* out) {
    constexpr int32_t bpp = kBytesPerPixel<L>;
    const uint32_t opaque = static_cast<uint32_t>(255 * tx.weightSum);
    const int32_t n = static_cast<int32_t>(tx.first.size());
    const int32_t maxTaps = tx.maxTaps;
    for (int32_t j = 0; j < n; ++j, out += 4) {
        const uint8_t* p = srcRow + static_cast<ptrdiff_t>(tx.first[j]) * bpp;
        const int32_t* w = &tx.weights[static_cast<size_t>(j) * maxTaps];
        const int32_t cnt = tx.count[j];
        uint32_t b = 0;
        uint32_t g = 0;
        uint32_t r = 0;
        for (int32_t k = 0; k < cnt; ++k, p += bpp) {
            const uint32_t wk = static_cast<uint32_t>(w[k]);
            b += wk * p[0];
            g += wk * p[1];
            r += wk * p[2];
        }
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = opaque;
    }
}

// Exact rounding division of the 2-D sums by the product of the two weight sums (den >= 2):
// floor((v + den / 2) / den) for every sum up to 256 x den, by one multiplication keeping the
// high 64 bits (Granlund and Montgomery's invariant-divisor method: m = ceil(2^t / den) with
// t = 64 for den <= 2^28, else t = 56 + l, den <= 2^l).
class RoundingDivider {
public:
    explicit RoundingDivider(uint64_t den) : m_half(den / 2) {
        int32_t l = 0;
        while ((uint64_t{1} << l) < den) {
            ++l;
        }
        const int32_t t = l <= 28 ? 64 : 56 + l;
        m_extraShift = t - 64;
        const unsigned __int128 p = static_cast<unsigned __int128>(1) << t;
        m_multiplier = static_cast<uint64_t>((p + den - 1) / den);
    }
    uint8_t operator()(uint64_t v) const {
        const auto high = static_cast<uint64_t>(
            (static_cast<unsigned __int128>(v + m_half) * m_multiplier) >> 64);
        return static_cast<uint8_t>(high >> m_extraShift);
    }

private:
    uint64_t m_half;
    uint64_t m_multiplier = 0;
    int32_t m_extraShift = 0;
};

// Vertical pass for any taps: 64-bit sums per pixel over the rows in use, exact rounding
// division; the fourth byte is opaque.
void CombineTaps(const uint32_t* const* rows, const int32_t* w, int32_t cnt, int32_t n,
                 const RoundingDivider& divide, uint8_t* dstRow) {
    for (int32_t j = 0; j < n; ++j, dstRow += 4) {
        uint64_t b = 0;
        uint64_t g = 0;
        uint64_t r = 0;
        for (int32_t k = 0; k < cnt; ++k) {
            const uint32_t* p = rows[k] + 4 * j;
            const uint64_t wk = static_cast<uint32_t>(w[k]);
            b += wk * p[0];
            g += wk * p[1];
            r += wk * p[2];
        }
        dstRow[0] = divide(b);
        dstRow[1] = divide(g);
        dstRow[2] = divide(r);
        dstRow[3] = 0xFF;
    }
}

// Renders destination rows ty[rowBegin .. rowEnd) of a separable filter. The horizontal sums
// of the source rows in use are kept in a ring of ty.maxTaps rows (source row t in slot
// t mod maxTaps), so each source row is filtered once while consecutive destination rows
// share it. Bilinear on both axes keeps 16-bit sums for a faster vertical pass; every other
// filter keeps exact 32-bit sums.
template <PixelLayout L, bool kBilinear>
void RenderSeparableRows(const BasicPixelView<L, const uint8_t>& src, const Bgrx32View& dst,
                         const AxisTaps& tx, const AxisTaps& ty, int32_t dstLeft, int32_t dstTop,
                         int32_t rowBegin, int32_t rowEnd) {
    using Sum = std::conditional_t<kBilinear, uint16_t, uint32_t>;
    const int32_t lanes = static_cast<int32_t>(tx.first.size()) * 4;
    const int32_t slots = ty.maxTaps;
    std::vector<Sum> ring(static_cast<size_t>(lanes) * slots);
    std::vector<int32_t> tag(slots, -1);
    std::vector<const Sum*> rows(slots);
    // Bilinear rows take byte offsets of both taps and packed weight pairs.
    const int32_t n = static_cast<int32_t>(tx.first.size());
    std::vector<int32_t> offset0(kBilinear ? n : 0);
    std::vector<int32_t> offset1(kBilinear ? n : 0);
    std::vector<uint32_t> weightPairs(kBilinear ? n : 0);
    if constexpr (kBilinear) {
        for (int32_t i = 0; i < n; ++i) {
            offset0[i] = tx.first[i] * kBytesPerPixel<L>;
            offset1[i] = (tx.first[i] + tx.count[i] - 1) * kBytesPerPixel<L>;
            weightPairs[i] = static_cast<uint32_t>(tx.weights[2 * i]) |
                             (static_cast<uint32_t>(tx.weights[2 * i + 1]) << 16);
        }
    }
    // Uniform area taps with weights below 2^15 take the packed-weight row (byte offsets of
    // the first tap, weights two to a word); other taps the general one.
    const int32_t words = (tx.maxTaps + 1) / 2;
    const bool packedArea = !kBilinear && tx.uniformCount &&
                            *std::max_element(tx.weights.begin(), tx.weights.end()) < 32768;
    std::vector<int32_t> areaOffset(packedArea ? n : 0);
    std::vector<uint32_t> areaWeights(packedArea ? static_cast<size_t>(n) * words : 0);
    if (packedArea) {
        for (int32_t i = 0; i < n; ++i) {
            areaOffset[i] = tx.first[i] * kBytesPerPixel<L>;
            const int32_t* w = &tx.weights[static_cast<size_t>(i) * tx.maxTaps];
            for (int32_t k = 0; k < tx.maxTaps; ++k) {
                areaWeights[static_cast<size_t>(i) * words + k / 2] |= static_cast<uint32_t>(w[k])
                                                                       << (16 * (k % 2));
            }
        }
    }
    const auto opaque = static_cast<uint32_t>(255 * tx.weightSum);
    const RoundingDivider divide(static_cast<uint64_t>(tx.weightSum * ty.weightSum));
    // 12-bit vertical weights as the 15-bit fractions of the row function.
    constexpr int32_t kToVertical = detail::kVerticalWeightOne / detail::kBilinearOne;

    for (int32_t j = rowBegin; j < rowEnd; ++j) {
        const int32_t first = ty.first[j];
        const int32_t cnt = ty.count[j];
        for (int32_t k = 0; k < cnt; ++k) {
            const int32_t t = first + k;
            const int32_t slot = t % slots;
            Sum* line = ring.data() + static_cast<size_t>(lanes) * slot;
            if (tag[slot] != t) {
                if constexpr (kBilinear) {
                    detail::FilterRowBilinear<L>(src.Row(t), offset0.data(), offset1.data(),
                                                 weightPairs.data(), n, line);
                } else {
                    if (packedArea) {
                        detail::FilterRowArea<L>(src.Row(t), areaOffset.data(), tx.maxTaps,
                                                 areaWeights.data(), n, opaque, line);
                    } else {
                        FilterRowTaps<L>(src.Row(t), tx, line);
                    }
                }
                tag[slot] = t;
            }
            rows[k] = line;
        }
        const int32_t* w = &ty.weights[static_cast<size_t>(j) * ty.maxTaps];
        uint8_t* out = dst.Pixel(dstLeft, dstTop + j);
        if constexpr (kBilinear) {
            detail::CombineBilinearRow(rows[0], rows[cnt - 1],
                                       static_cast<uint16_t>(w[0] * kToVertical),
                                       static_cast<uint16_t>(w[1] * kToVertical), lanes, out);
        } else {
            CombineTaps(rows.data(), w, cnt, n, divide, out);
        }
    }
}

// The taps of one axis for the given filter: the painter always interpolates, halftone
// averages areas when shrinking. Horizontal area taps get a uniform count (the inner loop of
// the horizontal pass); vertical ones keep their own, as padding would add whole rows of work.
AxisTaps TapsFor(StretchFilter filter, bool horizontal, int32_t srcSize, int32_t displayedSize,
                 int64_t uBegin, int32_t n) {
    if (filter == StretchFilter::Halftone && displayedSize < srcSize) {
        return detail::AreaTaps(srcSize, displayedSize, uBegin, n, horizontal);
    }
    return detail::BilinearTaps(srcSize, displayedSize, uBegin, n);
}

void StretchSeparable(StretchFilter filter, const Bgrx32ConstView& src, const Bgrx32View& dst,
                      const PixelRect& displayed, const std::optional<PixelRect>& clip,
                      int32_t threads) {
    if (!Drawable(src, dst, displayed)) {
        return;
    }
    const Visible vis = VisiblePart(dst, displayed, clip);
    if (vis.Empty()) {
        return;
    }
    const AxisTaps tx = TapsFor(filter, true, src.width, displayed.width,
                                int64_t{vis.cols.begin} - displayed.left, vis.cols.Size());
    const AxisTaps ty = TapsFor(filter, false, src.height, displayed.height,
                                int64_t{vis.rows.begin} - displayed.top, vis.rows.Size());
    RunRowParts(vis.rows.Size(), threads, [&](int32_t begin, int32_t end) {
        if (tx.twoTaps && ty.twoTaps) {
            RenderSeparableRows<PixelLayout::Bgrx32, true>(src, dst, tx, ty, vis.cols.begin,
                                                           vis.rows.begin, begin, end);
        } else {
            RenderSeparableRows<PixelLayout::Bgrx32, false>(src, dst, tx, ty, vis.cols.begin,
                                                            vis.rows.begin, begin, end);
        }
    });
}

} // namespace

void StretchNearest(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip) {
    if (!Drawable(src, dst, displayed)) {
        return;
    }
    const Visible vis = VisiblePart(dst, displayed, clip);
    if (vis.Empty()) {
        return;
    }
    const int32_t n = vis.cols.Size();
    std::vector<int32_t> srcOffset(n);
    for (int32_t j = 0; j < n; ++j) {
        srcOffset[j] = Bgrx32ConstView::kBpp *
                       detail::NearestIndex(int64_t{vis.cols.begin} - displayed.left + j, src.width,
                                            displayed.width);
    }
    const auto sourceRowOf = [&](int32_t y) {
        return detail::NearestIndex(int64_t{y} - displayed.top, src.height, displayed.height);
    };
    const uint8_t* previous = nullptr;
    int32_t previousY = -1;
    for (int32_t y = vis.rows.begin; y < vis.rows.end; ++y) {
        const int32_t sy = sourceRowOf(y);
        uint8_t* out = dst.Pixel(vis.cols.begin, y);
        if (sy == previousY) {
            // Enlarging repeats source rows: copy the row just made.
            std::memcpy(out, previous, static_cast<size_t>(n) * 4);
        } else {
            const int32_t nextSy = y + 1 < vis.rows.end ? sourceRowOf(y + 1) : sy;
            NearestRow<PixelLayout::Bgrx32>(src.Row(sy), src.Row(nextSy), srcOffset.data(), n, out);
        }
        previous = out;
        previousY = sy;
    }
}

void StretchHalftone(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                     const std::optional<PixelRect>& clip, int32_t threads) {
    StretchSeparable(StretchFilter::Halftone, src, dst, displayed, clip, threads);
}

void StretchPainter(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip, int32_t threads) {
    StretchSeparable(StretchFilter::Painter, src, dst, displayed, clip, threads);
}

void Stretch(StretchFilter filter, const Bgrx32ConstView& src, const Bgrx32View& dst,
             const PixelRect& displayed, const std::optional<PixelRect>& clip, int32_t threads) {
    if (filter == StretchFilter::Nearest) {
        StretchNearest(src, dst, displayed, clip);
    } else {
        StretchSeparable(filter, src, dst, displayed, clip, threads);
    }
}

} // namespace orv::imaging
