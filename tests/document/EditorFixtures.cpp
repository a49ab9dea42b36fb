/*
 * Builds small test pictures and converts between Picture and cDIBSection in both directions, so a
 * test can run an edit through a document and the same engine call on a DIB of the same picture,
 * then compare the two pictures.
 */
#include "tests/document/EditorFixtures.h"

#include <random>

namespace orv::testing {

Picture RandomPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Picture picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is forced to 0xFF and only the low 24 random bits give the colour, so every
            // pixel is opaque and one seed always yields the same picture.
            picture.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
        }
    }
    return picture;
}

Picture FlatPicture(int width, int height, QRgb colour) {
    Picture picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

Picture TopRowPicture(int width, int height, QRgb colour) {
    Picture picture = FlatPicture(width, height, qRgb(0, 0, 0));
    for (int x = 0; x < width; ++x) {
        picture.setPixel(x, 0, colour);
    }
    return picture;
}

cDIBSection DibOf(const Picture& picture) {
    cDIBSection dib;
    dib.CreateFromPicture(ConstViewOf(picture));
    return dib;
}

Picture PictureOf(const cDIBSection& dib) {
    Picture picture(dib.Width(), dib.Height(), QImage::Format_RGB32);
    dib.PaintPicture(ViewOf(picture));
    return picture;
}

void Load(PictureDocument& document, const Picture& picture) {
    document.SetSource(picture, true);
}

} // namespace orv::testing
