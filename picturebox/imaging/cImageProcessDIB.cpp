/*
 * Implements the image-processing engine. The property setters build or check an integer kernel
 * and its weight. ProcessImage sends the current filter type through RunFilter to a convolution
 * pass or a 3x3 rank pass, which reads one picture and writes another; the point operations change
 * a picture in place. Each filter pass copies the frame it leaves unfiltered, splits its columns
 * into strips through RunColumnStrips and reports progress through PassEvents, which passes the
 * events on to the sink only when one is set. The kernel, size, half-size and weight are shared
 * member state: values stored with FilterValue last only until the next FilterArraySize or
 * built-in FilterType.
 */
#include "picturebox/imaging/cImageProcessDIB.h"

#include "common/core/OrvError.h"
#include "common/core/Rounding.h"
#include "common/core/SteadyClock.h"
#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/ConvolutionKernels.h"
#include "picturebox/imaging/ConvolutionStrips.h"
#include "picturebox/imaging/PaletteReduce.h"
#include "picturebox/imaging/PointOpsDiffusion.h"
#include "picturebox/imaging/PointOpsKernels.h"
#include "picturebox/imaging/RankKernels.h"
#include "picturebox/imaging/cDIBSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace orv {

namespace {

// Upper bound that FilterArraySize accepts, so the largest kernel has 99 x 99 cells.
constexpr int32_t kMaxFilterSize = 99;

// Progress descriptions of the convolution pass by filter type 1..13.
constexpr std::array<const char*, 13> kFilterDescriptions = {
    "Blur",   "Blur More", "Soften",  "Soften More", "Sharpen", "Sharpen More", "Un Sharp",
    "Emboss", "Median",    "Minimum", "Maximum",     "Count",   "Custom"};

// Gives the progress text for a filter type. Types outside 1..13, such as 0 before any type is
// set, get an empty string instead of indexing past the table.
std::string FilterDescription(int32_t filterType) {
    if (filterType < 1 || filterType > static_cast<int32_t>(kFilterDescriptions.size())) {
        return {};
    }
    return kFilterDescriptions[static_cast<size_t>(filterType - 1)];
}

// Lets ApplyPalette hand a sink reference to ApplyPaletteDiffusion when no sink is set.
class NullProgressSink final : public imaging::ProgressSink {
public:
    void InitProgress(int32_t, const std::string&) override {}
    void Progress(int32_t, const std::string&) override {}
    void Complete(int32_t, const std::string&) override {}
};

// Raises the events of one pass on the sink (or nowhere) and times it.
class PassEvents {
public:
    // The start time is taken at construction and InitProgress is raised at once, so the object
    // must be built just before the work it times.
    PassEvents(imaging::ProgressSink* sink, std::string description, int32_t max)
        : m_sink(sink), m_description(std::move(description)), m_start(SteadyMilliseconds()) {
        if (m_sink) {
            m_sink->InitProgress(max, m_description);
        }
    }
    void Progress(int32_t position) {
        if (m_sink) {
            m_sink->Progress(position, m_description);
        }
    }
    void Complete() {
        if (m_sink) {
            // Complete reports the elapsed milliseconds since construction, not a position.
            m_sink->Complete(static_cast<int32_t>(SteadyMilliseconds() - m_start), m_description);
        }
    }

private:
    imaging::ProgressSink* m_sink;
    std::string m_description;
    int64_t m_start;
};

// Wraps an error number and text with the engine's source name.
OrvError ProcessError(int32_t number, const char* description) {
    return OrvError(number, description, kImageProcessSource);
}

// A larger picture is allowed; only its lower-left part of target's size is used.
void RequireAtLeast(const cDIBSection& other, const cDIBSection& target, const char* what) {
    if (other.Width() < target.Width() || other.Height() < target.Height()) {
        throw OrvError(kErrInvalidProcedureCall,
                       std::string(what) + " must be at least as large as the picture",
                       kImageProcessSource);
    }
}

// Copies the rectangle [x0, x1) x [y0, y1) of one picture into the same place of another.
template <class Src, class Dst>
void CopyRect(const Src& src, const Dst& dst, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    // An empty or reversed column range copies nothing; an empty row range simply skips the loop.
    if (x1 <= x0) {
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        std::memcpy(dst.Pixel(x0, y), src.Pixel(x0, y), static_cast<size_t>(Src::kBpp * (x1 - x0)));
    }
}

// Makes Target hold the finished picture that a pass left in Scratch (its inner pixels beyond
// `border` filtered, its frame copied from Target). Same-size pictures trade their pixel
// memory, which saves copying the whole frame back; Scratch then holds the old picture.
void TakeResult(cDIBSection& Target, cDIBSection& Scratch, int32_t border) {
    // After the swap, Target holds Scratch's pixels (the filtered inside plus the frame CopyFrame
    // put there) and Scratch holds the old picture.
    if (Scratch.Width() == Target.Width() && Scratch.Height() == Target.Height()) {
        std::swap(Target, Scratch);
        return;
    }
    // Scratch is larger, so only the inner rectangle is copied back; Target's own frame is already
    // the frame CopyFrame gave Scratch.
    CopyRect(Scratch.View(), Target.View(), border, Target.Width() - border, border,
             Target.Height() - border);
}

// Copies the frame of width `border` around the picture: everything outside the inner
// rectangle [border, W - border) x [border, H - border).
template <class Src, class Dst>
void CopyFrame(const Src& from, const Dst& to, int32_t border) {
    const int32_t w = from.width;
    const int32_t h = from.height;
    // The bounds are clamped so that a border wider than half the picture copies every row or
    // column exactly once, with no negative ranges. For example, h = 3 and border = 2 give bottom
    // 2 and top max(2, 1) = 2, so rows 0..1 and row 2 are copied and the side copies are empty.
    const int32_t bottom = std::min(border, h);
    const int32_t top = std::max(bottom, h - border);
    const int32_t left = std::min(border, w);
    const int32_t right = std::max(left, w - border);
    CopyRect(from, to, 0, w, 0, bottom);
    CopyRect(from, to, 0, w, top, h);
    CopyRect(from, to, 0, left, bottom, top);
    CopyRect(from, to, right, w, bottom, top);
}

// Adds 127 (clamped) to the frame of width `border` around the picture, the part CopyFrame
// copies. The fourth bytes of an opaque 32-bit picture stay 0xFF.
template <class View>
void AddGreyToFrame(const View& view, int32_t border) {
    constexpr int32_t kBpp = View::kBpp;
    // Left and right are clamped as in CopyFrame, so the edge strips never overlap or run past the
    // row.
    const int32_t left = std::min(border, view.width);
    const int32_t right = std::max(left, view.width - border);
    for (int32_t y = 0; y < view.height; ++y) {
        // Rows in the bottom or top band get the grey along their whole width; the other rows get
        // it only on their left and right strips.
        if (y < border || y >= view.height - border) {
            imaging::AddGreyRow(view.Row(y), kBpp * view.width);
            continue;
        }
        imaging::AddGreyRow(view.Row(y), kBpp * left);
        imaging::AddGreyRow(view.Pixel(right, y), kBpp * (view.width - right));
    }
}

// AddImages with whole multipliers: to = to x tm + from x fm + bias (bias per channel), clamped.
// T is wide enough for every value the sum can take, so the loop runs in it without overflow.
template <class T>
void AddWholeRows(const imaging::Bgr24ConstView& from, const imaging::Bgr24View& to, int32_t fm,
                  int32_t tm, const std::array<int32_t, 3>& bias) {
    // The bias is laid out per byte, so byte i gets the offset of channel i % 3.
    const int32_t n = 3 * to.width;
    std::vector<T> biasRow(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        biasRow[static_cast<size_t>(i)] = static_cast<T>(bias[static_cast<size_t>(i % 3)]);
    }
    // 16-bit sums go to the row helper AddWholeRow16; wider types use the plain loop below.
    if constexpr (sizeof(T) == 2) {
        for (int32_t y = 0; y < to.height; ++y) {
            imaging::AddWholeRow16(from.Row(y), to.Row(y), biasRow.data(), static_cast<T>(fm),
                                   static_cast<T>(tm), n);
        }
        return;
    }
    const T f = static_cast<T>(fm);
    const T t = static_cast<T>(tm);
    const T* __restrict c = biasRow.data();
    for (int32_t y = 0; y < to.height; ++y) {
        const uint8_t* __restrict a = from.Row(y);
        uint8_t* __restrict b = to.Row(y);
        for (int32_t i = 0; i < n; ++i) {
            // The products are computed in int after promotion and stored in T. AddImages picks T
            // so that the sum fits.
            const auto v = static_cast<T>(b[i] * t + a[i] * f + c[i]);
            b[i] = static_cast<uint8_t>(std::clamp<T>(v, 0, 255));
        }
    }
}

} // namespace

