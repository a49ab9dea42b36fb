/*
 * Runs the control's image edits on a PictureDocument's source picture, in one of three ways.
 * EditPicture takes the source over through TakeSourceForWriting, runs an engine pass on a
 * bottom-up view of it and sets it back committed. EditInPlace copies the source into a DIB with a
 * second work DIB, runs the engine on them and uses PaintBack to draw the DIB over the taken
 * source. The filter, rotate and resample passes read a plain copy of the source and write a new
 * picture. The engine keeps its kernel between calls and reports progress through Sink to the
 * EditorProgress callbacks.
 */
#include "picturebox/document/PictureEditor.h"

#include "common/Paths.h"
#include "common/core/OrvError.h"
#include "picturebox/document/Picture.h"
#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/ConvolutionStrips.h"
#include "picturebox/imaging/Flip.h"
#include "picturebox/imaging/PointOpsKernels.h"
#include "picturebox/imaging/ResampleBilinear.h"
#include "picturebox/imaging/RotateQuarter.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cPalette.h"

#include <string>
#include <utility>

namespace orv {

namespace {

// The source name carried by every OrvError raised in this file.
constexpr const char* kControlSource = "OrvPictureBox.OrvPicture";

[[noreturn]] void RaiseOutOfMemory() {
    throw OrvError(kErrOutOfMemory, ErrorText(kErrOutOfMemory), kControlSource);
}

// A bottom-up DIB holding the picture (an RGB32 picture); empty for a null picture.
cDIBSection DibOf(const Picture& picture) {
    cDIBSection dib;
    // A null picture gives an empty DIB without raising; CombinePictures relies on this to spot a
    // null Picture1.
    if (picture.isNull()) {
        return dib;
    }
    dib.CreateFromPicture(ConstViewOf(picture));
    if (dib.IsEmpty()) {
        RaiseOutOfMemory();
    }
    return dib;
}

// A blank RGB32 picture of the given size.
Picture NewPicture(int32_t width, int32_t height) {
    Picture picture = NewPlainPicture(width, height);
    if (picture.isNull()) {
        RaiseOutOfMemory();
    }
    return picture;
}

} // namespace

FilterArray2D::FilterArray2D(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2)
    : m_lower1(lower1), m_upper1(upper1), m_lower2(lower2), m_upper2(upper2) {
    // Equal bounds are allowed and give a single element.
    if (upper1 < lower1 || upper2 < lower2) {
        throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange), kControlSource);
    }
    // Counts are computed in 64 bits, so bounds as wide as the int32 range cannot overflow; bounds
    // -1..1 and -2..2 give 3 * 5 = 15 zeroed elements.
    const auto count1 = static_cast<size_t>(static_cast<int64_t>(upper1) - lower1 + 1);
    const auto count2 = static_cast<size_t>(static_cast<int64_t>(upper2) - lower2 + 1);
    m_values.assign(count1 * count2, 0);
}

size_t FilterArray2D::Offset(int32_t i, int32_t j) const {
    if (i < m_lower1 || i > m_upper1 || j < m_lower2 || j > m_upper2) {
        throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange), kControlSource);
    }
    const auto count2 = static_cast<size_t>(static_cast<int64_t>(m_upper2) - m_lower2 + 1);
    // Row-major layout, with the second index varying fastest: with bounds -1..1 and -2..2,
    // element (0, 1) lies at (0 + 1) * 5 + (1 + 2) = 8.
    return static_cast<size_t>(static_cast<int64_t>(i) - m_lower1) * count2 +
           static_cast<size_t>(static_cast<int64_t>(j) - m_lower2);
}

int16_t& FilterArray2D::operator()(int32_t i, int32_t j) {
    return m_values[Offset(i, j)];
}

int16_t FilterArray2D::operator()(int32_t i, int32_t j) const {
    return m_values[Offset(i, j)];
}

void PictureEditor::Sink::InitProgress(int32_t lMax, const std::string& sDescription) {
    // The throttle is reset before the yield check here and at completion, the two events that
    // EditorProgress says always yield.
    m_throttle.Reset();
    if (callbacks.ProcessInit) {
        callbacks.ProcessInit(lMax, QString::fromStdString(sDescription));
    }
    YieldIfDue();
}

