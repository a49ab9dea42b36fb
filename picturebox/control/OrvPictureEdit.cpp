// The control's image-processing members: each runs on the picture document through the
// picture editor and then redraws the way its operation needs.

#include "picturebox/control/OrvPicture.h"
#include "picturebox/control/frmColourise.h"

namespace orv {

void OrvPicture::Invert() {
    m_editor.Invert();
    Refresh(false);
}

void OrvPicture::Flip(int32_t Orientation) {
    m_editor.Flip(Orientation);
    Refresh(false);
}

void OrvPicture::ApplyFilter(int32_t FilterType, int32_t FilterWeight) {
    m_editor.ApplyFilter(FilterType, FilterWeight);
    Refresh(false);
}

void OrvPicture::Darken(int32_t Amount) {
    m_editor.Darken(Amount);
    Refresh(false);
}

void OrvPicture::Lighten(int32_t Amount) {
    m_editor.Lighten(Amount);
    Refresh(false);
}

void OrvPicture::Grayscale() {
    m_editor.Grayscale();
    Refresh(false);
}

void OrvPicture::AddNoise(int32_t Percent, bool bRandom) {
    m_editor.AddNoise(Percent, bRandom);
    Refresh(false);
}

void OrvPicture::BlackAndWhite() {
    m_editor.BlackAndWhite();
    Refresh(false);
}

void OrvPicture::Resample(int32_t lW, int32_t lH) {
    m_editor.Resample(lW, lH);
    // The natural size changed: clamp the offsets and redraw.
    UpdateView(true, false);
}

void OrvPicture::Colourise() {
    frmColourise dialog(this);
    dialog.exec();
    if (!dialog.Cancelled()) {
        m_editor.ColouriseWithHue(dialog.Hue());
        Refresh(false);
    }
}

bool OrvPicture::LoadPalette(const QString& StrFile) {
    const bool ok = m_editor.LoadPalette(StrFile);
    Refresh(false);
    return ok;
}

void OrvPicture::CombinePictures(const Picture& Picture1, const Picture& Picture2,
                                 int32_t CombinationType, float Multiplier1, float Multiplier2,
                                 int32_t Offset1, int32_t Offset2) {
    m_editor.CombinePictures(Picture1, Picture2, CombinationType, Multiplier1, Multiplier2, Offset1,
                             Offset2);
    Refresh(false);
}

void OrvPicture::AddCustomFilter(const FilterArray2D& Array2D) {
    m_editor.AddCustomFilter(Array2D);
}

bool OrvPicture::Rotate(bool ClockWise) {
    const bool result = m_editor.Rotate(ClockWise);
    // The picture's width and height swapped: the resize handling redraws at the new size.
    ContainerResized();
    return result;
}

} // namespace orv