cImageProcessDIB::cImageProcessDIB() = default;

void cImageProcessDIB::FilterType(int32_t lFilterType) {
    // eCount (12) is accepted here, but ProcessImage skips it.
    if (lFilterType < eBlur || lFilterType > eCustom) {
        throw ProcessError(kErrInvalidFilterValue, "Invalid filter types.");
    }
    m_filterType = lFilterType;
    // eCustom leaves m_kernel, m_size and m_weight as the caller set them.
    if (lFilterType != eCustom) {
        InitialiseKernel();
    }
}

void cImageProcessDIB::FilterArraySize(int32_t lSize) {
    // The parity test comes first, so an even value always gets the even-size error. Negative odd
    // values fail the range test below, because -1 % 2 is -1.
    if (lSize % 2 == 0) {
        throw ProcessError(kErrInvalidFilterSizeEven, "Size must be an odd number");
    }
    if (lSize < 0 || lSize > kMaxFilterSize) {
        throw ProcessError(kErrInvalidFilterValue,
                           "Invalid size.  Size should be an odd number from 3 to 9");
    }
    m_size = lSize;
    m_half = lSize / 2;
    // Every cell is reset to 0. The built-in kernels rely on this for the cells they do not set.
    m_kernel.assign(static_cast<size_t>(lSize) * static_cast<size_t>(lSize), 0);
}

