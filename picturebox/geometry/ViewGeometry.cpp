/*
 * Computes where and how large the picture is drawn from the stored natural size, client size,
 * zoom, fit switches and offsets. The placement queries recompute PictureSize from the current
 * fields on each call, so setters can come in any order and nothing goes stale. Left, Top,
 * DrawRect, ClampOffsets, CanDrag and AutoUseBltAIP all start from it. Only ClampOffsets, called
 * directly or through UpdateView, writes anything back, and it writes only the offsets.
 */
#include "picturebox/geometry/ViewGeometry.h"

#include "common/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

// Rounds a displayed quantity to a Long. Nothing here reports errors, so a value that is not
// finite (a degenerate fit) becomes 0 and one beyond the Long range saturates.
int32_t Rounded(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    // Clamping first keeps RoundToInt inside the int32 range: 3e9 becomes 2147483647 and -3e9
    // becomes -2147483648.
    return RoundToInt(std::clamp(v, double{std::numeric_limits<int32_t>::min()},
                                 double{std::numeric_limits<int32_t>::max()}));
}

// Limits one offset to the range that the excess of the displayed over the client size
// allows; a bound that is used is rounded.
int32_t ClampOffset(int32_t offset, double shown, double client, bool centered) {
    // The test is negated so that a NaN size also counts as fitting. A picture no larger than the
    // client has only one position, offset 0.
    if (!(shown > client)) {
        return 0;
    }
    const double excess = shown - client;
    // Example: shown 800 and client 600 give an excess of 200. Centred, the offset stays in [-100,
    // 100]; otherwise it stays in [-200, 0], so the left edge never moves right of 0 and the right
    // edge never moves left of the client's.
    const double lo = centered ? -excess / 2 : -excess;
    const double hi = centered ? excess / 2 : 0;
    if (offset < lo) {
        return Rounded(lo);
    }
    if (offset > hi) {
        return Rounded(hi);
    }
    return offset;
}

} // namespace

SizeD FitSize(double w, double h, double aw, double ah, bool alwaysFit) {
    if (!(w > 0 && h > 0)) {
        return {};
    }
    if (!alwaysFit && aw >= w && ah >= h) {
        return {w, h};
    }
    if (!(ah > 0 && aw > 0)) {
        return {};
    }
    // Example: 400 x 300 into 200 x 200 gives 1 < 4/3, so the width binds and the result is 200 x
    // 150.
    if (aw / ah >= w / h) {
        return {w * (ah / h), ah};
    }
    return {aw, h * (aw / w)};
}

void ViewGeometry::SetPictureSize(double width, double height) {
    m_pictureW0 = width;
    m_pictureH0 = height;
}

void ViewGeometry::SetClientSize(double width, double height) {
    m_clientW = width;
    m_clientH = height;
}

int32_t ViewGeometry::OrgPictureWidth() const {
    return Rounded(m_pictureW0);
}
int32_t ViewGeometry::OrgPictureHeight() const {
    return Rounded(m_pictureH0);
}
int32_t ViewGeometry::RenderScaleWidth() const {
    return Rounded(m_clientW);
}
int32_t ViewGeometry::RenderScaleHeight() const {
    return Rounded(m_clientH);
}

SizeD ViewGeometry::PictureSize() const {
    if (!m_stretch) {
        return {m_pictureW0, m_pictureH0};
    }
    const double z = m_zoom / 100.0;
    // The reference size: the picture's own (rounded) or the client area.
    const double rw = m_zoomFromOriginal ? RoundHalfEven(m_pictureW0) : m_clientW;
    const double rh = m_zoomFromOriginal ? RoundHalfEven(m_pictureH0) : m_clientH;
    if (!m_keepAspect) {
        return {z * rw, z * rh};
    }
    // Zoom is a percentage and alwaysFit is true. With the defaults, a 400 x 300 picture in an 800
    // x 800 client therefore grows to 800 x 600.
    return FitSize(z * m_pictureW0, z * m_pictureH0, z * rw, z * rh, true);
}

int32_t ViewGeometry::PictureWidth() const {
    return Rounded(PictureW());
}
int32_t ViewGeometry::PictureHeight() const {
    return Rounded(PictureH());
}

double ViewGeometry::Left() const {
    // Example: client 600, picture 800 and offset 0 put the left edge at -100, with the picture
    // centred on the client.
    return m_centered ? m_offsetX + m_clientW / 2 - PictureW() / 2 : m_offsetX;
}

double ViewGeometry::Top() const {
    return m_centered ? m_offsetY + m_clientH / 2 - PictureH() / 2 : m_offsetY;
}

DisplayRect ViewGeometry::DrawRect() const {
    const SizeD shown = PictureSize();
    return {Rounded(Left()), Rounded(Top()), Rounded(shown.width), Rounded(shown.height)};
}

bool ViewGeometry::ClampOffsets() {
    const SizeD shown = PictureSize();
    const int32_t x = ClampOffset(m_offsetX, shown.width, m_clientW, m_centered);
    const int32_t y = ClampOffset(m_offsetY, shown.height, m_clientH, m_centered);
    const bool changed = x != m_offsetX || y != m_offsetY;
    m_offsetX = x;
    m_offsetY = y;
    return changed;
}

bool ViewGeometry::AutoUseBltAIP() const {
    const SizeD shown = PictureSize();
    // The natural size is rounded but the displayed size is not, so natural 100 shown at 99.6
    // counts as smaller and gives false.
    return !(OrgPictureWidth() > shown.width || OrgPictureHeight() > shown.height);
}

ViewUpdateResult ViewGeometry::UpdateView(bool currentUseBltAIP) {
    ViewUpdateResult result;
    if (!m_ignoreOffsetBorder) {
        result.offsetsChanged = ClampOffsets();
    }
    if (m_autoSwitchToAPI) {
        const bool wanted = AutoUseBltAIP();
        if (wanted != currentUseBltAIP) {
            result.useBltAIP = wanted;
        }
    }
    return result;
}

bool ViewGeometry::CanDrag() const {
    const SizeD shown = PictureSize();
    return shown.width > m_clientW || shown.height > m_clientH;
}

int16_t ViewGeometry::MousePointerFor(bool hasMoveIcon) const {
    if (!CanDrag()) {
        return kPointerDefault;
    }
    return hasMoveIcon ? kPointerCustom : kPointerSizeAll;
}

SizeD ViewGeometry::AutoSizeExtent(double twipsPerPixelX, double twipsPerPixelY) const {
    return {m_pictureW0 * twipsPerPixelX, m_pictureH0 * twipsPerPixelY};
}

} // namespace orv
