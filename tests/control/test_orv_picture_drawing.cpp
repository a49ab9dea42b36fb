// The drawing layer on the control's surface (modes, styles, Cls, the print position, what a
// redraw does to drawings) and drag and drop onto the control.

#include "ControlFixtures.h"
#include "common/Paths.h"
#include "picturebox/control/OleDataObject.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::ShowAtSize;

// A control showing a flat picture of one colour over its whole client area.
class PictureDrawing : public ::testing::Test {
protected:
    // The 40 x 30 picture covers the whole 40 x 30 client because stretch is off, so every surface
    // pixel starts as kBack. Stretch is switched off before SetPicture so the first frame is
    // already laid out at natural size.
    void SetUp() override {
        ShowAtSize(control, 40, 30);
        QImage flat(40, 30, QImage::Format_RGB32);
        flat.fill(kBack);
        control.SetStretch(false);
        control.SetPicture(flat);
    }
    // The alpha byte is forced on, so comparisons with opaque qRgb values ignore whatever alpha
    // the surface stores.
    QRgb At(int x, int y) const { return control.Surface().pixel(x, y) | 0xFF000000u; }

    static constexpr QRgb kBack = 0xFF30A050; // red 0x30, green 0xA0, blue 0x50
    OrvPicture control;
};

TEST_F(PictureDrawing, DrawModesCombineThePenWithTheSurface) {
    const QRgb pen = qRgb(0x0F, 0x0F, 0xF0); // COLOR 0x00F00F0F
    struct Case {
        int16_t mode;
        QRgb expected;
    };
    const Case cases[] = {
        {13, pen},
        {6, qRgb(0xCF, 0x5F, 0xAF)},                       // invert: NOT surface
        {7, qRgb(0x30 ^ 0x0F, 0xA0 ^ 0x0F, 0x50 ^ 0xF0)},  // xor pen
        {14, qRgb(0x0F | 0xCF, 0x0F | 0x5F, 0xF0 | 0xAF)}, // merge pen not: pen OR NOT surface
        {4, pen},                                          // not carried out: copy pen
    };
    for (const Case& c : cases) {
        // Cls before each case brings the surface back to plain kBack, so each mode combines the
        // pen with the background only. (10, 5) lies on the line, and (10, 6) just below it checks
        // that a line of width 1 touches only its own row.
        control.Cls();
        control.SetDrawMode(c.mode);
        control.DrawLine(2, 5, 30, 5, 0x00F00F0F);
        EXPECT_EQ(At(10, 5), c.expected) << c.mode;
        EXPECT_EQ(At(10, 6), kBack) << c.mode;
    }
}

TEST_F(PictureDrawing, BoxStylesAndWidth) {
    // Colour arguments keep red in the low byte: 0x0000FF draws qRgb(255, 0, 0). An outlined box
    // colours its edge at x 5 but not its middle.
    control.DrawBox(5, 5, 15, 12, 0x0000FF, Outlined);
    EXPECT_EQ(At(5, 8), qRgb(255, 0, 0));
    EXPECT_EQ(At(10, 8), kBack);
    control.DrawBox(5, 5, 15, 12, 0x00FF00, Filled);
    EXPECT_EQ(At(10, 8), qRgb(0, 255, 0));
    // A filled box includes its far corner (15, 12) but not (16, 12), so both corners are
    // inclusive.
    EXPECT_EQ(At(15, 12), qRgb(0, 255, 0));
    EXPECT_EQ(At(16, 12), kBack);
    const QImage before = control.Surface();
    control.DrawBox(0, 0, 39, 29, 0xFFFFFF, 2); // any other style draws nothing
    EXPECT_EQ(control.Surface(), before);

    control.Cls();
    control.SetDrawWidth(5);
    // A width-5 line at y 15 reaches y 13, two rows up, but not y 10.
    control.DrawLine(0, 15, 39, 15, 0);
    EXPECT_EQ(At(20, 13), qRgb(0, 0, 0));
    EXPECT_EQ(At(20, 10), kBack);
}

TEST_F(PictureDrawing, ClsKeepsTheFrameAndARedrawReplacesTheDrawings) {
    const QImage frame = control.Frame();
    control.DrawCircle(20, 15, 8, 0xFFFFFF);
    EXPECT_EQ(control.CurrentX(), 20.0f); // a circle leaves the position at its centre
    control.SetCurrentX(7);
    control.SetCurrentY(3);
    // Printing starts at (7, 3). It leaves x at 0 and moves y down by one line height of the
    // control's font.
    control.PrintText(QStringLiteral("Hi"));
    EXPECT_NE(control.Image(), frame);
    EXPECT_EQ(control.CurrentX(), 0.0f);
    EXPECT_EQ(control.CurrentY(), 3.0f + QFontMetrics(control.font()).height());
    EXPECT_FALSE(control.DrawingInProgress());

    // Cls restores the frame and sets the print position back to the top.
    control.Cls();
    EXPECT_EQ(control.Image(), frame);
    EXPECT_EQ(control.CurrentY(), 0.0f);

    control.DrawLine(0, 0, 39, 29, 0xFFFFFF);
    // Refresh(false) renders the frame again, and the drawn line is gone.
    control.Refresh(false);
    EXPECT_EQ(control.Image(), control.Frame());
}