int32_t& cImageProcessDIB::Cell(int32_t x, int32_t y) {
    // With m_size 0, half is 0, so (0, 0) would pass the range test; the size test keeps the empty
    // vector from being indexed.
    if (m_size == 0 || x < -m_half || x > m_half || y < -m_half || y > m_half) {
        throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange),
                       kImageProcessSource);
    }
    // The column offset x is the outer index. For a 3x3 kernel, (-1, 1) is cell 0 * 3 + 2 = 2.
    return m_kernel[static_cast<size_t>((x + m_half) * m_size + (y + m_half))];
}

int32_t cImageProcessDIB::FilterValue(int32_t x, int32_t y) const {
    // Cell does not change the object; it is reused here for its range check.
    return const_cast<cImageProcessDIB*>(this)->Cell(x, y);
}

void cImageProcessDIB::FilterValue(int32_t x, int32_t y, int32_t lValue) {
    Cell(x, y) = lValue;
}

void cImageProcessDIB::RequireKernel() const {
    if (m_size == 0) {
        throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange),
                       kImageProcessSource);
    }
}

void cImageProcessDIB::InitialiseKernel() {
    // The weight is rebuilt from scratch; types without a case return with weight 0 and leave the
    // kernel as it was.
    m_weight = 0;
    switch (m_filterType) {
    case eBlur:
    case eBlurMore:
        FilterArraySize(m_filterType == eBlur ? 3 : 5);
        std::fill(m_kernel.begin(), m_kernel.end(), 1);
        break;
    case eSoften:
    case eSoftenMore: {
        FilterArraySize(m_filterType == eSoften ? 3 : 5);
        for (int32_t x = -m_half; x <= m_half; ++x) {
            for (int32_t y = -m_half; y <= m_half; ++y) {
                // Cells are graded by their square ring around the centre. For size 5 (half 2),
                // ring 1 gets 2 and ring 2 gets 1, while the centre gets RoundToInt(25 / 2.0).
                const int32_t ring = std::max(std::abs(x), std::abs(y));
                Cell(x, y) = ring == 0 ? RoundToInt(static_cast<double>(m_size * m_size) / 2.0)
                                       : m_half - ring + 1;
            }
        }
        break;
    }
    case eSharpen:
        FilterArraySize(3);
        std::fill(m_kernel.begin(), m_kernel.end(), -1);
        // Eight cells of -1 and a centre of 15 give a weight of 7.
        Cell(0, 0) = 15;
        break;
    case eSharpenMore:
        FilterArraySize(3);
        // Only the four edge neighbours are -1; the corners keep their 0. The weight is 5 - 4 = 1.
        Cell(0, 0) = 5;
        Cell(0, -1) = -1;
        Cell(-1, 0) = -1;
        Cell(1, 0) = -1;
        Cell(0, 1) = -1;
        break;
    case eEmboss:
        FilterArraySize(3);
        Cell(-1, -1) = -1;
        Cell(1, 1) = 1;
        // Set directly: the cells sum to 0, and a weight of 0 would blacken the picture.
        m_weight = 1;
        return;
    default:
        return;
    }
    // The weight is the sum of the cells, for example 9 for the 3x3 blur and 25 for the 5x5 one.
    for (int32_t c : m_kernel) {
        m_weight += c;
    }
}

