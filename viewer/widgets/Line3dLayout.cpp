/*
 * Turns a control size in twips into the separator's orientation, its forced size and its two line
 * segments.
 */
#include "viewer/widgets/Line3dLayout.h"

namespace orv::viewer {

Line3dLayout LayoutLine3d(int32_t width, int32_t height) {
    Line3dLayout layout;
    // Ties go vertical: 450 by 450 twips gives Width 30 and Height 450.
    layout.Horizontal = width > height;
    if (layout.Horizontal) {
        layout.Width = width;
        layout.Height = kLine3dThickness;
        layout.Lines[0] = {0, 0, width, 0};
        layout.Lines[1] = {0, kLine3dSpacing, width, kLine3dSpacing};
    } else {
        layout.Width = kLine3dThickness;
        layout.Height = height;
        layout.Lines[0] = {0, 0, 0, height};
        layout.Lines[1] = {kLine3dSpacing, 0, kLine3dSpacing, height};
    }
    return layout;
}

} // namespace orv::viewer
