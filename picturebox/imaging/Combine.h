#pragma once
// Combining two pictures of the same place pixel by pixel: selection by the green-blue
// brightness measure, and the size rule every combination obeys.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv {

class cDIBSection;
class cImageProcessDIB;

// The control's public kinds of combination.
enum ECombinationTypeConstants : int32_t {
    eAdd = 1,      // weighted sum of the two pictures
    eLightest = 2, // per pixel, the one lower on the green-blue measure
    eDarkest = 3,  // per pixel, the one higher on the green-blue measure
};

namespace imaging {

// Brightness measure of the selections: 929 x green + 71 x blue (red takes no part).
inline int32_t GreenBlueBrightness(const uint8_t* bgr) {
    return 929 * bgr[1] + 71 * bgr[0];
}

// Throws OrvError unless other is at least as wide and as high as target; every combination
// walks target's size and reads other at the same positions.
void CheckCombinable(int32_t targetWidth, int32_t targetHeight, int32_t otherWidth,
                     int32_t otherHeight);

// Target's pixel becomes other's where other measures lower (AddLightest) or higher
// (AddDarkest); equal brightness keeps target's pixel. Both views bottom-up, read at the same
// (x, y). Throws (CheckCombinable) before anything changes.
void AddLightestPixels(const Bgr24View& target, const Bgr24ConstView& other);
void AddDarkestPixels(const Bgr24View& target, const Bgr24ConstView& other);

// Combines picture2 into picture1 in place: eAdd through the engine's AddImages (per channel
// round((p1 + offset1) x multiplier1 + (p2 + offset2) x multiplier2), clamped), eLightest and
// eDarkest by the selections above, any other type leaves picture1 as it is. Throws
// (CheckCombinable) before anything changes when picture2 is smaller in either direction.
void CombinePictures(cImageProcessDIB& engine, cDIBSection& picture1, const cDIBSection& picture2,
                     int32_t combinationType = eAdd, float multiplier1 = 0.5f,
                     float multiplier2 = 0.5f, int32_t offset1 = 0, int32_t offset2 = 0);

} // namespace imaging
} // namespace orv
