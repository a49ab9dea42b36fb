// The scroll bar's drawing, read back from its painted back image. Explicit RGB colours keep
// the checks independent of the platform palette; the style's own parts (arrows, 3-D edges)
// are compared between states instead of against fixed pixels.

#include "common/OleColor.h"
#include "tests/scrollbar/ScrollBarFixture.h"

namespace orv::testing {
namespace {

constexpr uint32_t kGreen = 0x00FF00;   // BackColor
constexpr uint32_t kRed = 0x0000FF;     // BorderColor
constexpr uint32_t kBlue = 0xFF0000;    // BarColor
constexpr uint32_t kYellow = 0x00FFFF;  // BarDownColor
constexpr uint32_t kMagenta = 0xFF00FF; // FillColor
constexpr uint32_t kCyan = 0xFFFF00;    // pictures

class PaintTest : public ScrollBarFixture {
protected:
    void SetUp() override {
        ScrollBarFixture::SetUp();
        bar->SetBackColor(kGreen);
        bar->SetBorderColor(kRed);
        bar->SetBarColor(kBlue);
        bar->SetBarDownColor(kYellow);
        bar->SetFillColor(kMagenta);
        // Max 4, LargeChange 4 on 100 pixels: the thumb covers rows 17 to 49 at Value 0.
        bar->SetMax(4);
        bar->SetLargeChange(4);
    }

    // The colour value (0x00BBGGRR) painted at a client pixel.
    uint32_t At(int x, int y) const { return QColorToRgb(QColor(bar->Surface().pixel(x, y))); }
    QImage Region(const QRect& r) const { return bar->Surface().copy(r); }
    bool Contains(uint32_t color) const {
        const QImage& s = bar->Surface();
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                if (QColorToRgb(QColor(s.pixel(x, y))) == color) {
                    return true;
                }
            }
        }
        return false;
    }
    static QImage Solid(int w, int h, uint32_t color) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(RgbToQColor(color));
        return image;
    }

    const QRect kButton1{0, 0, 17, 17};
    const QRect kButton2{0, 83, 17, 17};
};

TEST_F(PaintTest, BorderOutlinesTheBarAndFillStyleDecidesTheTrack) {
    struct Case {
        bool border;
        int16_t fillStyle;
        uint32_t edge, track;
    };
    const Case cases[] = {
        {true, 0, kRed, kMagenta},  // solid fill colours the track of a bordered bar
        {true, 1, kRed, kGreen},    // transparent: the back colour shows
        {false, 0, kGreen, kGreen}, // no border, no box, no fill
    };
    for (const Case& c : cases) {
        bar->SetBorder(c.border);
        bar->SetFillStyle(c.fillStyle);
        EXPECT_EQ(At(0, 70), c.edge) << c.border << c.fillStyle;
        EXPECT_EQ(At(16, 70), c.edge);
        EXPECT_EQ(At(8, 70), c.track);
    }
}

TEST_F(PaintTest, PressingTheThumbChangesItsFillAndWithBarEffectItsEdge) {
    for (bool barEffect : {false, true}) {
        bar->SetBarEffect(barEffect);
        EXPECT_EQ(At(8, 33), kBlue);
        const QImage raised = Region(QRect(0, 17, 17, 33));
        bar->MouseDown(1, 0, 8, 30);
        ASSERT_TRUE(bar->BarDown());
        EXPECT_EQ(At(8, 33), kYellow);
        // The edge's corner pixel shows whether the edge turned from raised to sunken.
        const QImage pressed = Region(QRect(0, 17, 17, 33));
        EXPECT_EQ(pressed.pixel(0, 0) != raised.pixel(0, 0), barEffect);
        bar->MouseUp(1, 0, 8, 30);
        EXPECT_EQ(At(8, 33), kBlue);
        EXPECT_EQ(Region(QRect(0, 17, 17, 33)), raised);
    }
}

TEST_F(PaintTest, FlatStyleOutlinesTheThumbAndDrawsFlatArrows) {
    bar->SetFillStyle(1);
    const QImage raisedButton = Region(kButton1);
    bar->SetStyle(Styles::Flat);
    // The outline runs through the fill's corners: left column, first and last rows.
    EXPECT_EQ(At(0, 33), kRed);
    EXPECT_EQ(At(8, 17), kRed);
    EXPECT_EQ(At(8, 49), kRed);
    EXPECT_EQ(At(8, 33), kBlue);
    EXPECT_NE(Region(kButton1), raisedButton);
    // The outline is the box primitive, so a solid FillStyle fills the thumb with FillColor.
    bar->SetFillStyle(0);
    EXPECT_EQ(At(8, 33), kMagenta);
    EXPECT_EQ(At(8, 17), kRed);
    bar->SetFillStyle(1);

    // A pressed button of the normal style is drawn flat too, not pushed.
    const QImage flatButton2 = Region(kButton2);
    bar->SetStyle(Styles::Normal);
    EXPECT_NE(Region(kButton2), flatButton2);
    bar->MouseDown(1, 0, 8, 95);
    EXPECT_EQ(Region(kButton2), flatButton2);
    bar->MouseUp(1, 0, 8, 95);
}

