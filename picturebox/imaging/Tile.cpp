/*
 * Lays out a grid of equal tiles and fills a target surface with it. MakeTileGrid fixes the tile
 * size and the first and last tile positions. VisibleTiles turns the target, cut to the clip, into
 * ranges of tile indices. TileSurface copies a ready tile row by row into each visible position.
 * StretchTiled either stretches the source once into a buffer the size of a tile and calls
 * TileSurface, or, when a tile has more pixels than the target, stretches the source straight into
 * each visible tile position under the clip.
 */
#include "picturebox/imaging/Tile.h"

#include "common/core/Rounding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv::imaging {

namespace {

// Tile sides never fall below this, so VisibleTiles always gets a positive step to divide by.
constexpr int32_t kMinTile = 10;

// Rounds toward minus infinity, where C++ division truncates: FloorDiv(-7, 4) is -2, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The tile indices i (tiles at first + i * step, i >= 0, first + i * step <= last) whose tile
// overlaps [begin, end); empty when hi < lo.
struct IndexRange {
    int64_t lo;
    int64_t hi;
};

// Example first = -30, step = 100, begin = 0, end = 250, last = 260: lo = FloorDiv(30, 100) = 0
// and hi = min(2, FloorDiv(279, 100) = 2) = 2. That gives the tiles at -30, 70 and 170.
IndexRange VisibleTiles(int64_t first, int64_t last, int64_t step, int64_t begin, int64_t end) {
    // A tile at x is visible when x < end and x + step > begin.
    const int64_t lo = std::max<int64_t>(0, FloorDiv(begin - first, step));
    const int64_t hi = std::min(FloorDiv(last - first, step), FloorDiv(end - 1 - first, step));
    return {lo, hi};
}

PixelRect ClipOf(const Bgrx32View& target, const std::optional<PixelRect>& clip) {
    return clip.value_or(PixelRect{0, 0, target.width, target.height});
}

// c is the rounded left edge of a centred tile, and the result puts a grid tile exactly at c.
// Example target 500, tile 120: c = 190 and the phase is 120 - 70 = 50; tiles sit at -50, 70, 190.
// A tile wider than the target gives a negative c and a negative remainder, and the formula still
// works: target 100, tile 300 gives c = -100 and phase 400, so tiles sit at -400 and -100.
int32_t TilePhase(int32_t targetSize, int32_t tileSize) {
    const int32_t c = RoundToInt(targetSize / 2.0 - tileSize / 2.0);
    return tileSize - (c % tileSize);
}

} // namespace

TileGrid MakeTileGrid(double pictureW, double pictureH, int32_t targetWidth, int32_t targetHeight,
                      bool centered, int32_t offsetX, int32_t offsetY) {
    TileGrid g;
    g.tileWidth = std::max(kMinTile, RoundToInt(pictureW));
    g.tileHeight = std::max(kMinTile, RoundToInt(pictureH));
    const int32_t px = centered ? TilePhase(targetWidth, g.tileWidth) : 0;
    const int32_t py = centered ? TilePhase(targetHeight, g.tileHeight) : 0;
    g.firstX = offsetX - px;
    g.firstY = offsetY - py;
    g.lastX = targetWidth + offsetX;
    g.lastY = targetHeight + offsetY;
    return g;
}

