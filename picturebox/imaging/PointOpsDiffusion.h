#pragma once
// Two-level error diffusion of a grey picture (all three bytes of a pixel equal) to black and
// white, on bottom-up rows (row y + 1 is one line up).
//
// The defined order is columns outer, rows inner: each pixel's value v (its grey plus the
// shares it has received, each addition clamped to 0..255) gives black for v <= 128, with error
// v when v > 16 and 0 otherwise, and white for v >= 129 with error 127 - v. The error goes 7/16
// to the right neighbour (not into the last column), and 3/16, 5/16, 1/16 to the pixels left,
// at and right of it one row up (columns 1..W - 2 only); shares are truncated toward zero. In
// that order a pixel has received, before it is decided, exactly the shares of (x - 1, y - 1),
// (x - 1, y) and (x, y - 1), in that order; the 3/16 share from (x + 1, y - 1) arrives after
// the decision and changes nothing. The pass applies those three shares when it reaches the
// pixel, which lets it walk strips of columns row by row with identical output.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>
#include <vector>

namespace orv::imaging {

class BlackAndWhiteDiffusion {
public:
    // target holds the grey picture and receives the result, as does work (same size).
    BlackAndWhiteDiffusion(const Bgr24View& target, const Bgr24View& work);

    // Decides the pixels of columns [xBegin, xEnd), all rows. Strips must follow each other
    // from column 0 without gaps.
    void Columns(int32_t xBegin, int32_t xEnd);

private:
    Bgr24View m_target;
    Bgr24View m_work;
    // Errors of the column left of the current strip, one per row.
    std::vector<int16_t> m_leftColumn;
    std::vector<int16_t> m_nextLeftColumn;
    // Errors of the previous and current row within the strip; index 0 is the column left of
    // the strip.
    std::vector<int16_t> m_previousRow;
    std::vector<int16_t> m_currentRow;
};

} // namespace orv::imaging