void PictureEditor::Sink::Progress(int32_t lPosition, const std::string& sDescription) {
    if (callbacks.Process) {
        callbacks.Process(lPosition, QString::fromStdString(sDescription));
    }
    YieldIfDue();
}

void PictureEditor::Sink::Complete(int32_t /*lTimeMs*/, const std::string& sDescription) {
    if (callbacks.ProcessComplete) {
        callbacks.ProcessComplete(QString::fromStdString(sDescription));
    }
    m_throttle.Reset();
    YieldIfDue();
}

void PictureEditor::Sink::YieldIfDue() {
    // Yield runs only when a callback is set and the throttle says it is due.
    if (callbacks.Yield && m_throttle.Due()) {
        callbacks.Yield();
    }
}

PictureEditor::PictureEditor(PictureDocument& document) : m_document(document) {
    // The engine keeps this pointer, so callbacks set later through SetProgress still receive its
    // events.
    m_engine.SetProgressSink(&m_sink);
}

PictureEditor::~PictureEditor() = default;

void PictureEditor::EditInPlace(const std::function<void(cDIBSection&, cDIBSection&)>& pass) {
    if (!m_document.HasPicture()) {
        return;
    }
    // The DIB is built from a plain copy with transparency composited over BackColorRgb; the
    // document's picture stays untouched until PaintBack.
    cDIBSection dib = DibOf(ToPlainPicture(m_document.Source(), m_document.BackColorRgb));
    cDIBSection work;
    // An allocation failure is raised before the pass runs, so the source is unchanged.
    if (!work.Create(dib.Width(), dib.Height())) {
        RaiseOutOfMemory();
    }
    pass(dib, work);
    PaintBack(dib);
}

void PictureEditor::EditPicture(const std::function<void(const imaging::Bgrx32View&)>& pass) {
    if (!m_document.HasPicture()) {
        return;
    }
    // The pixels are kept because the pass reads the existing picture.
    Picture canvas = TakeSourceForWriting(true);
    if (canvas.isNull()) {
        RaiseOutOfMemory();
    }
    try {
        pass(WritableBottomUpViewOf(canvas));
    } catch (...) {
        // TakeSource left the document empty, so the canvas is handed back uncommitted before
        // rethrowing; without this step the picture would be lost.
        m_document.SetSource(std::move(canvas), false);
        throw;
    }
    m_document.SetSource(std::move(canvas), true);
}

void PictureEditor::PaintBack(const cDIBSection& dib) {
    // The size is read before TakeSourceForWriting moves the picture out of the document.
    const Picture& source = m_document.Source();
    // A DIB that covers the whole picture leaves none of the old pixels to keep.
    const bool covers = dib.Width() >= source.width() && dib.Height() >= source.height();
    // Old pixels are copied only when the DIB is smaller than the source. For example, a 100 x 100
    // DIB over a 200 x 150 source keeps the rest of the picture.
    Picture canvas = TakeSourceForWriting(!covers);
    if (canvas.isNull()) {
        RaiseOutOfMemory();
    }
    // The DIB is drawn at the top-left, and the canvas keeps its own size.
    dib.PaintPicture(ViewOf(canvas));
    m_document.SetSource(std::move(canvas), true);
}

Picture PictureEditor::TakeSourceForWriting(bool keepPixels) {
    // TakeSource waits for a full picture behind a first frame and marks the document edited.
    Picture taken = m_document.TakeSource();
    // A sole-owned RGB32 picture can be written in place without touching pictures handed out
    // earlier.
    if (taken.format() == QImage::Format_RGB32 && taken.isDetached()) {
        return taken;
    }
    Picture canvas = keepPixels ? WritableCopy(ToPlainPicture(taken, m_document.BackColorRgb))
                                : NewPlainPicture(taken.width(), taken.height());
    if (canvas.isNull()) {
        // When memory runs out, the taken picture goes back uncommitted so the document keeps it,
        // and the caller gets a null picture.
        m_document.SetSource(std::move(taken), false);
    }
    return canvas;
}

