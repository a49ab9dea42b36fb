#pragma once
// Composes one frame of the control on its back buffer: the background colour, then the
// source picture at its displayed position and size by the drawing path the control's
// settings choose. No window is involved, so frames can be composed and checked in tests.

#include "picturebox/document/Picture.h"
#include "picturebox/imaging/Stretch.h"

#include <QColor>
#include <QImage>
#include <cstdint>

namespace orv {

// How the picture reaches the back buffer.
enum class DrawPath {
    Stretch, // scaled with the stretch mode's filter (the blitter path)
    Copy,    // an unscaled pixel copy of the whole source
    Painter, // scaled by the picture-object painter (bilinear)
};

struct FrameRequest {
    // Displayed rectangle in client pixels, position and size already rounded.
    imaging::PixelRect displayed;
    DrawPath path = DrawPath::Stretch;
    // Stretch mode of the pass: DELETE_SCANS for a fast pass, otherwise the ZoomType.
    int32_t stretchMode = imaging::DELETE_SCANS;
    // Tiling repeats the displayed picture over the whole buffer.
    bool tiled = false;
    double pictureW = 0;
    double pictureH = 0;
    bool centered = true;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The drawing path of a frame: tiles and the blitter stretch unless the picture is shown at
// its natural size without stretching; the painter copies at 100 % of the natural size.
DrawPath ChooseDrawPath(bool useBltAIP, bool stretch, int16_t zoom, bool zoomFromOriginal);

// Whether a frame is the fast pass: only with the two-pass scheme on, while the mouse drags
// or zooms, or when the initial pass is asked for and the deferred pass has a delay.
bool IsFastPass(bool hqAutoSwitch, bool rightZoomActive, bool leftDragActive, bool initial,
                int32_t hqInitialDelay);

class FrameComposer {
public:
    // Threads the smoothing kernels may use; the bytes do not depend on it.
    int32_t threads = 1;

    // Clears buffer to back and draws the source onto it as the request says.
    void Compose(const Picture& source, QImage& buffer, const QColor& back,
                 const FrameRequest& request) const;
};

} // namespace orv
