#pragma once
// The image-processing engine of the picture control: a small integer convolution engine with
// built-in kernels, the 3x3 rank filters, the per-channel blend AddImages, and the point
// operations (grey, black and white, lighten, noise, fade, colourise, palette, lightest and
// darkest). Every pass works in place on bottom-up 24-bit DIB sections (row 0 is the bottom
// line, so a kernel offset of +1 in y is one line higher on screen) and raises its progress
// events through the sink set with SetProgressSink. The filters and the point operations other
// than black and white also take the control's 32-bit pictures seen bottom-up, with the same
// bytes and events (and the fourth byte 0xFF), so that an edit needs no DIB copy of the picture.
//
// Properties keep the names of the control's interface: the form without a value reads, the
// form with one stores.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/Progress.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orv {

class cDIBSection;
class cPalette;
namespace imaging {
enum class ConvolutionFinish;
}

// The filter types of the control library; 0 and 14 are the bounds of the enumeration and not
// valid filters.
enum gEFilterTypes : int32_t {
    eBlur = 1,
    eBlurMore = 2,
    eSoften = 3,
    eSoftenMore = 4,
    eSharpen = 5,
    eSharpenMore = 6,
    eUnSharp = 7,
    eEmboss = 8,
    eMedian = 9,
    eMinimum = 10,
    eMaximum = 11,
    eCount = 12,
    eCustom = 13,
};

// Error numbers and source of the engine's property errors.
inline constexpr int32_t kErrInvalidFilterSizeEven = static_cast<int32_t>(0x80040519);
inline constexpr int32_t kErrInvalidFilterValue = static_cast<int32_t>(0x8004051A);
inline constexpr const char* kImageProcessSource = "OrvPictureBox.cImageProcess";

class cImageProcessDIB {
public:
    cImageProcessDIB();

    // The sink receiving InitProgress/Progress/Complete; null (the default) drops the events.
    // The sink is not owned and must outlive every pass run while it is set.
    void SetProgressSink(imaging::ProgressSink* sink) { m_sink = sink; }

    int32_t FilterType() const { return m_filterType; }
    // 1..12 store the type and build its kernel; 13 (eCustom) keeps the kernel and weight.
    // Anything else raises error 0x8004051A "Invalid filter types." and changes nothing.
    void FilterType(int32_t lFilterType);

    int32_t FilterArraySize() const { return m_size; }
    // An odd value 1..99 re-creates the kernel with zeros (the weight is kept); an even value
    // raises 0x80040519, an odd value outside 1..99 raises 0x8004051A.
    void FilterArraySize(int32_t lSize);

    // One kernel cell; x is the column offset and y the row offset, each in -half..half.
    // An index outside that range raises error 9 "Subscript out of range".
    int32_t FilterValue(int32_t x, int32_t y) const;
    void FilterValue(int32_t x, int32_t y, int32_t lValue);

    int32_t FilterWeight() const { return m_weight; }
    void FilterWeight(int32_t lWeight) { m_weight = lWeight; }

    // Runs the current filter type on Target, using Scratch (at least Target's size) as
    // working space; afterwards Scratch's pixels are unspecified. When both have the same size
    // they may trade their pixel memory, so views or bit pointers taken before the call are
    // stale. lThreads > 1 splits the convolution and rank passes over that many threads with
    // identical bytes and events. Returns true.
    bool ProcessImage(cDIBSection& Target, cDIBSection& Scratch, int32_t lThreads = 1);
    // The same filter on a 32-bit picture seen bottom-up: reads Source and writes the whole
    // result into Target (Source's size, not overlapping it), the filtered inside and Source's
    // frame. Answers false, writing nothing, for a filter type without a pass.
    bool ProcessImage(const imaging::Bgrx32ConstView& Source, const imaging::Bgrx32View& Target,
                      int32_t lThreads = 1);

