#include "picturebox/imaging/RotateQuarter.h"

#include "common/core/OrvError.h"
#include "picturebox/imaging/ConvolutionStrips.h"

#include <algorithm>
#include <cstring>

namespace orv::imaging {
namespace {

// Tiles of kTile x kTile pixels keep both the rows read and the rows written in the first-level
// cache while a tile is turned (64 x 64 x 4 bytes twice is 32 KB).
constexpr int32_t kTile = 64;

// Memory-level turn, in the views' own row order: dst(X, Y) = src(Y, H - 1 - X) when
// fromLastRow, else dst(X, Y) = src(W - 1 - Y, X), for destination rows [rowBegin, rowEnd).
// Each destination row of a tile is written left to right while its source pixels are read
// down (or up) one source column.
template <int32_t Bpp, class SrcView, class DstView>
void TurnMemory(const SrcView& src, const DstView& dst, bool fromLastRow, int32_t rowBegin,
                int32_t rowEnd) {
    const int32_t dw = dst.width;
    const int32_t dh = rowEnd;
    const std::ptrdiff_t srcStride = src.stride;
    for (int32_t ty = rowBegin; ty < dh; ty += kTile) {
        const int32_t yEnd = std::min(ty + kTile, dh);
        for (int32_t tx = 0; tx < dw; tx += kTile) {
            const int32_t xEnd = std::min(tx + kTile, dw);
            for (int32_t y = ty; y < yEnd; ++y) {
                uint8_t* d = dst.Pixel(tx, y);
                const uint8_t* s;
                std::ptrdiff_t step;
                if (fromLastRow) {
                    // dst(x, y) = src(y, H - 1 - x): going right in dst goes down the rows.
                    s = src.Pixel(y, src.height - 1 - tx);
                    step = -srcStride;
                } else {
                    // dst(x, y) = src(W - 1 - y, x): going right in dst goes up the rows.
                    s = src.Pixel(src.width - 1 - y, tx);
                    step = srcStride;
                }
                for (int32_t x = tx; x < xEnd; ++x, d += Bpp, s += step) {
                    std::memcpy(d, s, Bpp);
                }
            }
        }
    }
}

template <class SrcView, class DstView>
void CheckTurnSizes(const SrcView& src, const DstView& dst) {
    if (dst.width != src.height || dst.height != src.width) {
        throw OrvError(kErrInvalidProcedureCall,
                       "A quarter turn needs a target as wide as the picture is high.");
    }
}

} // namespace

void RotateQuarter(const Bgr24ConstView& src, const Bgr24View& dst, bool clockWise) {
    CheckTurnSizes(src, dst);
    // Bottom-up rows: a clockwise turn on screen is a counter-clockwise one in memory.
    TurnMemory<3>(src, dst, !clockWise, 0, dst.height);
}

void RotateQuarter(const Bgrx32ConstView& src, const Bgrx32View& dst, bool clockWise,
                   int32_t threads) {
    CheckTurnSizes(src, dst);
    // Whole tile rows per thread, so that no tile is split.
    const int32_t tileRows = (dst.height + kTile - 1) / kTile;
    RunRowParts(tileRows, threads, [&](int32_t begin, int32_t end) {
        TurnMemory<4>(src, dst, clockWise, begin * kTile, std::min(end * kTile, dst.height));
    });
}

std::unique_ptr<cDIBSection> RotateQuarter(const cDIBSection& src, bool clockWise) {
    auto out = std::make_unique<cDIBSection>();
    if (src.IsEmpty()) {
        return out;
    }
    if (!out->Create(src.Height(), src.Width())) {
        throw OrvError(kErrOutOfMemory, ErrorText(kErrOutOfMemory));
    }
    RotateQuarter(Bgr24ConstView(src.View()), out->View(), clockWise);
    return out;
}

} // namespace orv::imaging
