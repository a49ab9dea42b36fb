#pragma once
// Running one parsed operation through the picture control's editor, and the size rule of
// --fit.

#include "convert/Options.h"
#include "picturebox/document/PictureEditor.h"

#include <QString>
#include <utility>

namespace orv::convert {

// The largest size inside boxWidth x boxHeight with the aspect ratio of width x height (all in
// picture pixels): the limiting side takes the box's size, the other is scaled and rounded
// half to even, at least 1 and at most the box.
std::pair<int32_t, int32_t> FitSize(int32_t width, int32_t height, int32_t boxWidth,
                                    int32_t boxHeight);

// Applies step to the editor's document. webSafePalette is the path of the shipped palette.
// The editor's errors (OrvError) propagate.
void ApplyStep(PictureEditor& editor, const PictureDocument& document, const Step& step,
               const QString& webSafePalette);

} // namespace orv::convert