template <class Src, class Dst>
int32_t cImageProcessDIB::RunFilter(const Src& src, const Dst& dst, int32_t threads) {
    // The value returned is the width of the frame left unfiltered, which the callers pass to
    // TakeResult and AddGreyToFrame.
    switch (m_filterType) {
    case eBlur:
    case eBlurMore:
    case eSoften:
    case eSoftenMore:
    case eSharpen:
    case eSharpenMore:
    case eCustom:
        // Only eCustom can reach this with no size stored; the built-in kernels always set one.
        RequireKernel();
        ApplyConvolution(src, dst, threads, imaging::ConvolutionFinish::Plain);
        return m_half;
    case eUnSharp: {
        // Twice the picture minus its blur, done as the blur's last step.
        FilterType(eBlur);
        ApplyConvolution(src, dst, threads, imaging::ConvolutionFinish::UnSharp);
        // The border is read before the type is switched back, while m_half still belongs to the
        // blur.
        const int32_t border = m_half;
        FilterType(eUnSharp);
        return border;
    }
    case eEmboss:
        // The difference plus 127 inside, as the pass's last step.
        ApplyConvolution(src, dst, threads, imaging::ConvolutionFinish::AddGrey);
        return m_half;
    // eMedian maps to RankOp::Mean below. All three rank types use a fixed 3x3 window, hence a
    // border of 1.
    case eMedian:
    case eMinimum:
    case eMaximum:
        ApplyRankFilter(src, dst, threads);
        return 1;
    default:
        return -1;
    }
}

bool cImageProcessDIB::ProcessImage(cDIBSection& Target, cDIBSection& Scratch, int32_t lThreads) {
    // Types without a pass, including the initial 0 and eCount, leave both pictures untouched.
    if (m_filterType < eBlur || m_filterType > eCustom || m_filterType == eCount) {
        return true;
    }
    RequireAtLeast(Scratch, Target, "The scratch picture");
    const int32_t border =
        RunFilter(imaging::Bgr24ConstView(Target.View()), Scratch.View(), lThreads);
    TakeResult(Target, Scratch, border);
    // The pass adds 127 only inside; the frame copied from the source still lacks it.
    if (m_filterType == eEmboss) {
        // The frame the pass copied gets its grey too.
        AddGreyToFrame(Target.View(), border);
    }
    return true;
}

bool cImageProcessDIB::ProcessImage(const imaging::Bgrx32ConstView& Source,
                                    const imaging::Bgrx32View& Target, int32_t lThreads) {
    // Source and Target are separate, so the whole result is written straight into Target and no
    // TakeResult step is needed.
    if (Target.width != Source.width || Target.height != Source.height) {
        throw OrvError(kErrInvalidProcedureCall,
                       "The target picture must have the size of the picture", kImageProcessSource);
    }
    const int32_t border = RunFilter(Source, Target, lThreads);
    if (border < 0) {
        return false;
    }
    if (m_filterType == eEmboss) {
        AddGreyToFrame(Target, border);
    }
    return true;
}

