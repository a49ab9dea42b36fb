#pragma once
// Plain scalar versions of the stretch kernels, written straight from their definitions one
// destination pixel at a time. They are the tests' reference for the optimised kernels:
// nearest neighbour matches byte for byte; the smoothing kernels compute in double precision
// (rounding halves to even) and so match the fixed-point kernels within 1 per channel.

#include "picturebox/imaging/PixelView.h"
#include "picturebox/imaging/Stretch.h"

#include <cstdint>
#include <optional>

namespace orv::imaging::reference {

void StretchNearest(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip = std::nullopt);

void StretchHalftone(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                     const std::optional<PixelRect>& clip = std::nullopt);

void StretchPainter(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip = std::nullopt);

void TileSurface(const Bgrx32ConstView& tile, const Bgrx32View& target, int32_t firstX,
                 int32_t firstY, int32_t lastX, int32_t lastY,
                 const std::optional<PixelRect>& clip = std::nullopt);

} // namespace orv::imaging::reference
