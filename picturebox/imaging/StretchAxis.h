#pragma once
// One axis of a stretch: which destination pixels are visible and which source pixels, with
// which integer weights, make up each of them. Positions are destination pixels; u is the
// position relative to the start of the displayed rectangle (0 <= u < displayed size).

#include <cstdint>
#include <vector>

namespace orv::imaging::detail {

// A half-open range of destination pixels.
struct Span {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t Size() const { return end > begin ? end - begin : 0; }
};

// The destination pixels of [placedBegin, placedBegin + placedSize) that lie in [0, dstSize)
// and in [clipBegin, clipBegin + clipSize).
Span VisibleSpan(int32_t dstSize, int32_t clipBegin, int32_t clipSize, int32_t placedBegin,
                 int32_t placedSize);

// The source pixel whose area holds the centre of displayed pixel u.
inline int32_t NearestIndex(int64_t u, int32_t srcSize, int32_t displayedSize) {
    return static_cast<int32_t>(((2 * u + 1) * srcSize) /
                                (2 * static_cast<int64_t>(displayedSize)));
}

// Bilinear weights are fractions of this unit.
inline constexpr int32_t kBilinearOne = 4096;
// Area weights are the exact overlaps (in 1/displayed-size source pixels) up to this sum; a
// longer source axis has its overlaps scaled to this sum, so the sums of a row stay in 32 bits.
inline constexpr int64_t kMaxAreaWeightSum = int64_t{1} << 23;

// Taps of the destination pixels u = uBegin .. uBegin + n - 1: destination j reads source
// pixels first[j] .. first[j] + count[j] - 1 with weights[j * maxTaps + k]; the weights of
// every destination sum to weightSum.
struct AxisTaps {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int32_t> weights;
    int32_t maxTaps = 1;
    int64_t weightSum = 1;
    bool twoTaps = false;      // bilinear: two taps (the second repeats the last pixel)
    bool uniformCount = false; // every destination has maxTaps taps
};

// Linear interpolation between the two source pixels around the sample point
// (u + 1/2) * S / D - 1/2, clamped to the first and last pixel. Always two taps.
AxisTaps BilinearTaps(int32_t srcSize, int32_t displayedSize, int64_t uBegin, int32_t n);

// Area averaging for displayedSize < srcSize: displayed pixel u covers the source interval
// [u * S / D, (u + 1) * S / D) and every source pixel weighs with its overlap. With
// uniformCount every destination gets maxTaps taps (padded with zero weights), which keeps
// the inner loop of a row free of unpredictable exits.
AxisTaps AreaTaps(int32_t srcSize, int32_t displayedSize, int64_t uBegin, int32_t n,
                  bool uniformCount);

} // namespace orv::imaging::detail
