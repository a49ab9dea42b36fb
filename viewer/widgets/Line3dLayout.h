#pragma once
// The layout of the 3-D separator line, worked out in twips (15 twips per pixel at 96 dpi):
// wider than tall gives a horizontal separator 30 twips high, otherwise a vertical one 30 twips
// wide; the first line lies on the top (left) edge and the second 15 twips below (right of) it.

#include <array>
#include <cstdint>

namespace orv::viewer {

inline constexpr int32_t kTwipsPerPixel = 15;
inline constexpr int32_t kLine3dThickness = 30; // twips
inline constexpr int32_t kLine3dSpacing = 15;   // twips between the two lines

struct LineSegment {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;

    bool operator==(const LineSegment&) const = default;
};

struct Line3dLayout {
    bool Horizontal = false;
    // The control's size after the pass, in twips.
    int32_t Width = 0;
    int32_t Height = 0;
    // Line1(0) in Color1 and Line1(1) in Color2, in twips of the control's client area.
    std::array<LineSegment, 2> Lines{};
};

// The layout for a control of width x height twips. A square control is vertical.
Line3dLayout LayoutLine3d(int32_t width, int32_t height);

} // namespace orv::viewer
