#pragma once
// The stretch kernels that compose the control's frames: the whole source picture is shown in a
// displayed rectangle of the destination (the back buffer), and each kernel writes only the
// part of that rectangle that lies inside the destination and the optional clip rectangle, so
// the cost follows the visible area and not the zoom.
//
// Source and destination are top-down Bgrx32 surfaces; the destination's fourth byte is set to
// 0xFF (opaque). Source coordinates come from exact integer arithmetic on the destination
// position relative to the displayed rectangle, so rendering a region on its own (a tile, a
// clip rectangle) gives the same bytes as the same region of a full render.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>
#include <optional>

namespace orv::imaging {

// A rectangle in destination (client) pixels; left and top may be negative and the size may
// far exceed the destination.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The filters behind the control's drawing paths.
enum class StretchFilter {
    Nearest,  // stretch modes ADN_SCAN 1, OR_SCANS 2, DELETE_SCANS 3
    Halftone, // stretch mode HALFTONE 4: area averaging when shrinking, bilinear when enlarging
    Painter,  // the picture-object painter: bilinear in both directions
};

// The control's stretch mode numbers (its ZoomType).
inline constexpr int32_t ADN_SCAN = 1;
inline constexpr int32_t OR_SCANS = 2;
inline constexpr int32_t DELETE_SCANS = 3;
inline constexpr int32_t HALFTONE = 4;

// The filter of a stretch mode: HALFTONE smooths, every other mode samples the nearest pixel.
inline StretchFilter FilterForStretchMode(int32_t mode) {
    return mode == HALFTONE ? StretchFilter::Halftone : StretchFilter::Nearest;
}

// Nearest neighbour: destination pixel u of the displayed width D shows source column
// floor((u + 1/2) * S / D); rows likewise.
void StretchNearest(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip = std::nullopt);

// Per axis: exact area averaging where the displayed size is smaller than the source, bilinear
// interpolation (pixel centres aligned, edges clamped) otherwise. Area sums are exact integers
// divided once, halves rounded up; bilinear weights are 12-bit fractions. `threads` splits the
// rows between that many threads; the bytes do not depend on it.
void StretchHalftone(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                     const std::optional<PixelRect>& clip = std::nullopt, int32_t threads = 1);

// Bilinear interpolation on both axes, enlarging or shrinking.
void StretchPainter(const Bgrx32ConstView& src, const Bgrx32View& dst, const PixelRect& displayed,
                    const std::optional<PixelRect>& clip = std::nullopt, int32_t threads = 1);

// Runs the kernel of the given filter.
void Stretch(StretchFilter filter, const Bgrx32ConstView& src, const Bgrx32View& dst,
             const PixelRect& displayed, const std::optional<PixelRect>& clip = std::nullopt,
             int32_t threads = 1);

// An unscaled copy of the whole source with its top-left corner at (left, top).
inline void Blit(const Bgrx32ConstView& src, const Bgrx32View& dst, int32_t left, int32_t top,
                 const std::optional<PixelRect>& clip = std::nullopt) {
    StretchNearest(src, dst, {left, top, src.width, src.height}, clip);
}

} // namespace orv::imaging