// Reads src and writes the filtered inner pixels into dst; dst's frame of width half becomes
// src's, as the block copy before the pass would leave it.
template <class Src, class Dst>
void cImageProcessDIB::ApplyConvolution(const Src& src, const Dst& dst, int32_t threads,
                                        imaging::ConvolutionFinish finish) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    const int32_t half = m_half;
    // Progress runs 3 x column up to 3 x (w - half - 1), matching the last filtered column.
    PassEvents events(m_sink, FilterDescription(m_filterType), (w - half - 1) * 3);
    // The frame is copied before the pass, so dst is complete even though the strips touch only
    // the inside.
    CopyFrame(src, dst, half);
    const imaging::ConvolutionPlan plan(m_kernel, m_size, m_weight, finish);
    // Strips cover columns half..w-half-1 and rows half..h-half-1; every output pixel there has
    // its full kernel window inside src.
    imaging::RunColumnStrips(
        half, w - half, half, h - half, threads,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) { plan.Run(src, dst, x0, x1, y0, y1); },
        [&](int32_t x) { events.Progress(3 * x); });
    events.Complete();
}

template <class Src, class Dst>
void cImageProcessDIB::ApplyRankFilter(const Src& src, const Dst& dst, int32_t threads) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    // The maximum is 3 x (w - 2), the progress of the last inner column w - 2.
    PassEvents events(m_sink, "Rank Filter", 3 * w - 6);
    CopyFrame(src, dst, 1);
    const imaging::RankOp op = m_filterType == eMinimum   ? imaging::RankOp::Minimum
                               : m_filterType == eMaximum ? imaging::RankOp::Maximum
                                                          : imaging::RankOp::Mean;
    imaging::RunColumnStrips(
        1, w - 1, 1, h - 1, threads,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
            imaging::RankColumns(src, dst, op, x0, x1, y0, y1);
        },
        [&](int32_t x) { events.Progress(3 * x); });
    events.Complete();
}

bool cImageProcessDIB::AddImages(const cDIBSection& From, cDIBSection& To, float FromMultiplier,
                                 int32_t FromOffset1, int32_t FromOffset2, int32_t FromOffset3,
                                 float ToMultiplier, int32_t ToOffset1, int32_t ToOffset2,
                                 int32_t ToOffset3) {
    RequireAtLeast(From, To, "The picture to add");
    const imaging::Bgr24ConstView from = From.View();
    const imaging::Bgr24View to = To.View();
    const std::array<int32_t, 3> fromOffset = {FromOffset1, FromOffset2, FromOffset3};
    const std::array<int32_t, 3> toOffset = {ToOffset1, ToOffset2, ToOffset3};
    const int32_t n = 3 * To.Width();

    // Whole multipliers and moderate offsets give whole results: the same values in integers.
    auto small = [](double v) { return std::abs(v) <= 4096.0; };
    // NaN fails the trunc comparisons and infinities fail the size tests, so both go to the
    // floating-point loop.
    const bool whole = FromMultiplier == std::trunc(FromMultiplier) &&
                       ToMultiplier == std::trunc(ToMultiplier) && small(FromMultiplier) &&
                       small(ToMultiplier) &&
                       std::all_of(fromOffset.begin(), fromOffset.end(), small) &&
                       std::all_of(toOffset.begin(), toOffset.end(), small);
    if (whole) {
        const int64_t fm = static_cast<int64_t>(FromMultiplier);
        const int64_t tm = static_cast<int64_t>(ToMultiplier);
        // Per byte position in a pixel, the constant part of the sum.
        std::array<int32_t, 3> bias{};
        for (size_t k = 0; k < 3; ++k) {
            // With everything limited to 4096, each product is at most 2^24 and the sum fits in
            // int32.
            bias[k] = static_cast<int32_t>(toOffset[k] * tm + fromOffset[k] * fm);
        }
        const int32_t maxBias = std::max({std::abs(bias[0]), std::abs(bias[1]), std::abs(bias[2])});
        // 16-bit sums are used when the largest possible value fits. For fm = 2, tm = 1 and a bias
        // of 0, the limit is 3 x 255 = 765, so int16 is chosen.
        if ((std::abs(fm) + std::abs(tm)) * 255 + maxBias <= 32767) {
            AddWholeRows<int16_t>(from, to, static_cast<int32_t>(fm), static_cast<int32_t>(tm),
                                  bias);
        } else {
            AddWholeRows<int32_t>(from, to, static_cast<int32_t>(fm), static_cast<int32_t>(tm),
                                  bias);
        }
        return true;
    }
    // Fractional multipliers or large offsets are computed per byte in double and rounded.
    for (int32_t y = 0; y < To.Height(); ++y) {
        const uint8_t* a = from.Row(y);
        uint8_t* b = to.Row(y);
        for (int32_t i = 0; i < n; i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const double v = (static_cast<double>(b[i + k]) + toOffset[k]) * ToMultiplier +
                                 (static_cast<double>(a[i + k]) + fromOffset[k]) * FromMultiplier;
                // A NaN result (for example from a NaN multiplier) is written as 0.
                const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 255.0);
                b[i + k] = static_cast<uint8_t>(RoundToInt(clamped));
            }
        }
    }
    return true;
}

