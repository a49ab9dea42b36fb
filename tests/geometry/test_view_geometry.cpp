/*
 * Checks ViewGeometry, which turns a picture size, a client size and display flags into a
 * displayed size, a position, offset limits and pointer choices. Make builds each geometry from a
 * View, and most tests run tables of such setups. The tests cover the fit and zoom rules, rounding
 * of the integer members with halves to even, centring, offset clamping by ClampOffsets and
 * UpdateView, the decision to switch the drawing path, and the size extent.
 */
#include "picturebox/geometry/ViewGeometry.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Cases fill these fields in order, so a short initializer such as {400, 300, 200, 200, 200} sets
// only the sizes and the zoom and keeps the later defaults.
struct View {
    double w0, h0, cw, ch;
    int16_t zoom = 100;
    bool zoomFromOriginal = false;
    bool keepAspect = true;
    bool stretch = true;
    bool centered = true;
};

// Applies every field through its setter, so each case starts from a fully specified geometry.
ViewGeometry Make(const View& s) {
    ViewGeometry g;
    g.SetPictureSize(s.w0, s.h0);
    g.SetClientSize(s.cw, s.ch);
    g.SetZoom(s.zoom);
    g.SetZoomFromOriginal(s.zoomFromOriginal);
    g.SetKeepAspect(s.keepAspect);
    g.SetStretch(s.stretch);
    g.SetCentered(s.centered);
    return g;
}

