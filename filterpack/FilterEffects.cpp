/*
 * Holds the effect table and turns an entry into the kernel and divisor that the picture editor
 * takes.
 */
#include "filterpack/FilterEffects.h"

#include "common/core/Rounding.h"

namespace orv::filterpack {

const std::array<Effect, kEffectCount> kEffects = {{
    {"Plastic Rustic", false, {{{1, 0, 0}, {1, 10, -20}, {-3, 10, 3}}}, 1.1, 0},
    {"Glow Light", false, {{{-1, -1, -1}, {-1, -5, -1}, {-1, -1, -1}}}, 0.5, 0},
    {"White Mask", false, {{{1, 2, 2}, {2, -50, 2}, {1, 2, 2}}}, 0.0, -7},
    {"Shake", false, {{{1, 2, 2}, {2, -10, 2}, {1, 2, 2}}}, 1.0, 0},
    {"Rank", true, {}, 0.0, 0},
}};

FilterArray2D KernelOf(const Effect& effect) {
    FilterArray2D kernel(-1, 1, -1, 1);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            // rows is indexed from 0 and the kernel from -1, hence the +1 shift: rows[0][2]
            // becomes kernel(1, -1).
            kernel(x, y) = effect.rows[y + 1][x + 1];
        }
    }
    return kernel;
}

int32_t WeightOf(const Effect& effect) {
    // A zero fixedWeight means the weight is computed from the cells.
    if (effect.fixedWeight != 0) {
        return effect.fixedWeight;
    }
    int32_t sum = 0;
    for (const auto& row : effect.rows) {
        for (const int16_t cell : row) {
            sum += cell;
        }
    }
    // Glow Light's cells sum to -13, and -13 × 0.5 = -6.5 rounds half to even to -6.
    return CLng(sum * effect.weightFactor);
}

} // namespace orv::filterpack