void cImageProcessDIB::Grayscale(cDIBSection& Target) {
    GrayscaleView(Target.View(), 1);
}

void cImageProcessDIB::Grayscale(const imaging::Bgrx32View& Target, int32_t lThreads) {
    GrayscaleView(Target, lThreads);
}

template <class View>
void cImageProcessDIB::GrayscaleView(const View& view, int32_t threads) {
    // Point passes report progress 0..width-1 by column.
    PassEvents events(m_sink, "Grayscale", view.width - 1);
    imaging::RunColumnStrips(
        0, view.width, 0, view.height, threads,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
            imaging::GrayscaleColumns(view, x0, x1, y0, y1);
        },
        [&](int32_t x) { events.Progress(x); });
    events.Complete();
}

void cImageProcessDIB::BlackAndWhite(cDIBSection& Target, cDIBSection& Work) {
    RequireAtLeast(Work, Target, "The work picture");
    // The picture is made grey first, so the diffusion sees one brightness per pixel.
    Grayscale(Target);
    const imaging::Bgr24View target = Target.View();
    PassEvents events(m_sink, "Black & White", 3 * target.width - 3);
    imaging::BlackAndWhiteDiffusion diffusion(target, Work.View());
    // The diffusion runs on one thread, column strip by column strip; the lambda ignores the row
    // range because Columns handles whole columns.
    imaging::RunColumnStrips(
        0, target.width, 0, target.height, 1,
        [&](int32_t x0, int32_t x1, int32_t, int32_t) { diffusion.Columns(x0, x1); },
        [&](int32_t x) { events.Progress(3 * x); }, imaging::kSlowPassStripPixels);
    events.Complete();
}

void cImageProcessDIB::Lighten(cDIBSection& Target, int32_t Amount) {
    LightenView(Target.View(), Amount);
}

void cImageProcessDIB::Lighten(const imaging::Bgrx32View& Target, int32_t Amount) {
    LightenView(Target, Amount);
}

template <class View>
void cImageProcessDIB::LightenView(const View& view, int32_t Amount) {
    PassEvents events(m_sink, "Lighten", view.width - 1);
    imaging::RunColumnStrips(
        0, view.width, 0, view.height, 1,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
            imaging::LightenColumns(view, Amount, x0, x1, y0, y1);
        },
        [&](int32_t x) { events.Progress(x); }, imaging::kSlowPassStripPixels);
    events.Complete();
}

float cImageProcessDIB::NextRandom() {
    // The top 24 bits of the 32-bit output, scaled by 2^-24, give a float in [0, 1) with no
    // rounding up to 1.
    return static_cast<float>(m_random() >> 8) * (1.0f / 16777216.0f);
}

// The random numbers are drawn pixel by pixel in column-outer order, so this pass keeps that
// order: the same seed gives the same picture.
void cImageProcessDIB::AddNoise(cDIBSection& Target, int32_t Percent, bool bRandom) {
    AddNoiseView(Target.View(), Percent, bRandom);
}

