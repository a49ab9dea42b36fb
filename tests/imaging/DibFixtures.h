#pragma once
// Small DIB fixtures shared by the imaging tests.

#include "picturebox/imaging/cDIBSection.h"

#include <cstdint>
#include <random>
#include <vector>

namespace orv::testing {

// A w x h DIB of random bytes from the seed (the row padding stays zero).
inline cDIBSection RandomDib(int32_t w, int32_t h, uint32_t seed) {
    cDIBSection dib;
    dib.Create(w, h);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < 3 * w; ++x) {
            dib.View().Row(y)[x] = static_cast<uint8_t>(rng());
        }
    }
    return dib;
}

// The pixel bytes of every row without the padding, bottom row first.
inline std::vector<uint8_t> Pixels(const cDIBSection& dib) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < dib.Height(); ++y) {
        const uint8_t* row = dib.View().Row(y);
        out.insert(out.end(), row, row + 3 * dib.Width());
    }
    return out;
}

} // namespace orv::testing
