#pragma once
// The 3x3 rank-style filters on bottom-up pixels (24-bit DIB rows, or 32-bit picture rows seen
// bottom-up, whose fourth byte is reduced like the others: 0xFF everywhere stays 0xFF), per channel
// over the window of the pixel and its eight neighbours: the smallest value, the largest value, or
// the truncated mean (sum \ 9; no sorting takes place).

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv::imaging {

enum class RankOp { Mean, Minimum, Maximum };

// Writes pixels (x, y) for x in [xBegin, xEnd), y in [yBegin, yEnd) of dst from src; each must
// lie at least one pixel from every edge. Safe on disjoint output ranges from several threads.
void RankColumns(const Bgr24ConstView& src, const Bgr24View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd);
void RankColumns(const Bgrx32ConstView& src, const Bgrx32View& dst, RankOp op, int32_t xBegin,
                 int32_t xEnd, int32_t yBegin, int32_t yEnd);

} // namespace orv::imaging