void cImageProcessDIB::AddNoise(const imaging::Bgrx32View& Target, int32_t Percent, bool bRandom) {
    AddNoiseView(Target, Percent, bRandom);
}

template <class View>
void cImageProcessDIB::AddNoiseView(const View& view, int32_t Percent, bool bRandom) {
    // The spread is Percent x 128 / 100, centred on the old value. For example, Percent 50 gives
    // range 64 and half 32, so each channel becomes a value in [p - 32, p + 32), clamped.
    const int64_t range = int64_t{Percent} * 128 / 100;
    const int64_t half = range / 2;
    const double spread = static_cast<double>(range);
    PassEvents events(m_sink, "Add noise", view.width - 1);
    for (int32_t x = 0; x < view.width; ++x) {
        for (int32_t y = 0; y < view.height; ++y) {
            // With bRandom, one number is drawn per pixel first; the pixel is left alone when that
            // number x 100 is at most Percent.
            if (bRandom && !(static_cast<double>(NextRandom() * 100.0f) > Percent)) {
                continue;
            }
            uint8_t* p = view.Pixel(x, y);
            for (int32_t k = 0; k < 3; ++k) {
                // Each changed pixel uses three more draws, one per channel, in blue-green-red
                // order.
                const double v =
                    static_cast<double>(NextRandom()) * spread + static_cast<double>(p[k] - half);
                p[k] = static_cast<uint8_t>(RoundToInt(std::clamp(v, 0.0, 255.0)));
            }
            if constexpr (View::kBpp == 4) {
                // On 32-bit pictures the fourth byte is forced opaque.
                p[3] = 0xFF;
            }
        }
        events.Progress(x);
    }
    events.Complete();
}

void cImageProcessDIB::Fade(cDIBSection& Target, int32_t Amount) {
    FadeView(Target.View(), Amount);
}

void cImageProcessDIB::Fade(const imaging::Bgrx32View& Target, int32_t Amount) {
    FadeView(Target, Amount);
}

template <class View>
void cImageProcessDIB::FadeView(const View& view, int32_t Amount) {
    PassEvents events(m_sink, "Fading", view.width - 1);
    imaging::RunColumnStrips(
        0, view.width, 0, view.height, 1,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
            imaging::FadeColumns(view, Amount, x0, x1, y0, y1);
        },
        [&](int32_t x) { events.Progress(x); });
    events.Complete();
}

// Saturation is ignored; only Hue reaches the pass.
void cImageProcessDIB::Colourise(cDIBSection& Target, float Hue, float /*Saturation*/) {
    ColouriseView(Target.View(), Hue);
}

void cImageProcessDIB::Colourise(const imaging::Bgrx32View& Target, float Hue,
                                 float /*Saturation*/) {
    ColouriseView(Target, Hue);
}

template <class View>
void cImageProcessDIB::ColouriseView(const View& view, float Hue) {
    PassEvents events(m_sink, "Colourise", view.width - 1);
    imaging::RunColumnStrips(
        0, view.width, 0, view.height, 1,
        [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
            imaging::ColouriseColumns(view, Hue, x0, x1, y0, y1);
        },
        [&](int32_t x) { events.Progress(x); }, imaging::kSlowPassStripPixels);
    events.Complete();
}

void cImageProcessDIB::ApplyPalette(cDIBSection& Target, cDIBSection& Work,
                                    const cPalette& Palette) {
    NullProgressSink none;
    // ApplyPaletteDiffusion takes a reference, so the local null sink stands in when none is set;
    // the sink is used only during this call.
    imaging::ApplyPaletteDiffusion(Target.View(), Work.View(), Palette, m_sink ? *m_sink : none);
}

void cImageProcessDIB::AddLightest(const cDIBSection& Other, cDIBSection& Target) {
    // The helper takes Target first and Other second, the reverse of this method's order.
    imaging::AddLightestPixels(Target.View(), Other.View());
}

void cImageProcessDIB::AddDarkest(const cDIBSection& Other, cDIBSection& Target) {
    imaging::AddDarkestPixels(Target.View(), Other.View());
}

} // namespace orv