TEST(ViewGeometry, DisplayedSizeFollowsTheFitRule) {
    struct Case {
        const char* what;
        View setup;
        double pictureW, pictureH;
    };
    // With Stretch on, the picture fits the client and is then zoomed, so 400 x 300 in 200 x 200
    // fits to 200 x 150 and zoom 200 doubles that. From original, the zoom applies to the natural
    // size and the client plays no part. With aspect not kept, the zoom scales the client: 150 of
    // 200 x 100 gives 300 x 150.
    const Case cases[] = {
        {"shrunk to the width", {400, 300, 200, 200}, 200, 150},
        {"zoom 200 of the fit", {400, 300, 200, 200, 200}, 400, 300},
        {"small picture enlarged to the height", {100, 100, 400, 200}, 200, 200},
        {"Stretch off ignores the zoom", {400, 300, 200, 200, 300, false, true, false}, 400, 300},
        {"from original, zoom 50", {400, 300, 200, 200, 50, true}, 200, 150},
        {"from original, other client", {400, 300, 1000, 40, 50, true}, 200, 150},
        {"aspect not kept: distorted to the client",
         {400, 300, 200, 100, 150, false, false},
         300,
         150},
        {"aspect not kept, from original", {400, 300, 20, 10, 50, true, false}, 200, 150},
        {"no picture", {0, 0, 200, 200}, 0, 0},
        {"no client area", {400, 300, 0, 0}, 0, 0},
        {"zoom 0", {400, 300, 200, 200, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const ViewGeometry g = Make(c.setup);
        EXPECT_DOUBLE_EQ(g.PictureW(), c.pictureW) << c.what;
        EXPECT_DOUBLE_EQ(g.PictureH(), c.pictureH) << c.what;
    }
    // The integer member agrees with the double one when Stretch is off, which gives the natural
    // size.
    EXPECT_EQ(Make({400, 300, 200, 200, 300, false, true, false}).PictureWidth(), 400);
}

// With the area's ratio exactly the picture's, the fit goes to the height: the displayed
// height is the area's height to the last bit (the width fit would give 0.33 x 21 rounded
// differently).
TEST(ViewGeometry, EqualRatiosFitToTheHeight) {
    // A 1 x 7 picture and a 3 x 21 client have equal ratios, and the zoom is 33.
    const ViewGeometry g = Make({1, 7, 3, 21, 33});
    const double z = 33 / 100.0;
    EXPECT_EQ(g.PictureH(), z * 21);
    EXPECT_NE(g.PictureH(), (z * 7) * ((z * 3) / (z * 1))) << "the width fit's height";

    const SizeD fit = FitSize(400, 300, 800, 600, false);
    EXPECT_EQ(fit.width, 400);
    EXPECT_EQ(fit.height, 300) << "a picture that fits is not enlarged without alwaysFit";
}

// 400.5 rounds to 400 and 301.5 to 302, and for the client 200.5 rounds to 200 and 99.5 to 100, so
// the rounding goes to the even neighbour and does not always go up.
TEST(ViewGeometry, DerivedMembersRoundHalvesToEven) {
    ViewGeometry g;
    g.SetPictureSize(400.5, 301.5);
    g.SetClientSize(200.5, 99.5);
    EXPECT_EQ(g.OrgPictureWidth(), 400);
    EXPECT_EQ(g.OrgPictureHeight(), 302);
    EXPECT_EQ(g.RenderScaleWidth(), 200);
    EXPECT_EQ(g.RenderScaleHeight(), 100);
    g.SetStretch(false);
    EXPECT_EQ(g.PictureWidth(), 400);
    EXPECT_EQ(g.PictureHeight(), 302);
}

TEST(ViewGeometry, DisplayedPositionCentredAndNot) {
    // Zoom 200 shows the picture at 400 x 300 in a 200 x 200 client. When centred, left is the
    // offset plus half the client minus half the picture.
    ViewGeometry g = Make({400, 300, 200, 200, 200});
    g.Offset(10, -20);
    EXPECT_DOUBLE_EQ(g.Left(), 10 + 100 - 200);
    EXPECT_DOUBLE_EQ(g.Top(), -20 + 100 - 150);
    g.SetCentered(false);
    EXPECT_DOUBLE_EQ(g.Left(), 10);
    EXPECT_DOUBLE_EQ(g.Top(), -20);

    // Drawn values are rounded, halves to even: left = 101 / 2 - 100 / 2 = 0.5 -> 0,
    // top = 103 / 2 - 100 / 2 = 1.5 -> 2.
    const DisplayRect r = Make({100, 100, 101, 103, 100, true}).DrawRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 100);
}

TEST(ViewGeometry, OffsetLimits) {
    struct Case {
        const char* what;
        View setup;
        int32_t x, y;         // offsets before
        int32_t wantX, wantY; // after the clamp
    };
    // A centred picture can move by half its excess over the client each way: an excess of 200 x
    // 100 gives ±100 and ±50. When not centred, the range runs from minus the excess to 0.
    const Case cases[] = {
        {"centred, within", {400, 300, 200, 200, 200}, -100, 50, -100, 50},
        {"centred, beyond", {400, 300, 200, 200, 200}, 500, -500, 100, -50},
        {"not centred, left of the range",
         {400, 300, 300, 300, 100, false, true, false, false},
         -150,
         -7,
         -100,
         0},
        {"not centred, right of the range",
         {400, 300, 300, 300, 100, false, true, false, false},
         20,
         0,
         0,
         0},
        {"fitting picture", {400, 300, 200, 200}, 30, -30, 0, 0},
        // Excess 101: bounds -50.5 and 50.5 round to -50 and 50.
        {"odd excess rounds the bound",
         {301, 100, 200, 100, 100, false, true, false},
         80,
         7,
         50,
         0},
        {"odd excess, negative side",
         {301, 100, 200, 100, 100, false, true, false},
         -80,
         0,
         -50,
         0},
    };
    for (const Case& c : cases) {
        ViewGeometry g = Make(c.setup);
        g.Offset(c.x, c.y);
        const bool changed = g.ClampOffsets();
        EXPECT_EQ(g.OffsetX(), c.wantX) << c.what;
        EXPECT_EQ(g.OffsetY(), c.wantY) << c.what;
        // ClampOffsets reports a change exactly when an offset was moved.
        EXPECT_EQ(changed, c.x != c.wantX || c.y != c.wantY) << c.what;
    }
}

TEST(ViewGeometry, OffsetsAreStoredAsGivenAndClampedByTheNextViewUpdate) {
    ViewGeometry g = Make({400, 300, 200, 200, 200});
    // Offset stores values without limits, and only UpdateView clamps them.
    g.Offset(5000, 5000);
    EXPECT_EQ(g.OffsetX(), 5000);
    EXPECT_EQ(g.DrawRect().left, 5000 + 100 - 200) << "drawn off-screen until the update";

    ViewUpdateResult r = g.UpdateView(true);
    EXPECT_TRUE(r.offsetsChanged);
    EXPECT_EQ(g.OffsetX(), 100);
    EXPECT_EQ(g.OffsetY(), 50);
    // A second update finds the offsets already inside their range.
    EXPECT_FALSE(g.UpdateView(true).offsetsChanged);

    // With the border ignored, UpdateView leaves even a far offset in place.
    g.SetIgnoreOffsetBorder(true);
    g.SetOffsetX(-5000);
    r = g.UpdateView(true);
    EXPECT_FALSE(r.offsetsChanged);
    EXPECT_EQ(g.OffsetX(), -5000);
}

// AutoSwitchToAPI and ZoomFromOriginal on, a 100 x 100 picture: shown smaller than natural
// the GDI path is turned off; enlarged it is turned on once, and staying there changes nothing.
TEST(ViewGeometry, AutoSwitchToAPIDecisions) {
    ViewGeometry g = Make({100, 100, 300, 300, 50, true});
    g.SetAutoSwitchToAPI(true);
    bool useBltAIP = true;
    struct Step {
        int16_t zoom;
        std::optional<bool> wanted;
    };
    // Zoom 50 shows the picture below its natural size, so the path is turned off. Repeating 50
    // gives no decision because the path is already off. Zoom 150 turns it on, zoom 100 keeps it,
    // and zoom 99 turns it off again.
    for (const Step s : {Step{50, false}, Step{50, std::nullopt}, Step{150, true},
                         Step{100, std::nullopt}, Step{99, false}}) {
        g.SetZoom(s.zoom);
        const ViewUpdateResult r = g.UpdateView(useBltAIP);
        EXPECT_EQ(r.useBltAIP, s.wanted) << "zoom " << s.zoom;
        // The next step is fed the state that the last decision left.
        useBltAIP = r.useBltAIP.value_or(useBltAIP);
    }

    g.SetAutoSwitchToAPI(false);
    g.SetZoom(10);
    // With the switch disabled, UpdateView makes no decision at all.
    EXPECT_FALSE(g.UpdateView(true).useBltAIP.has_value());
}

TEST(ViewGeometry, PointerShowsWhetherThePictureCanBeDragged) {
    const ViewGeometry fits = Make({400, 300, 200, 200});
    EXPECT_FALSE(fits.CanDrag());
    EXPECT_EQ(fits.MousePointerFor(true), kPointerDefault);

    // From original at zoom 100, 400 x 300 is taller than the 200-high client, so the picture can
    // be dragged and MousePointerFor picks between the two drag pointers by its argument.
    const ViewGeometry taller = Make({400, 300, 400, 200, 100, true});
    EXPECT_TRUE(taller.CanDrag());
    EXPECT_EQ(taller.MousePointerFor(false), kPointerSizeAll);
    EXPECT_EQ(taller.MousePointerFor(true), kPointerCustom);
}

TEST(ViewGeometry, AutoSizeExtentIsTheNaturalSizeInTwips) {
    // The natural size is scaled by the given factors: 400 x 15 = 6000 and 300 x 12 = 3600.
    const SizeD e = Make({400, 300, 10, 10}).AutoSizeExtent(15, 12);
    EXPECT_DOUBLE_EQ(e.width, 6000);
    EXPECT_DOUBLE_EQ(e.height, 3600);
}

} // namespace
} // namespace orv
