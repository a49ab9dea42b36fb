/*
 * Turns each parsed operation into a call on the picture editor and works out the size a picture
 * takes when fitted inside a box. Both a direct resample and a fit go through a pixel-limit check
 * that throws OrvError before the editor resamples. A fit measures the document's source picture
 * when its step runs, then resamples to the fitted size.
 */
#include "convert/Steps.h"

#include "common/core/OrvError.h"
#include "common/core/Rounding.h"

#include <algorithm>
#include <string>

namespace orv::convert {

std::pair<int32_t, int32_t> FitSize(int32_t width, int32_t height, int32_t boxWidth,
                                    int32_t boxHeight) {
    // A picture with no pixels on a side cannot be scaled in proportion, so it gets the box
    // itself.
    if (width < 1 || height < 1) {
        return {boxWidth, boxHeight};
    }
    // Compare boxWidth / width with boxHeight / height without rounding.
    if (int64_t{boxWidth} * height <= int64_t{boxHeight} * width) {
        // Width limits: 4000 x 3000 into 800 x 800 gives 800*3000 <= 800*4000, so h =
        // 3000*800/4000 = 600 and the result is 800 x 600. The clamp keeps h between 1 and the box
        // height.
        const double h = static_cast<double>(height) * boxWidth / width;
        return {boxWidth, std::clamp(static_cast<int32_t>(RoundHalfEven(h)), 1, boxHeight)};
    }
    // Height limits: 3000 x 4000 into 800 x 800 gives w = 600, so the result is 600 x 800.
    const double w = static_cast<double>(width) * boxHeight / height;
    return {std::clamp(static_cast<int32_t>(RoundHalfEven(w)), 1, boxWidth), boxHeight};
}

namespace {

// A resampled picture is held whole like a loaded one, so the loading pixel limit applies to it:
// a size above it is refused before any memory is taken for it.
void ResampleWithinLimit(PictureEditor& editor, const PictureDocument& document, int32_t width,
                         int32_t height) {
    // The product is taken in 64 bits because two int32 sides can overflow 32 bits.
    const int64_t pixels = int64_t{width} * height;
    // A limit of zero or below means no limit.
    if (document.MaxLoadPixels > 0 && pixels > document.MaxLoadPixels) {
        throw OrvError(modFreeImage::kErrConvertBitmap,
                       "Picture too large (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels; the limit is " +
                           std::to_string(document.MaxLoadPixels) + " pixels)");
    }
    editor.Resample(width, height);
}

} // namespace

void ApplyStep(PictureEditor& editor, const PictureDocument& document, const Step& step,
               const QString& webSafePalette) {
    switch (step.kind) {
    case StepKind::Filter:
        editor.ApplyFilter(step.value);
        break;
    case StepKind::Kernel: {
        // Assumes a square kernel with an odd row count: 5 rows give half = 2 and indices -2..2.
        // Each row needs at least as many entries as there are rows.
        const int32_t half = static_cast<int32_t>(step.kernel.size() / 2);
        FilterArray2D array(-half, half, -half, half);
        for (int32_t y = -half; y <= half; ++y) {
            for (int32_t x = -half; x <= half; ++x) {
                array(x, y) =
                    step.kernel[static_cast<size_t>(y + half)][static_cast<size_t>(x + half)];
            }
        }
        // The kernel is registered first so that eCustom applies it, with step.value as the
        // weight.
        editor.AddCustomFilter(array);
        editor.ApplyFilter(eCustom, step.value);
        break;
    }
    case StepKind::Grayscale:
        editor.Grayscale();
        break;
    case StepKind::BlackAndWhite:
        editor.BlackAndWhite();
        break;
    case StepKind::Invert:
        editor.Invert();
        break;
    case StepKind::Lighten:
        editor.Lighten(step.value);
        break;
    case StepKind::Darken:
        editor.Darken(step.value);
        break;
    case StepKind::Noise:
        editor.AddNoise(step.value);
        break;
    case StepKind::Colourise:
        editor.ColouriseWithHue(step.hue);
        break;
    case StepKind::Palette:
        editor.LoadPalette(step.file);
        break;
    case StepKind::WebSafe:
        editor.LoadPalette(webSafePalette);
        break;
    case StepKind::Rotate:
        editor.Rotate(step.value != 0);
        break;
    case StepKind::Flip:
        editor.Flip(step.value);
        break;
    case StepKind::Resample:
        ResampleWithinLimit(editor, document, step.width, step.height);
        break;
    case StepKind::Fit: {
        const Picture& source = document.Source();
        const auto [w, h] = FitSize(source.width(), source.height(), step.width, step.height);
        ResampleWithinLimit(editor, document, w, h);
        break;
    }
    }
}

} // namespace orv::convert
