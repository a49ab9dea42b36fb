#pragma once
// Tiling: the displayed picture repeated over the whole target surface (the back buffer), in
// target pixels with (0, 0) at the top-left corner.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/Stretch.h"

#include <cstdint>
#include <optional>

namespace orv::imaging {

// Tiles of tileWidth x tileHeight pixels start at x = firstX + i * tileWidth for every i >= 0
// with x <= lastX, and likewise at y = firstY + k * tileHeight up to lastY.
struct TileGrid {
    int32_t tileWidth = 10;
    int32_t tileHeight = 10;
    int32_t firstX = 0;
    int32_t firstY = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
};

// The control's tile grid: tiles of the displayed size rounded (at least 10 x 10). Centred,
// one tile lies exactly at the centred position moved by the offsets; otherwise the grid
// starts at the offsets. The grid runs to the target's width plus OffsetX (height plus
// OffsetY) inclusive.
TileGrid MakeTileGrid(double pictureW, double pictureH, int32_t targetWidth, int32_t targetHeight,
                      bool centered, int32_t offsetX, int32_t offsetY);

// Copies `tile` to every grid position (the grid's tile size is the tile's size), writing only
// inside the target and the clip rectangle.
void TileSurface(const Bgrx32ConstView& tile, const Bgrx32View& target, const TileGrid& grid,
                 const std::optional<PixelRect>& clip = std::nullopt);

// Draws the whole source scaled into every visible tile of the grid with the given filter.
// Small tiles are scaled once and copied; a tile larger than the target is rendered only where
// it is visible. Both give the bytes of scaling into each tile on its own.
void StretchTiled(StretchFilter filter, const Bgrx32ConstView& src, const Bgrx32View& target,
                  const TileGrid& grid, const std::optional<PixelRect>& clip = std::nullopt,
                  int32_t threads = 1);

} // namespace orv::imaging