void PictureEditor::ApplyFilter(int32_t FilterType, int32_t FilterWeight) {
    if (!m_document.HasPicture()) {
        return;
    }
    // The weight is stored first because setting a built-in type recomputes it.
    m_engine.FilterWeight(FilterWeight);
    m_engine.FilterType(FilterType);
    // The filter reads the picture where it lies and writes a new one.
    const Picture source = ToPlainPicture(m_document.Source(), m_document.BackColorRgb);
    // Running out of memory raises here, before the engine runs, so the source is unchanged.
    Picture result = NewPicture(source.width(), source.height());
    if (m_engine.ProcessImage(BottomUpViewOf(source), WritableBottomUpViewOf(result), m_threads)) {
        m_document.SetSource(std::move(result), true);
        return;
    }
    // A type without a pass commits the picture as it stands.
    m_document.SetSource(m_document.TakeSource(), true);
}

void PictureEditor::AddCustomFilter(const FilterArray2D& Array2D) {
    // The first dimension's upper bound fixes the kernel. Bounds -1..1 by -1..1 give half 1 and
    // size 3, while a lower bound of -2 in either dimension raises.
    const int32_t half = Array2D.UBound(1);
    // Every element must have a cell in the new kernel, checked before the kernel is re-created
    // so that a misshapen array leaves the previous kernel in place.
    if (Array2D.LBound(1) < -half || Array2D.LBound(2) < -half || Array2D.UBound(2) > half) {
        throw OrvError(kErrSubscriptOutOfRange, ErrorText(kErrSubscriptOutOfRange), kControlSource);
    }
    m_engine.FilterArraySize(2 * half + 1);
    // The loops run over the array's own bounds, which the check above has placed inside the
    // kernel.
    for (int32_t i = Array2D.LBound(1); i <= Array2D.UBound(1); ++i) {
        for (int32_t j = Array2D.LBound(2); j <= Array2D.UBound(2); ++j) {
            m_engine.FilterValue(i, j, Array2D(i, j));
        }
    }
}

void PictureEditor::Darken(int32_t Amount) {
    EditPicture([&](const imaging::Bgrx32View& picture) { m_engine.Fade(picture, Amount); });
}

void PictureEditor::Lighten(int32_t Amount) {
    EditPicture([&](const imaging::Bgrx32View& picture) { m_engine.Lighten(picture, Amount); });
}

void PictureEditor::Grayscale() {
    EditPicture(
        [&](const imaging::Bgrx32View& picture) { m_engine.Grayscale(picture, m_threads); });
}

void PictureEditor::AddNoise(int32_t Percent, bool bRandom) {
    EditPicture(
        [&](const imaging::Bgrx32View& picture) { m_engine.AddNoise(picture, Percent, bRandom); });
}

void PictureEditor::BlackAndWhite() {
    EditInPlace([&](cDIBSection& dib, cDIBSection& work) { m_engine.BlackAndWhite(dib, work); });
}

void PictureEditor::ColouriseWithHue(float Hue) {
    EditPicture(
        [&](const imaging::Bgrx32View& picture) { m_engine.Colourise(picture, Hue, 0.5f); });
}

void PictureEditor::Invert() {
    if (!m_document.HasPicture()) {
        return;
    }
    // Every byte v becomes 255 - v, as a destination-invert blit does; the fourth byte stays
    // opaque. Nothing is raised: a picture that cannot be copied is left as it is.
    Picture canvas = TakeSourceForWriting(true);
    // A null canvas means the copy could not be made; TakeSourceForWriting has already returned
    // the picture to the document.
    if (!canvas.isNull()) {
        const imaging::Bgrx32View view = ViewOf(canvas);
        // The rows are split into parts by the thread count, each part inverted separately.
        imaging::RunRowParts(view.height, m_threads, [&](int32_t yBegin, int32_t yEnd) {
            imaging::InvertRows(view, yBegin, yEnd);
        });
        m_document.SetSource(std::move(canvas), true);
    }
}

