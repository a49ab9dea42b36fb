/*
 * Picks how each frame reaches the back buffer and draws it there. ChooseDrawPath and IsFastPass
 * decide the request's path and stretch mode. Compose then fills the background and either tiles,
 * copies or stretches the source through the imaging routines.
 */
#include "picturebox/document/FrameComposer.h"

#include "picturebox/imaging/Tile.h"

namespace orv {

// For example, without the blitter, zoom 100 with zoomFromOriginal gives Copy, while zoom 150
// gives Painter.
DrawPath ChooseDrawPath(bool useBltAIP, bool stretch, int16_t zoom, bool zoomFromOriginal) {
    if (useBltAIP) {
        return stretch ? DrawPath::Stretch : DrawPath::Copy;
    }
    return (zoom == 100 && zoomFromOriginal) ? DrawPath::Copy : DrawPath::Painter;
}

bool IsFastPass(bool hqAutoSwitch, bool rightZoomActive, bool leftDragActive, bool initial,
                int32_t hqInitialDelay) {
    // For example, an initial frame with the switch on but a delay of 0 is not a fast pass, so it
    // is drawn at full quality straight away.
    return hqAutoSwitch && (rightZoomActive || leftDragActive || (initial && hqInitialDelay > 0));
}

void FrameComposer::Compose(const Picture& source, QImage& buffer, const QColor& back,
                            const FrameRequest& request) const {
    // Filling comes first, so areas outside the displayed rectangle show the background colour. A
    // null source leaves just the background.
    buffer.fill(back);
    if (source.isNull()) {
        return;
    }
    const imaging::Bgrx32ConstView src = ConstViewOf(source);
    const imaging::Bgrx32View dst = ViewOf(buffer);
    // The painter path ignores the pass; the blitter paths use the pass's stretch mode.
    const imaging::StretchFilter filter = request.path == DrawPath::Painter
                                              ? imaging::StretchFilter::Painter
                                              : imaging::FilterForStretchMode(request.stretchMode);
    // Tiling is checked before the path, so a tiled frame is always stretched into its tiles and
    // never takes the Copy path.
    if (request.tiled) {
        const imaging::TileGrid grid = imaging::MakeTileGrid(
            request.pictureW, request.pictureH, buffer.width(), buffer.height(), request.centered,
            request.offsetX, request.offsetY);
        imaging::StretchTiled(filter, src, dst, grid, std::nullopt, threads);
        return;
    }
    if (request.path == DrawPath::Copy) {
        // Copy places the source at the displayed top-left corner and ignores the displayed size.
        imaging::Blit(src, dst, request.displayed.left, request.displayed.top);
        return;
    }
    imaging::Stretch(filter, src, dst, request.displayed, std::nullopt, threads);
}

} // namespace orv