void TileSurface(const Bgrx32ConstView& tile, const Bgrx32View& target, const TileGrid& grid,
                 const std::optional<PixelRect>& clip) {
    if (tile.Empty() || target.Empty()) {
        return;
    }
    // The drawn area is the target cut to the clip, computed in 64 bits; if it is empty, nothing
    // is written.
    const PixelRect c = ClipOf(target, clip);
    const int64_t x0 = std::max<int64_t>(0, c.left);
    const int64_t x1 = std::min<int64_t>(target.width, int64_t{c.left} + c.width);
    const int64_t y0 = std::max<int64_t>(0, c.top);
    const int64_t y1 = std::min<int64_t>(target.height, int64_t{c.top} + c.height);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // The step is the tile view's own size, not the size stored in the grid.
    const IndexRange cols = VisibleTiles(grid.firstX, grid.lastX, tile.width, x0, x1);
    const IndexRange rows = VisibleTiles(grid.firstY, grid.lastY, tile.height, y0, y1);
    for (int64_t k = rows.lo; k <= rows.hi; ++k) {
        const int64_t ty = grid.firstY + k * tile.height;
        const int64_t ya = std::max(ty, y0);
        const int64_t yb = std::min(ty + tile.height, y1);
        for (int64_t y = ya; y < yb; ++y) {
            // Because ty <= ya and yb <= ty + tile.height, the tile row y - ty stays within 0 ..
            // tile.height - 1.
            const uint8_t* srcRow = tile.Row(static_cast<int32_t>(y - ty));
            uint8_t* dstRow = target.Row(static_cast<int32_t>(y));
            for (int64_t i = cols.lo; i <= cols.hi; ++i) {
                const int64_t tx = grid.firstX + i * tile.width;
                const int64_t xa = std::max(tx, x0);
                const int64_t xb = std::min(tx + tile.width, x1);
                uint8_t* d = dstRow + xa * 4;
                const uint8_t* s = srcRow + (xa - tx) * 4;
                // memcpy copies all four bytes of each pixel, so the loop below then forces the
                // fourth byte opaque whatever the tile holds.
                std::memcpy(d, s, static_cast<size_t>(xb - xa) * 4);
                for (int64_t x = xa; x < xb; ++x, d += 4) {
                    d[3] = 0xFF;
                }
            }
        }
    }
}

void StretchTiled(StretchFilter filter, const Bgrx32ConstView& src, const Bgrx32View& target,
                  const TileGrid& grid, const std::optional<PixelRect>& clip, int32_t threads) {
    if (src.Empty() || target.Empty() || grid.tileWidth <= 0 || grid.tileHeight <= 0) {
        return;
    }
    const int64_t tileArea = int64_t{grid.tileWidth} * grid.tileHeight;
    // The temporary buffer takes tileArea * 4 bytes, so it is only allocated when a tile is no
    // larger than the target in pixels. Bigger tiles are stretched in place, once for each visible
    // position.
    if (tileArea <= int64_t{target.width} * target.height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(tileArea) * 4);
        const Bgrx32View tile{pixels.data(), grid.tileWidth, grid.tileHeight,
                              static_cast<std::ptrdiff_t>(grid.tileWidth) * 4};
        // The buffer is stretched in full, with the whole tile as the displayed rectangle and no
        // clip.
        Stretch(filter, src, tile, {0, 0, grid.tileWidth, grid.tileHeight}, std::nullopt, threads);
        TileSurface(tile, target, grid, clip);
        return;
    }
    const PixelRect c = ClipOf(target, clip);
    const IndexRange cols =
        VisibleTiles(grid.firstX, grid.lastX, grid.tileWidth, std::max(0, c.left),
                     std::min<int64_t>(target.width, int64_t{c.left} + c.width));
    const IndexRange rows =
        VisibleTiles(grid.firstY, grid.lastY, grid.tileHeight, std::max(0, c.top),
                     std::min<int64_t>(target.height, int64_t{c.top} + c.height));
    for (int64_t k = rows.lo; k <= rows.hi; ++k) {
        for (int64_t i = cols.lo; i <= cols.hi; ++i) {
            const PixelRect placed{static_cast<int32_t>(grid.firstX + i * grid.tileWidth),
                                   static_cast<int32_t>(grid.firstY + k * grid.tileHeight),
                                   grid.tileWidth, grid.tileHeight};
            // Each call gets the whole source with this tile's rectangle; Stretch itself keeps the
            // drawing inside the target and the clip.
            Stretch(filter, src, target, placed, clip, threads);
        }
    }
}

} // namespace orv::imaging
