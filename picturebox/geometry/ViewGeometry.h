#pragma once
// Where and how large the picture control shows its source picture: the displayed size from
// the natural size, the zoom and the fit switches; the displayed position from the offsets and
// Centered; and the limits the offsets are kept in. A plain value: the control feeds it its
// settings and client size and asks it; redraws, events and persistence stay with the control.
//
// Everything is in pixels of the control's client area, (0, 0) at its top left, except the
// outer size for AutoSize, which is in twips.

#include <cstdint>
#include <optional>

namespace orv {

struct SizeD {
    double width = 0;
    double height = 0;
};

// The fit of a w x h picture into an aw x ah area. Without alwaysFit a picture that fits is
// kept as it is; otherwise it is scaled to the area's height when the area is at least as wide
// in proportion (equal ratios included), else to its width. A picture without area gives 0 x 0.
SizeD FitSize(double w, double h, double aw, double ah, bool alwaysFit);

// The picture's rectangle as drawn, every value rounded.
struct DisplayRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Pointer shapes of the control (its MousePointer values).
inline constexpr int16_t kPointerDefault = 0;
inline constexpr int16_t kPointerSizeAll = 15;
inline constexpr int16_t kPointerCustom = 99;

// What a view update found; the control acts on it in this order: assign UseBltAIP and raise
// UseApiChanged when useBltAIP is set, redraw if asked, update the pointer, and raise
// OffsetChanged when offsetsChanged.
struct ViewUpdateResult {
    bool offsetsChanged = false;
    std::optional<bool> useBltAIP; // the value UseBltAIP must take, when it differs
};

class ViewGeometry {
public:
    // Natural picture size: the source surface's width and height in pixels (0 x 0: none).
    void SetPictureSize(double width, double height);
    // Client area in pixels.
    void SetClientSize(double width, double height);

    int16_t Zoom() const { return m_zoom; }
    // Stored unchecked: the documented range is 1 to 1000, the input handlers clamp.
    void SetZoom(int16_t value) { m_zoom = value; }
    bool ZoomFromOriginal() const { return m_zoomFromOriginal; }
    void SetZoomFromOriginal(bool value) { m_zoomFromOriginal = value; }
    bool KeepAspect() const { return m_keepAspect; }
    void SetKeepAspect(bool value) { m_keepAspect = value; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value) { m_stretch = value; }
    bool Centered() const { return m_centered; }
    void SetCentered(bool value) { m_centered = value; }
    bool Tiled() const { return m_tiled; }
    void SetTiled(bool value) { m_tiled = value; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }
    bool IgnoreOffsetBorder() const { return m_ignoreOffsetBorder; }
    void SetIgnoreOffsetBorder(bool value) { m_ignoreOffsetBorder = value; }
    bool AutoSwitchToAPI() const { return m_autoSwitchToAPI; }
    void SetAutoSwitchToAPI(bool value) { m_autoSwitchToAPI = value; }

    // Offsets are stored as given; only ClampOffsets and the view update limit them.
    int32_t OffsetX() const { return m_offsetX; }
    int32_t OffsetY() const { return m_offsetY; }
    void SetOffsetX(int32_t value) { m_offsetX = value; }
    void SetOffsetY(int32_t value) { m_offsetY = value; }
    void Offset(int32_t newXOffset, int32_t newYOffset) {
        m_offsetX = newXOffset;
        m_offsetY = newYOffset;
    }

    int32_t OrgPictureWidth() const;
    int32_t OrgPictureHeight() const;
    int32_t RenderScaleWidth() const;
    int32_t RenderScaleHeight() const;

    // Displayed size, computed afresh from the settings on every call.
    SizeD PictureSize() const;
    double PictureW() const { return PictureSize().width; }
    double PictureH() const { return PictureSize().height; }
    int32_t PictureWidth() const;
    int32_t PictureHeight() const;

    // Top-left corner of the displayed picture; centred, measured from the centred position.
    double Left() const;
    double Top() const;
    // Position and size as drawn, rounded.
    DisplayRect DrawRect() const;

    // Keeps the offsets inside the range that shows no more border than needed: 0 when the
    // picture fits, else within [-E/2, E/2] centred or [-E, 0] not centred, E being the excess
    // of the displayed size over the client. True when an offset changed.
    bool ClampOffsets();

    // The value UseBltAIP must have under AutoSwitchToAPI: False when the picture is shown
    // smaller than natural in either direction, True otherwise.
    bool AutoUseBltAIP() const;

    // The view update without its redraw: clamps the offsets unless IgnoreOffsetBorder, and
    // under AutoSwitchToAPI reports the UseBltAIP value to assign when it differs from the
    // current one.
    ViewUpdateResult UpdateView(bool currentUseBltAIP);

    // True when the picture is larger than the client in either direction and can be dragged.
    bool CanDrag() const;
    // The pointer to show: the custom pointer (a move icon is set) or the four-way move pointer
    // while the picture can be dragged, else the default.
    int16_t MousePointerFor(bool hasMoveIcon) const;

    // The control's outer size in twips for AutoSize: the natural size times the screen's
    // twips per pixel.
    SizeD AutoSizeExtent(double twipsPerPixelX, double twipsPerPixelY) const;

private:
    double m_pictureW0 = 0;
    double m_pictureH0 = 0;
    double m_clientW = 0;
    double m_clientH = 0;
    int16_t m_zoom = 100;
    bool m_zoomFromOriginal = false;
    bool m_keepAspect = true;
    bool m_stretch = true;
    bool m_centered = true;
    bool m_tiled = false;
    bool m_autoSize = false;
    bool m_ignoreOffsetBorder = false;
    bool m_autoSwitchToAPI = false;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};

} // namespace orv
