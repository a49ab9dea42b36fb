/*
 * Combines two BGR pictures of the same place after CheckCombinable has confirmed that the second
 * covers the first, so a throw always comes before any pixel changes. AddLightestPixels and
 * AddDarkestPixels share SelectPixels and differ only in the comparison they give it.
 * CombinePictures instead hands each combination type to the engine, passing picture2 as the first
 * picture argument.
 */
#include "picturebox/imaging/Combine.h"

#include "common/core/OrvError.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <string>

namespace orv::imaging {
namespace {

// Replaces target's pixel by other's wherever prefer(brightness of other, brightness of
// target) holds.
template <class Prefer>
void SelectPixels(const Bgr24View& target, const Bgr24ConstView& other, Prefer prefer) {
    // Rows and columns are walked over target's size. Other may be larger, and its extra columns
    // and rows are never read.
    CheckCombinable(target.width, target.height, other.width, other.height);
    for (int32_t y = 0; y < target.height; ++y) {
        uint8_t* t = target.Row(y);
        const uint8_t* o = other.Row(y);
        for (int32_t x = 0; x < target.width; ++x, t += 3, o += 3) {
            // Written without a branch: which pixel wins is as unpredictable as the pictures.
            const uint8_t take = prefer(GreenBlueBrightness(o), GreenBlueBrightness(t)) ? 0xFF : 0;
            // take is 0xFF or 0, so each byte becomes o[k] when other wins and keeps t[k]
            // otherwise.
            t[0] = static_cast<uint8_t>((o[0] & take) | (t[0] & ~take));
            t[1] = static_cast<uint8_t>((o[1] & take) | (t[1] & ~take));
            t[2] = static_cast<uint8_t>((o[2] & take) | (t[2] & ~take));
        }
    }
}

} // namespace

void CheckCombinable(int32_t targetWidth, int32_t targetHeight, int32_t otherWidth,
                     int32_t otherHeight) {
    if (otherWidth < targetWidth || otherHeight < targetHeight) {
        throw OrvError(kErrInvalidProcedureCall,
                       "The second picture (" + std::to_string(otherWidth) + " x " +
                           std::to_string(otherHeight) + ") is smaller than the first (" +
                           std::to_string(targetWidth) + " x " + std::to_string(targetHeight) +
                           ").",
                       "OrvPictureBox.OrvPicture");
    }
}

void AddLightestPixels(const Bgr24View& target, const Bgr24ConstView& other) {
    SelectPixels(target, other, [](int32_t o, int32_t t) { return o < t; });
}

void AddDarkestPixels(const Bgr24View& target, const Bgr24ConstView& other) {
    SelectPixels(target, other, [](int32_t o, int32_t t) { return o > t; });
}

void CombinePictures(cImageProcessDIB& engine, cDIBSection& picture1, const cDIBSection& picture2,
                     int32_t combinationType, float multiplier1, float multiplier2, int32_t offset1,
                     int32_t offset2) {
    CheckCombinable(picture1.Width(), picture1.Height(), picture2.Width(), picture2.Height());
    switch (combinationType) {
    case eAdd:
        // Each offset fills all three offset parameters of its group, and picture2's multiplier
        // and offsets come before picture1's.
        engine.AddImages(picture2, picture1, multiplier2, offset2, offset2, offset2, multiplier1,
                         offset1, offset1, offset1);
        break;
    case eLightest:
        engine.AddLightest(picture2, picture1);
        break;
    case eDarkest:
        engine.AddDarkest(picture2, picture1);
        break;
    // Unknown types leave picture1 unchanged, but the size check above has still run and may have
    // thrown.
    default:
        break;
    }
}

} // namespace orv::imaging
