#pragma once
// The control's image methods without any window: each runs on the source picture of a
// PictureDocument and leaves the result as the new source picture, committed. The filters, the
// point operations, invert, flip, rotate and resample work on the 32-bit picture itself (or read
// it and write a new one); black and white, the palette and the combination by the sequence (a
// 24-bit DIB made from the source picture, the engine call, the DIB painted back, the commit step).
// Both give the same bytes. The widget and the batch tool share it; neither dialogs nor redraws
// happen here.
//
// What the widget does after each call (the editor never draws):
// - ApplyFilter, Darken, Lighten, Grayscale, AddNoise, BlackAndWhite, ColouriseWithHue, Invert,
//   LoadPalette, Flip, CombinePictures: redraw as Refresh with Initial = False.
// - Resample: the view update with redraw on and the initial pass off (the size may change).
// - Rotate: the resize handling (back buffer resized to the control, view update with redraw);
//   width and height have swapped.
// - AddCustomFilter: nothing (it only stores the kernel).
// - Colourise itself belongs to the widget: it shows frmColourise and, unless Cancelled, calls
//   ColouriseWithHue(Hue).
// Without a source picture every method leaves the document alone and raises no event
// (LoadPalette still reports a file it cannot load, and answers False otherwise).
//
// Errors are raised as OrvError where the control's member raises them; the source picture is
// then unchanged. Invert and Flip raise nothing.

#include "picturebox/document/DocumentErrors.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/imaging/Progress.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

// A two-dimensional array of 16-bit integers with its own index bounds on each dimension, the
// form in which AddCustomFilter takes a kernel: first index x (column offset), second index y
// (row offset), both meant to run -half..half.
class FilterArray2D {
public:
    FilterArray2D(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2);

    int32_t LBound(int dimension) const { return dimension == 1 ? m_lower1 : m_lower2; }
    int32_t UBound(int dimension) const { return dimension == 1 ? m_upper1 : m_upper2; }

    // Element (i, j); raises error 9 outside the bounds.
    int16_t& operator()(int32_t i, int32_t j);
    int16_t operator()(int32_t i, int32_t j) const;

private:
    size_t Offset(int32_t i, int32_t j) const;

    int32_t m_lower1;
    int32_t m_upper1;
    int32_t m_lower2;
    int32_t m_upper2;
    std::vector<int16_t> m_values;
};

// The engine's progress events as the control raises them: ProcessInit(Max, Description),
// Process(Value, Description) and ProcessComplete(Description) (the pass's time is dropped).
// Yield, when set, runs after an event to let the event loop run; it is throttled so that it
// never dominates a pass, but the first event of a pass and its completion always yield.
struct EditorProgress {
    std::function<void(int32_t Max, const QString& Description)> ProcessInit;
    std::function<void(int32_t Value, const QString& Description)> Process;
    std::function<void(const QString& Description)> ProcessComplete;
    std::function<void()> Yield;
};

class PictureEditor {
public:
    // The document must outlive the editor.
    explicit PictureEditor(PictureDocument& document);
    PictureEditor(const PictureEditor&) = delete;
    PictureEditor& operator=(const PictureEditor&) = delete;
    ~PictureEditor();

    void SetProgress(EditorProgress progress) { m_sink.callbacks = std::move(progress); }
    // Threads for the convolution, rank, resample, grayscale, invert and quarter-turn passes
    // (identical bytes and events for any count).
    void SetThreads(int32_t threads) { m_threads = threads < 1 ? 1 : threads; }

    // The control's one engine (mImageProcessDIB): its kernel carries over between calls, which
    // is what lets AddCustomFilter followed by ApplyFilter(eCustom, weight) work.
    cImageProcessDIB& Engine() { return m_engine; }

    // Stores FilterWeight, then FilterType (a built-in type recomputes the weight, so the
    // argument only counts for eCustom), and runs the filter. The engine's errors for an invalid
    // type propagate.
    void ApplyFilter(int32_t FilterType, int32_t FilterWeight = 1);
    // Kernel size 2 x UBound(1) + 1, then every element of the array into its cell. An array
    // whose indices fall outside that kernel raises error 9 before the kernel is touched; the
    // engine's size errors propagate. Nothing is drawn.
    void AddCustomFilter(const FilterArray2D& Array2D);

    void Darken(int32_t Amount = 240);
    void Lighten(int32_t Amount = 10);
    void Grayscale();
    void AddNoise(int32_t Percent = 50, bool bRandom = true);
    void BlackAndWhite();
    // Colourise with the hue the dialog gave; every pixel keeps its own lightness.
    void ColouriseWithHue(float Hue);
    void Invert();
    // Reduces the picture to the palette in StrFile with error diffusion and answers True;
    // raises error 101 "Unable to load palette (" + StrFile + ")" when the file cannot be read
    // or parsed, and the engine's error for a palette that cannot answer every colour (no
    // entries, or only one corner of the colour cube).
    bool LoadPalette(const QString& StrFile);

    // The exact quarter turn (clockwise: the old top-left pixel becomes the top-right one) for
    // every size; the picture's width and height swap. Always answers False.
    bool Rotate(bool ClockWise);
    // Orientation as FlipOrientations: 0 left-right, 1 top-bottom, anything else both.
    void Flip(int32_t Orientation);
    // Bilinear resample to lW x lH pixels; the current size keeps the pixels and only commits.
    // A width or height below 1 raises error 5 and changes nothing.
    void Resample(int32_t lW, int32_t lH);
    // Combines Picture2 into Picture1 (CombinationType as ECombinationTypeConstants: 1 add,
    // 2 lightest, 3 darkest, others none) and paints the result over the source picture at the
    // top-left, at Picture1's size; the source picture keeps its size. A Picture2 smaller than
    // Picture1 in either direction raises error 5 and changes nothing.
    void CombinePictures(const Picture& Picture1, const Picture& Picture2,
                         int32_t CombinationType = 1, float Multiplier1 = 0.5f,
                         float Multiplier2 = 0.5f, int32_t Offset1 = 0, int32_t Offset2 = 0);

private:
    // Forwards the engine's events to the callbacks.
    class Sink : public imaging::ProgressSink {
    public:
        void InitProgress(int32_t lMax, const std::string& sDescription) override;
        void Progress(int32_t lPosition, const std::string& sDescription) override;
        void Complete(int32_t lTimeMs, const std::string& sDescription) override;

        EditorProgress callbacks;

    private:
        void YieldIfDue();

        imaging::YieldThrottle m_throttle;
    };

    // Runs pass on a DIB made from the source picture and a second one of the same size, then
    // paints the DIB back and commits it.
    void EditInPlace(const std::function<void(cDIBSection&, cDIBSection&)>& pass);
    // Runs pass on the source picture itself, seen bottom-up as the engine addresses a DIB,
    // then commits it. A pass cut short by an exception leaves the pixels it reached changed.
    void EditPicture(const std::function<void(const imaging::Bgrx32View&)>& pass);
    // The source picture with dib painted over it at the top-left, committed.
    void PaintBack(const cDIBSection& dib);
    // Takes the source picture over to be changed in place: the picture itself when it is plain
    // RGB32 and the document held the only reference, otherwise a new plain picture of its size
    // (a copy of its pixels when keepPixels is set). When the memory for that cannot be had the
    // document keeps its picture and the answer is null. The caller sets the result back.
    Picture TakeSourceForWriting(bool keepPixels);

    PictureDocument& m_document;
    Sink m_sink;
    cImageProcessDIB m_engine;
    int32_t m_threads = 1;
};

} // namespace orv