bool PictureEditor::LoadPalette(const QString& StrFile) {
    cPalette palette;
    // The palette is read before the picture check, so an unreadable file raises even when the
    // document has no picture.
    if (!palette.LoadFromFile(PathToLocalName(StrFile).toStdString())) {
        throw OrvError(kErrUnableToLoadPalette,
                       "Unable to load palette (" + StrFile.toStdString() + ")", kControlSource);
    }
    if (!m_document.HasPicture()) {
        return false;
    }
    EditInPlace(
        [&](cDIBSection& dib, cDIBSection& work) { m_engine.ApplyPalette(dib, work, palette); });
    return true;
}

bool PictureEditor::Rotate(bool ClockWise) {
    if (!m_document.HasPicture()) {
        return false;
    }
    // The new picture swaps the sides: a 200 x 100 source gives a 100 x 200 result.
    const Picture source = ToPlainPicture(m_document.Source(), m_document.BackColorRgb);
    Picture turned = NewPicture(source.height(), source.width());
    imaging::RotateQuarter(ConstViewOf(source), ViewOf(turned), ClockWise, m_threads);
    // A new picture that shares nothing; the rotation has no commit step of its own.
    m_document.SetSource(std::move(turned), false);
    // Answers False on success as well.
    return false;
}

void PictureEditor::Flip(int32_t Orientation) {
    if (!m_document.HasPicture()) {
        return;
    }
    // Mirrors the picture in place (rows and columns mirror alike top-down and bottom-up);
    // nothing is raised: a picture that cannot be copied is left as it is.
    Picture canvas = TakeSourceForWriting(true);
    if (!canvas.isNull()) {
        // Any Orientation other than 0 or 1 mirrors both ways.
        imaging::Flip(ViewOf(canvas), Orientation);
        m_document.SetSource(std::move(canvas), true);
    }
}

void PictureEditor::Resample(int32_t lW, int32_t lH) {
    // The size is checked before the picture check, so a bad size raises even without a picture.
    if (lW < 1 || lH < 1) {
        throw OrvError(kErrInvalidProcedureCall,
                       "Invalid size for Resample (" + std::to_string(lW) + " x " +
                           std::to_string(lH) + ").",
                       kControlSource);
    }
    if (!m_document.HasPicture()) {
        return;
    }
    const Picture source = ToPlainPicture(m_document.Source(), m_document.BackColorRgb);
    // An unchanged size, such as 640 x 480 asked of a 640 x 480 picture, skips the resample and
    // only commits.
    if (lW == source.width() && lH == source.height()) {
        m_document.Commit();
        return;
    }
    // Both pictures are seen bottom-up, as the engine reads and writes a DIB.
    Picture result = NewPicture(lW, lH);
    imaging::ResampleBilinear(BottomUpViewOf(source), WritableBottomUpViewOf(result), m_threads);
    m_document.SetSource(std::move(result), true);
}

void PictureEditor::CombinePictures(const Picture& Picture1, const Picture& Picture2,
                                    int32_t CombinationType, float Multiplier1, float Multiplier2,
                                    int32_t Offset1, int32_t Offset2) {
    if (!m_document.HasPicture()) {
        return;
    }
    // Picture2 is read at every position of Picture1: refuse a smaller one before anything.
    imaging::CheckCombinable(Picture1.width(), Picture1.height(), Picture2.width(),
                             Picture2.height());
    // Both pictures are flattened over BackColorRgb; CheckCombinable has already refused a
    // Picture2 smaller than Picture1.
    cDIBSection a = DibOf(ToPlainPicture(Picture1, m_document.BackColorRgb));
    const cDIBSection b = DibOf(ToPlainPicture(Picture2, m_document.BackColorRgb));
    // A null Picture1 gives nothing to combine, so the source is only committed.
    if (a.IsEmpty()) {
        m_document.Commit();
        return;
    }
    imaging::CombinePictures(m_engine, a, b, CombinationType, Multiplier1, Multiplier2, Offset1,
                             Offset2);
    // The result covers the source only up to Picture1's size; the rest keeps its pixels.
    PaintBack(a);
}

} // namespace orv
