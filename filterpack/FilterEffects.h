#pragma once
// The filter pack's five effects: four 3 x 3 convolution kernels with their weights, and the
// 3 x 3 maximum (rank) filter.

#include "picturebox/document/PictureEditor.h"

#include <array>
#include <cstdint>

namespace orv::filterpack {

struct Effect {
    const char* caption;
    bool rank; // the engine's maximum filter instead of a kernel
    // Kernel rows y = -1, 0, +1 (y = +1 is one line up on screen), each x = -1, 0, +1.
    std::array<std::array<int16_t, 3>, 3> rows;
    // The weight: the sum of the cells times weightFactor, rounded halves to even, unless
    // fixedWeight is set (non-zero).
    double weightFactor;
    int32_t fixedWeight;
};

inline constexpr int kEffectCount = 5;
extern const std::array<Effect, kEffectCount> kEffects;

// The kernel as AddCustomFilter takes it: indices -1..1, first x, second y.
FilterArray2D KernelOf(const Effect& effect);
// The divisor given to ApplyFilter with the kernel.
int32_t WeightOf(const Effect& effect);

} // namespace orv::filterpack
