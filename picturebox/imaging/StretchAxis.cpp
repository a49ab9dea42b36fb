#include "picturebox/imaging/StretchAxis.h"

#include <algorithm>

namespace orv::imaging::detail {

namespace {

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

Span VisibleSpan(int32_t dstSize, int32_t clipBegin, int32_t clipSize, int32_t placedBegin,
                 int32_t placedSize) {
    const int64_t begin = std::max<int64_t>({0, clipBegin, placedBegin});
    const int64_t end = std::min<int64_t>(
        {dstSize, int64_t{clipBegin} + clipSize, int64_t{placedBegin} + placedSize});
    if (end <= begin) {
        return {};
    }
    return {static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

AxisTaps BilinearTaps(int32_t srcSize, int32_t displayedSize, int64_t uBegin, int32_t n) {
    AxisTaps taps;
    taps.maxTaps = 2;
    taps.weightSum = kBilinearOne;
    taps.twoTaps = true;
    taps.first.resize(n);
    taps.count.assign(n, 2);
    taps.weights.resize(static_cast<size_t>(n) * 2);
    const int64_t den = 2 * static_cast<int64_t>(displayedSize);
    for (int32_t j = 0; j < n; ++j) {
        // Sample point as the fraction num / den of source pixels.
        const int64_t num = (2 * (uBegin + j) + 1) * srcSize - displayedSize;
        int64_t i0 = FloorDiv(num, den);
        const int64_t rem = num - i0 * den;
        int64_t f = (2 * rem * kBilinearOne + den) / (2 * den);
        if (f == kBilinearOne) {
            ++i0;
            f = 0;
        }
        if (i0 < 0) {
            i0 = 0;
            f = 0;
        } else if (i0 >= srcSize - 1) {
            i0 = srcSize - 1;
            f = 0;
        }
        taps.first[j] = static_cast<int32_t>(i0);
        // The second tap never leaves the picture: at the last pixel it repeats it with weight 0.
        taps.count[j] = (i0 + 1 < srcSize) ? 2 : 1;
        taps.weights[2 * j] = static_cast<int32_t>(kBilinearOne - f);
        taps.weights[2 * j + 1] = static_cast<int32_t>(f);
    }
    return taps;
}

AxisTaps AreaTaps(int32_t srcSize, int32_t displayedSize, int64_t uBegin, int32_t n,
                  bool uniformCount) {
    AxisTaps taps;
    const int64_t s = srcSize;
    const int64_t d = displayedSize;
    const int64_t sum = std::min<int64_t>(s, kMaxAreaWeightSum);
    taps.weightSum = sum;
    taps.uniformCount = uniformCount;
    taps.maxTaps = static_cast<int32_t>(std::min((s + d - 1) / d + 1, s));
    taps.first.resize(n);
    taps.count.resize(n);
    taps.weights.assign(static_cast<size_t>(n) * taps.maxTaps, 0);
    // Cumulative coverage e (0..S) scaled to 0..sum, so the weights of a pixel sum exactly to
    // `sum`; with sum == S this is the identity and the weights are the exact overlaps.
    const auto scaled = [&](int64_t e) { return (2 * e * sum + s) / (2 * s); };
    for (int32_t j = 0; j < n; ++j) {
        // In units of 1/D source pixels the pixel covers [u * S, (u + 1) * S).
        const int64_t lo = (uBegin + j) * s;
        const int64_t hi = lo + s;
        const int64_t first = lo / d;
        const int64_t last = (hi - 1) / d;
        taps.first[j] = static_cast<int32_t>(first);
        taps.count[j] = static_cast<int32_t>(last - first + 1);
        int32_t* w = &taps.weights[static_cast<size_t>(j) * taps.maxTaps];
        int64_t before = 0;
        for (int64_t i = first; i <= last; ++i) {
            const int64_t covered = std::min(hi, (i + 1) * d) - lo;
            const int64_t now = scaled(covered);
            w[i - first] = static_cast<int32_t>(now - before);
            before = now;
        }
        if (uniformCount) {
            // Zero-weight taps after the last one, or before the first one at the end of the
            // axis, so that the taps stay inside the source.
            const int32_t shift = std::max<int32_t>(0, taps.first[j] + taps.maxTaps - srcSize);
            std::copy_backward(w, w + taps.count[j], w + taps.count[j] + shift);
            std::fill(w, w + shift, 0);
            taps.first[j] -= shift;
            taps.count[j] = taps.maxTaps;
        }
    }
    return taps;
}

} // namespace orv::imaging::detail