TEST_F(PictureDrawing, PaintPictureScalesAPartOfThePicture) {
    QImage patch(4, 4, QImage::Format_RGB32);
    patch.fill(qRgb(0, 0, 0));
    patch.setPixel(3, 3, qRgb(255, 255, 255));
    // The destination is 10,10 with size 8 x 8, and the source is 2,2 with size 2 x 2, so each
    // source pixel becomes a 4 x 4 block. Source (2,2) fills 10..13, which makes (11,11) black.
    // Source (3,3) fills 14..17, which makes (16,16) white.
    control.PaintPicture(patch, 10, 10, 8.0f, 8.0f, 2.0f, 2.0f, 2.0f, 2.0f);
    EXPECT_EQ(At(11, 11), qRgb(0, 0, 0));
    EXPECT_EQ(At(16, 16), qRgb(255, 255, 255));
    EXPECT_EQ(At(9, 9), kBack);
}

TEST_F(PictureDrawing, HandlesAreStableAndDistinct) {
    OrvPicture other;
    EXPECT_NE(control.hdc(), 0);
    EXPECT_NE(control.hdc(), other.hdc());
    // hdc is non-zero, differs between controls and stays the same across calls. hWnd is the
    // top-level window's id cast to 32 bits, and asking for it must not make the control a native
    // window.
    EXPECT_EQ(control.hdc(), control.hdc());
    EXPECT_EQ(control.hWnd(), static_cast<int32_t>(control.window()->winId()));
    EXPECT_FALSE(control.testAttribute(Qt::WA_NativeWindow));
}

TEST_F(PictureDrawing, DropsReachTheHostWithTheFilesWhenDropModeIsManual) {
    EXPECT_FALSE(control.acceptDrops());
    // Drops are refused until the drop mode is manual, which switches acceptDrops on.
    control.SetOLEDropMode(DropModeManual);
    EXPECT_TRUE(control.acceptDrops());
    QStringList seen;
    QObject::connect(
        &control, &OrvPicture::OLEDragOver, &control,
        [&seen](OleDataObject& data, int32_t& effect, int16_t&, int16_t&, float& x, float& y,
                int16_t& state) {
            // The arguments are recorded as state, effect, x, y. The drag enter at (5, 6) becomes
            // an Over with state 0 at those coordinates.
            seen << QStringLiteral("Over %1 %2 %3 %4").arg(state).arg(effect).arg(x).arg(y);
            EXPECT_TRUE(data.GetFormat(kCfFiles));
            // The handler writes 1 into effect, yet the enter event ends accepted as a copy. The
            // drop line expects the same effect value as the Over line.
            effect = 1;
        });
    QObject::connect(
        &control, &OrvPicture::OLEDragDrop, &control,
        [&seen](OleDataObject& data, int32_t& effect, int16_t&, int16_t&, float&, float&) {
            // Only the effect and the file list are recorded, so the drop's own position at (7, 8)
            // is not checked.
            seen << QStringLiteral("Drop %1 ").arg(effect) + data.Files().join(QLatin1Char(','));
        });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/pics/a.png")),
                  QUrl::fromLocalFile(QStringLiteral("/pics/b.jpg"))});
    QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&control, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(7, 8), Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&control, &drop);
    EXPECT_EQ(seen, QStringList({"Over 0 3 5 6", "Drop 3 /pics/a.png,/pics/b.jpg"}));
}

TEST(DroppedFiles, NamesKeepTheirBytes) {
    QMimeData mime;
    // The first name holds a percent-escaped byte that is not UTF-8 on its own, so its expected
    // path comes from LocalNameToPath on the raw bytes. The second name decodes as UTF-8 and also
    // has an escaped space.
    mime.setData(QStringLiteral("text/uri-list"),
                 "file:///pics/caf%E9.png\r\nfile:///pics/a%20b%C3%A9.png\r\n");
    const OleDataObject data(&mime);
    EXPECT_EQ(data.Files(), (QStringList{LocalNameToPath("/pics/caf\xe9.png"),
                                         QStringLiteral("/pics/a b\u00e9.png")}));
}

} // namespace
} // namespace orv
