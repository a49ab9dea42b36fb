#pragma once
// Small pictures for the editor's tests and the bridge between pictures and DIBs, so that each
// edit can be compared with the engine called directly on a DIB made from the same picture.

#include "picturebox/document/Picture.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/imaging/cDIBSection.h"

#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv::testing {

// A picture of random colours (fixed seed).
Picture RandomPicture(int width, int height, uint32_t seed = 7);
// A picture of one colour.
Picture FlatPicture(int width, int height, QRgb colour);
// A black picture whose top row (as shown) is the given colour.
Picture TopRowPicture(int width, int height, QRgb colour);

// A DIB made from the picture, as the control makes it (bottom-up rows).
cDIBSection DibOf(const Picture& picture);
// The DIB painted onto a new picture of its size.
Picture PictureOf(const cDIBSection& dib);

// A document holding the picture, committed.
void Load(PictureDocument& document, const Picture& picture);

} // namespace orv::testing
