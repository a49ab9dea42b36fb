/*
 * Computes the error-diffused palette mapping directly, on an int copy of the picture laid out row
 * by row. Columns outer and rows inner, it maps each pixel, records its error and, unless the
 * error is small, shares it out with clamping.
 */
#include "picturebox/imaging/PaletteReference.h"

#include <algorithm>
#include <cstdlib>

namespace orv::imaging::reference {

std::vector<uint8_t> PaletteDiffusion(const Bgr24ConstView& picture, const cPalette& palette) {
    const int32_t w = picture.width;
    const int32_t h = picture.height;
    std::vector<int> t;
    for (int32_t y = 0; y < h; ++y) {
        t.insert(t.end(), picture.Row(y), picture.Row(y) + 3 * w);
    }
    std::vector<uint8_t> out(t.size());
    // at gives the place of channel c (0 blue, 2 red) of pixel x, y; add clamps after each share,
    // so later shares start from the clamped value.
    auto at = [w](int32_t x, int32_t y, int c) { return (static_cast<size_t>(y) * w + x) * 3 + c; };
    auto add = [&](int32_t x, int32_t y, int c, int share) {
        t[at(x, y, c)] = std::clamp(t[at(x, y, c)] + share, 0, 255);
    };
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) {
            const int32_t i = palette.ClosestIndex(t[at(x, y, 2)], t[at(x, y, 1)], t[at(x, y, 0)]);
            const int mapped[3] = {palette.Blue(i), palette.Green(i), palette.Red(i)};
            int e[3];
            for (int c = 0; c < 3; ++c) {
                out[at(x, y, c)] = static_cast<uint8_t>(mapped[c]);
                e[c] = t[at(x, y, c)] - mapped[c];
            }
            if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // x <= w - 3 keeps right shares out of the last column.
                if (x <= w - 3) {
                    // Division truncates toward zero: an error of 10 gives 70 / 16 = 4 right and
                    // 40 / 16 = 2 up, while -5 gives -35 / 16 = -2 right.
                    add(x + 1, y, c, 7 * e[c] / 16);
                }
                if (y < h - 1 && x > 0 && x < w - 1) {
                    add(x, y + 1, c, 4 * e[c] / 16);
                }
            }
        }
    }
    return out;
}

} // namespace orv::imaging::reference
