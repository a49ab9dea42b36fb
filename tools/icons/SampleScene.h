#pragma once

#include <QImage>

namespace orv::icons {

// Paints the viewer's sample picture: a landscape under an evening sky (sky gradient, sun,
// clouds, layered mountains and hills with trees and grass). The same size always gives the
// same pixels. Opaque RGB32.
QImage DrawSampleScene(int width, int height);

} // namespace orv::icons