    // Per channel k (1 blue, 2 green, 3 red): To = round((To + ToOffsetk) x ToMultiplier +
    // (From + FromOffsetk) x FromMultiplier), clamped to 0..255. From must be at least as wide
    // and as high as To. No progress events.
    bool AddImages(const cDIBSection& From, cDIBSection& To, float FromMultiplier,
                   int32_t FromOffset1, int32_t FromOffset2, int32_t FromOffset3,
                   float ToMultiplier, int32_t ToOffset1, int32_t ToOffset2, int32_t ToOffset3);

    // Point operations; each raises its own progress events.
    void Grayscale(cDIBSection& Target);
    // In place on a 32-bit picture; the fourth byte becomes 0xFF. lThreads shares the rows
    // with identical bytes and events.
    void Grayscale(const imaging::Bgrx32View& Target, int32_t lThreads = 1);
    // Grey conversion then two-level error diffusion; Work (Target's size) and Target both
    // hold the result on return.
    void BlackAndWhite(cDIBSection& Target, cDIBSection& Work);
    void Lighten(cDIBSection& Target, int32_t Amount);
    void Lighten(const imaging::Bgrx32View& Target, int32_t Amount);
    void AddNoise(cDIBSection& Target, int32_t Percent, bool bRandom);
    void AddNoise(const imaging::Bgrx32View& Target, int32_t Percent, bool bRandom);
    void Fade(cDIBSection& Target, int32_t Amount);
    void Fade(const imaging::Bgrx32View& Target, int32_t Amount);
    // Saturation is accepted for the interface's sake and not used.
    void Colourise(cDIBSection& Target, float Hue, float Saturation);
    void Colourise(const imaging::Bgrx32View& Target, float Hue, float Saturation);
    // Nearest palette colour with error diffusion; Work and Target both hold the result.
    void ApplyPalette(cDIBSection& Target, cDIBSection& Work, const cPalette& Palette);
    // Per-pixel selection by the green-blue brightness measure; no progress events.
    void AddLightest(const cDIBSection& Other, cDIBSection& Target);
    void AddDarkest(const cDIBSection& Other, cDIBSection& Target);

    // Restarts the noise generator from a seed, so a noise pass can be reproduced. The
    // generator is std::mt19937; each number in [0, 1) is its next output's top 24 bits / 2^24.
    void SeedNoise(uint32_t seed) { m_random.seed(seed); }

private:
    void InitialiseKernel();
    // A convolution needs a kernel: error 9 while no size has ever been stored.
    void RequireKernel() const;
    int32_t& Cell(int32_t x, int32_t y);
    // Runs the current filter type from src into dst (at least src's size): dst's inside
    // beyond the answered border filtered, its frame src's. Answers -1, writing nothing, for
    // a type without a pass. Emboss leaves the grey of the frame to the caller.
    template <class Src, class Dst>
    int32_t RunFilter(const Src& src, const Dst& dst, int32_t threads);
    template <class Src, class Dst>
    void ApplyConvolution(const Src& src, const Dst& dst, int32_t threads,
                          imaging::ConvolutionFinish finish);
    template <class Src, class Dst>
    void ApplyRankFilter(const Src& src, const Dst& dst, int32_t threads);
    template <class View>
    void GrayscaleView(const View& view, int32_t threads);
    template <class View>
    void LightenView(const View& view, int32_t amount);
    template <class View>
    void AddNoiseView(const View& view, int32_t percent, bool random);
    template <class View>
    void FadeView(const View& view, int32_t amount);
    template <class View>
    void ColouriseView(const View& view, float hue);
    float NextRandom();

    imaging::ProgressSink* m_sink = nullptr;
    int32_t m_filterType = 0;
    int32_t m_size = 0;
    int32_t m_half = 0;
    // Kernel cells, column offset outer: cell (x, y) is at (x + half) * size + (y + half).
    std::vector<int32_t> m_kernel;
    int32_t m_weight = 0;
    std::mt19937 m_random;
};

} // namespace orv
