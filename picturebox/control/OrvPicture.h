#pragma once
// The picture control: loads, holds, zooms, pans and draws one picture. The widget holds the
// wiring (events, timers, pointer, painting); the picture document, the view geometry and the
// frame composer beside it hold the behaviour that needs no window.

#include "picturebox/control/FrameComposer.h"
#include "picturebox/control/PictureDocument.h"
#include "picturebox/format/FormatRegistry.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/geometry/ViewGeometry.h"

#include <QCursor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace orv {

class OrvPicture : public QWidget {
    Q_OBJECT

public:
    explicit OrvPicture(QWidget* parent = nullptr);
    ~OrvPicture() override;

    // ---- Loading ----
    // Loads a file through FreeImage; an empty path asks the user. GIF, WMF, ICO and CUR go
    // through the system loader. The path and the initial folder may change for the caller.
    bool LoadFreeImage(QString& StrFilePath, int32_t ForceType = -1, QString InitDir = {},
                       bool DoNotRender = false);
    bool LoadFreeImage(const QString& path, int32_t ForceType = -1, bool DoNotRender = false);
    bool LoadOlePicture(QString& StrFilePath, QString InitDir = {}, bool DoNotRender = false);
    Picture GetPicture() const { return m_document.Source(); }
    void SetPicture(const Picture& picture);
    // Copies fWidth x fHeight pixels from the top-left of a surface as the new source picture.
    bool BitBltPicture(const QImage& source, int32_t fWidth, int32_t fHeight);

    const QString& CurrentFile() const { return m_document.CurrentFile(); }
    int32_t LastErrorCode() const { return m_document.LastErrorCode(); }
    const QString& LastErrorDescription() const { return m_document.LastErrorDescription(); }
    int32_t LastErrorFlag() const { return m_document.LastErrorFlag(); }
    bool FastLoad() const { return m_document.FastLoad; }
    void SetFastLoad(bool on);
    bool NoLoadingHourGlass() const { return m_noLoadingHourGlass; }
    void SetNoLoadingHourGlass(bool on);
    int32_t JPEG_LOAD_QUALITY() const { return m_document.JpegLoadQuality; }
    void SetJPEG_LOAD_QUALITY(int32_t quality);
    // Pictures of more pixels than this are refused with code 170 (default 500 megapixels).
    int64_t MaxLoadPixels() const { return m_document.MaxLoadPixels; }
    void SetMaxLoadPixels(int64_t pixels) { m_document.MaxLoadPixels = pixels; }

    const FormatRegistry& Formats() const { return m_formats; }
    PictureDocument& Document() { return m_document; }

    // ---- Geometry ----
    int16_t Zoom() const { return m_geometry.Zoom(); }
    void SetZoom(int16_t zoom);
    bool ZoomFromOriginal() const { return m_geometry.ZoomFromOriginal(); }
    void SetZoomFromOriginal(bool on);
    bool KeepAspect() const { return m_geometry.KeepAspect(); }
    void SetKeepAspect(bool on);
    bool Stretch() const { return m_geometry.Stretch(); }
    void SetStretch(bool on);
    bool Centered() const { return m_geometry.Centered(); }
    void SetCentered(bool on);
    bool Tiled() const { return m_geometry.Tiled(); }
    void SetTiled(bool on);
    bool AutoSize() const { return m_geometry.AutoSize(); }
    void SetAutoSize(bool on);
    int32_t OffsetX() const { return m_geometry.OffsetX(); }
    int32_t OffsetY() const { return m_geometry.OffsetY(); }
    void SetOffsetX(int32_t x);
    void SetOffsetY(int32_t y);
    void Offset(int32_t NewXOffset, int32_t NewYOffset);
    bool IgnoreOffsetBorder() const { return m_geometry.IgnoreOffsetBorder(); }
    void SetIgnoreOffsetBorder(bool on);
    bool AutoSwitchToAPI() const { return m_geometry.AutoSwitchToAPI(); }
    void SetAutoSwitchToAPI(bool on);

    int32_t OrgPictureWidth() const;
    int32_t OrgPictureHeight() const;
    double PictureW() const;
    double PictureH() const;
    int32_t PictureWidth() const;
    int32_t PictureHeight() const;
    int32_t RenderScaleWidth() const { return width(); }
    int32_t RenderScaleHeight() const { return height(); }
    int32_t RenderTextWidth(const QString& strText) const;
    int32_t RenderTextHeight(const QString& strText) const;

    // The view update: clamp, automatic choice of the drawing path, redraw, pointer, event.
    void UpdateView(bool redraw, bool initial);
    void UpdateMousePointer();
    QPixmap MoveIcon() const { return m_moveIcon; }
    void SetMoveIcon(const QPixmap& icon);

    // ---- Rendering ----
    void Refresh(bool Initial = false);
    Picture ScaledPicture() const;
    static int32_t GetTicks();
    int32_t HQInitialDelay() const { return m_hqInitialDelay; }
    void SetHQInitialDelay(int32_t ms);
    bool HQAutoSwitch() const { return m_hqAutoSwitch; }
    void SetHQAutoSwitch(bool on);
    int32_t ZoomType() const { return m_zoomType; }
    void SetZoomType(int32_t type);
    bool UseBltAIP() const { return m_useBltAIP; }
    void SetUseBltAIP(bool on);
    bool LockUpdate() const { return m_lockUpdate; }
    void SetLockUpdate(bool on);
    bool AutoRedraw() const { return m_autoRedraw; }
    void SetAutoRedraw(bool on);
    uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(uint32_t color);
    // Threads the high-quality pass may use (the bytes do not depend on it).
    void SetRenderThreads(int32_t threads) { m_composer.threads = threads; }

    // The last frame put on screen (client size).
    const QImage& Frame() const { return m_frame; }

    // State the interaction code sets while the user drags or zooms with the mouse.
    void SetLeftDragActive(bool on) { m_leftDragActive = on; }
    void SetRightZoomActive(bool on) { m_rightZoomActive = on; }
    void SetDrawingInProgress(bool on) { m_drawingInProgress = on; }

signals:
    void FileChange(const QString& NewFile);
    void LoadImage(const QString& StrPath, int32_t FIFType);
    void OffsetChanged(int32_t NewX, int32_t NewY);
    void PictureChanged();
    void UseApiChanged();
    void Zooming();
    void Draw();
    // A persisted property changed (its property-bag key).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MarkChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }
    // The geometry with the current picture and client sizes.
    const ViewGeometry& Geometry() const;
    void ResizeToPicture();
    void BeginBusy();
    void EndBusy();
    void ContainerResized();
    void OnInitTimer();
    QColor BackQColor() const;

    PictureDocument m_document;
    FormatRegistry m_formats;
    modFreeImage::Session m_freeImage;
    FrameComposer m_composer;

    mutable ViewGeometry m_geometry;
    bool m_noLoadingHourGlass = false;
    QPixmap m_moveIcon;

    int32_t m_hqInitialDelay = 250;
    bool m_hqAutoSwitch = true;
    int32_t m_zoomType = 3;
    bool m_useBltAIP = true;
    bool m_lockUpdate = false;
    bool m_autoRedraw = true;
    uint32_t m_backColor = 0x8000000F;
    uint32_t m_foreColor = 0x80000012;

    QImage m_bBuffer; // the frame being composed (client size)
    QImage m_frame;   // the last frame put on screen
    QTimer m_initTimer;
    int m_nesting = 0;
    bool m_busy = false;
    bool m_leftDragActive = false;
    bool m_rightZoomActive = false;
    bool m_drawingInProgress = false;
};

} // namespace orv
