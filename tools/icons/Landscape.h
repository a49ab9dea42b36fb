#pragma once

#include <QPainter>
#include <QRectF>

namespace orv::icons {

// A tiny landscape (sky, sun, two green hills) filling `area`, in the painter's coordinates;
// the picture motif of the "image" toolbar icon and of the file type icons.
void DrawMiniLandscape(QPainter& painter, const QRectF& area);

} // namespace orv::icons