TEST_F(PaintTest, DisabledBarHasNoThumbAndGreyArrowsButKeepsBorderAndTrackPicture) {
    bar->SetPicture(Solid(4, 4, kCyan));
    const QImage activeArrow = Region(kButton1);
    ASSERT_EQ(At(8, 33), kBlue);
    bar->SetEnabled(false);
    EXPECT_FALSE(Contains(kBlue));
    EXPECT_NE(Region(kButton1), activeArrow);
    EXPECT_EQ(At(0, 70), kRed);
    EXPECT_EQ(At(1, 17), kCyan); // the picture's corner, just after button 1
}

TEST_F(PaintTest, NoThumbWhenTheTrackIsShorterThanIt) {
    // 40 pixels, Max 10, LargeChange 1: a 6-pixel track and an 8-pixel thumb.
    bar->SetLargeChange(1);
    bar->SetMax(10);
    bar->resize(17, 40);
    EXPECT_FALSE(Contains(kBlue));
    bar->resize(17, 42); // an 8-pixel track holds it
    EXPECT_TRUE(Contains(kBlue));
}

TEST_F(PaintTest, TrackPictureComesFromAHolderOfTheClientSize) {
    bar->SetBorder(false);
    bar->SetPicture(Solid(4, 4, kCyan));
    // Unscaled at (0, button length); past the picture the holder's back colour shows.
    EXPECT_EQ(At(8, 33), kBlue); // the thumb is drawn over it
    bar->SetValue(4);            // thumb at 50 .. 82
    EXPECT_EQ(At(0, 17), kCyan);
    EXPECT_EQ(At(3, 20), kCyan);
    EXPECT_EQ(At(4, 20), kGreen);
    EXPECT_EQ(At(8, 40), kGreen);
}

TEST_F(PaintTest, ThumbPictureIsCutToTheThumbAndFollowsDrawPictureOnBar) {
    bar->SetBarPicture(Solid(40, 40, kCyan));
    EXPECT_EQ(At(8, 33), kCyan);
    EXPECT_EQ(At(8, 49), kCyan);
    EXPECT_EQ(At(8, 50), kMagenta); // cut at the thumb's end
    bar->SetDrawPictureOnBar(false);
    EXPECT_EQ(At(8, 33), kBlue);
}

TEST_F(PaintTest, ButtonPicturesAndTheirPressedForms) {
    bar->SetButton1Picture(Solid(17, 17, kCyan));
    EXPECT_EQ(At(0, 0), kCyan);
    EXPECT_EQ(At(16, 16), kCyan);
    // Without a pressed picture a pressed button keeps its normal one.
    bar->MouseDown(1, 0, 8, 5);
    EXPECT_EQ(At(8, 8), kCyan);
    bar->MouseUp(1, 0, 8, 5);
    bar->SetButton1PictureDown(Solid(17, 17, kYellow));
    EXPECT_EQ(At(8, 8), kCyan); // setting the pressed picture does not repaint
    bar->MouseDown(1, 0, 8, 5);
    EXPECT_EQ(At(8, 8), kYellow);
    bar->MouseUp(1, 0, 8, 5);
    EXPECT_EQ(At(8, 8), kCyan);
}

TEST_F(PaintTest, FocusRectangleOnlyWhileTheBarHasTheFocus) {
    QWidget other(&host);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other.setFocus();
    const QImage unfocused = Region(QRect(0, 17, 17, 33));
    bar->setFocus();
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(Region(QRect(0, 17, 17, 33)), unfocused);
    bar->SetShowFocus(false);
    EXPECT_EQ(Region(QRect(0, 17, 17, 33)), unfocused);
    bar->SetShowFocus(true);
    other.setFocus();
    EXPECT_EQ(Region(QRect(0, 17, 17, 33)), unfocused);
}

TEST_F(PaintTest, HorizontalBarPlacesButtonsAndThumbAlongX) {
    bar->SetOrientation(gsbOrientation::Horisontal);
    bar->resize(100, 17);
    EXPECT_EQ(At(33, 8), kBlue);
    bar->SetValue(4);
    EXPECT_EQ(At(33, 8), kMagenta);
    EXPECT_EQ(At(66, 8), kBlue);
    EXPECT_EQ(At(40, 0), kRed);
    EXPECT_EQ(At(40, 16), kRed);
}

} // namespace
} // namespace orv::testing
