#include "picturebox/imaging/Combine.h"

#include "common/core/OrvError.h"

#include <string>

namespace orv::imaging {
namespace {

// Replaces target's pixel by other's wherever prefer(brightness of other, brightness of
// target) holds.
template <class Prefer>
void SelectPixels(const Bgr24View& target, const Bgr24ConstView& other, Prefer prefer) {
    CheckCombinable(target.width, target.height, other.width, other.height);
    for (int32_t y = 0; y < target.height; ++y) {
        uint8_t* t = target.Row(y);
        const uint8_t* o = other.Row(y);
        for (int32_t x = 0; x < target.width; ++x, t += 3, o += 3) {
            if (prefer(GreenBlueBrightness(o), GreenBlueBrightness(t))) {
                t[0] = o[0];
                t[1] = o[1];
                t[2] = o[2];
            }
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

} // namespace orv::imaging
