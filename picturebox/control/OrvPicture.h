#pragma once
// The picture control: loads, holds, zooms, pans and draws one picture. The widget holds the
// wiring (events, timers, pointer, painting); the picture document, the view geometry and the
// frame composer beside it hold the behaviour that needs no window.

#include "picturebox/document/FrameComposer.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/document/PictureEditor.h"
#include "picturebox/document/PictureSaver.h"
#include "picturebox/format/FormatRegistry.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/geometry/ViewGeometry.h"
#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/Flip.h"

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

namespace orv {

class BusyPointer;
class OleDataObject;
class PropertyBag;

// Values of the control's enumerations.
enum PictureTypes : int32_t { OrginalImage = 0, ProcessedImage = 1 };
enum BoxStyles : int32_t { Outlined = 0, Filled = 1 };
enum BorderStyleEnum : int16_t { NoBorder = 0, NormalBorder = 1 };
enum DropModes : int16_t { DropModeNone = 0, DropModeManual = 1 };
enum JpegLoadQualities : int32_t { STANDARD = 0, FAST = 1, ACCURATE = 2 };

// Drawing modes the control's drawing methods carry out; any other value draws as copy pen.
inline constexpr int16_t kDrawModeInvert = 6;
inline constexpr int16_t kDrawModeXorPen = 7;
inline constexpr int16_t kDrawModeCopyPen = 13;
inline constexpr int16_t kDrawModeMergePenNot = 14;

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
    // The decode options LoadFreeImage would use now for ForceType (an asynchronous load sends
    // them along with its request).
    modFreeImage::DecodeOptions DecodeOptionsFor(int32_t ForceType) const;
    // Takes a decode of path made elsewhere (an asynchronous load) as LoadFreeImage takes its
    // own: the same result, error properties and events in the same order.
    bool InstallDecoded(const QString& path, modFreeImage::DecodeResult result,
                        bool DoNotRender = false);
    // Takes a reduced decode of path (an asynchronous load's first frame) as InstallDecoded
    // takes a full one, with the same events; the control then stands for the full picture
    // (its size, file and format) and draws the reduced frame in its place until the full
    // picture comes (InstallFullPicture). Whatever needs the full pixels (GetPicture, edits,
    // saving, copying) waits for it first (PictureDocument::InstallFirstFrame).
    bool InstallFirstFrame(const QString& path, modFreeImage::DecodeResult result,
                           const modFreeImage::DecodeOptions& fullOptions,
                           PictureDocument::FullDecode waitForFull, bool DoNotRender = false);
    bool AwaitsFullPicture() const { return m_document.AwaitsFullPicture(); }
    // Replaces the first frame by the full picture and draws it at the same place; no events.
    void InstallFullPicture(modFreeImage::DecodeResult full);
    bool LoadOlePicture(QString& StrFilePath, QString InitDir = {}, bool DoNotRender = false);
    // The source picture; waits for the full picture behind a first frame.
    Picture GetPicture() const { return m_document.Source(); }
    // Whether there is a picture, without waiting for one on its way.
    bool HasPicture() const { return m_document.HasPicture(); }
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
    // Pictures loaded from now on are turned upright by their recorded orientation (default on).
    bool ExifRotate() const { return m_document.ExifRotate; }
    void SetExifRotate(bool on) { m_document.ExifRotate = on; }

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
    // Unlocks the view and draws a new picture as Refresh(true) does: the fast pass at once and
    // the smooth one after the initial delay.
    void UnlockUpdateInitial();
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

    // The control's own surface: the last frame with whatever was drawn on it since.
    const QImage& Surface() const { return m_surface; }

    // State the interaction code sets while the user drags or zooms with the mouse.
    void SetLeftDragActive(bool on) { m_leftDragActive = on; }
    void SetRightZoomActive(bool on) { m_rightZoomActive = on; }
    void SetDrawingInProgress(bool on) { m_drawingInProgress = on; }
    bool DrawingInProgress() const { return m_drawingInProgress; }

    // ---- Mouse and keyboard (OrvPictureInput.cpp) ----
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on);
    bool MouseZoom() const { return m_mouseZoom; }
    void SetMouseZoom(bool on);
    bool VisualZoom() const { return m_visualZoom; }
    void SetVisualZoom(bool on);
    bool KeyboardScale() const { return m_keyboardScale; }
    void SetKeyboardScale(bool on);
    int16_t KeyboardZoomFactor() const { return m_keyboardZoomFactor; }
    void SetKeyboardZoomFactor(int16_t factor);
    int16_t KeyboarZoomMin() const { return m_keyboarZoomMin; }
    void SetKeyboarZoomMin(int16_t zoom);
    int16_t KeyboardZoomMax() const { return m_keyboardZoomMax; }
    void SetKeyboardZoomMax(int16_t zoom);
    // The redraw 10 ms after a mouse button is released.
    const QTimer& UpdateTimer() const { return m_updateTimer; }

    // ---- On-screen display (OrvPictureOsd.cpp) ----
    bool ShowOffsetOSD() const { return m_showOffsetOSD; }
    void SetShowOffsetOSD(bool on);
    bool ZoomOSD() const { return m_zoomOSD; }
    void SetZoomOSD(bool on);
    QFont OSDFont() const { return m_osdFont; }
    void SetOSDFont(const QFont& font);
    uint32_t OSDForeColor() const { return m_osdForeColor; }
    void SetOSDForeColor(uint32_t color);
    uint32_t OSDBackColor() const { return m_osdBackColor; }
    void SetOSDBackColor(uint32_t color);
    bool OSDTransparent() const { return m_osdTransparent; }
    void SetOSDTransparent(bool on);
    bool OSDShaddow() const { return m_osdShaddow; }
    void SetOSDShaddow(bool on);
    uint32_t OSDShaddowColor() const { return m_osdShaddowColor; }
    void SetOSDShaddowColor(uint32_t color);
    int16_t OSDShaddowSize() const { return m_osdShaddowSize; }
    void SetOSDShaddowSize(int16_t size);
    // Tahoma, bold, 14.25 points; a bold sans of that size where Tahoma is missing.
    static QFont DefaultOSDFont();
    // The texts of the two displays: "X:<x> Y:<y>" and the zoom as "150.0%".
    static QString OffsetText(int32_t x, int32_t y);
    static QString ZoomText(int16_t zoom);

    // ---- Saving, clipboard, shell (OrvPictureSave.cpp) ----
    // Saves the source picture; an empty path asks the user and receives the chosen path. An
    // unedited picture is not encoded again: saved onto its own file it writes nothing, saved
    // elsewhere in the format it was loaded from it copies the file's bytes. An encoded save
    // keeps the loaded file's metadata where the format holds it.
    bool SaveFreeImage(QString& StrFilePath, int32_t Quality = 85, int32_t FIFType = -1,
                       bool UseNewFilename = true);
    // True when a save in format writes the loaded file's own bytes (see SaveFreeImage).
    bool SavesAsCopy(int32_t format) const;
    // Changed since the last load or save: edits, plug-in results, a picture set by the host.
    bool Edited() const { return m_document.Edited(); }
    void SetEdited(bool edited) { m_document.SetEdited(edited); }
    // The loaded file had transparent pixels, which the shown picture has lost.
    bool HadTransparency() const { return m_document.HadTransparency(); }
    // The saver the control writes files with (tests replace its write call).
    PictureSaver& Saver() { return m_saver; }
    bool SendToClipboard(int32_t PictureType);
    // Opens a file with the desktop's application for it (never through a shell). 0 when the
    // file does not exist, 31 when nothing can open it or the verb is not "open", else 33.
    int32_t ShellExecute(const QString& lPath, const QString& InitDir,
                         const QString& Parameters = {}, const QString& Operation = {});
    QString Dialog(const QString& Pattern, int32_t hwndOwner, const QString& initialDir,
                   const QString& DialogTitle, int32_t dialogFlags, bool SaveDialog,
                   int32_t& FilterIndex, const QString& FileName = {});

    // ---- Drawing (OrvPictureDrawing.cpp), in client pixels on the control's surface ----
    void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t COLOR = 0);
    void DrawBox(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t COLOR = 0,
                 int32_t Style = Outlined);
    void DrawCircle(float x, float y, float Radius, int32_t COLOR = 0);
    void PrintText(const QString& strText);
    // Paints a picture at (X1, Y1), scaled to Width1 x Height1 (default its own size), from
    // its part at (X2, Y2) of Width2 x Height2 (default the whole picture). Opcode is a raster
    // operation (0xCC0020 copy, 0x660046 invert, 0x8800C6 and, 0xEE0086 or); others copy.
    void PaintPicture(const Picture& picture, float X1, float Y1, std::optional<float> Width1 = {},
                      std::optional<float> Height1 = {}, std::optional<float> X2 = {},
                      std::optional<float> Y2 = {}, std::optional<float> Width2 = {},
                      std::optional<float> Height2 = {}, std::optional<int32_t> Opcode = {});
    void Cls();
    float CurrentX() const { return m_currentX; }
    void SetCurrentX(float x) { m_currentX = x; }
    float CurrentY() const { return m_currentY; }
    void SetCurrentY(float y) { m_currentY = y; }
    int16_t DrawMode() const { return m_drawMode; }
    void SetDrawMode(int16_t mode);
    int16_t DrawStyle() const { return m_drawStyle; }
    void SetDrawStyle(int16_t style);
    int16_t DrawWidth() const { return m_drawWidth; }
    void SetDrawWidth(int16_t width);
    // The surface as a picture: the frame plus what was drawn on it.
    Picture Image() const { return m_surface; }
    // An opaque number standing for the surface (there is no device context to hand out).
    int32_t hdc() const { return m_surfaceHandle; }
    // The id of the native window the control is shown in (32 bits of it).
    int32_t hWnd() const;
    int16_t BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int16_t style);
    void SetControlFont(const QFont& font);
    QString ToolTipText() const { return m_toolTipText; }
    void SetToolTipText(const QString& text);

    // ---- Drag and drop (OrvPictureDragDrop.cpp) ----
    int16_t OLEDragMode() const { return m_oleDragMode; }
    void SetOLEDragMode(int16_t mode);
    int16_t OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(int16_t mode);
    // Starts a drag from the control; the OLEStartDrag handler fills the data.
    void OLEDrag();

    // ---- Image processing (OrvPictureEdit.cpp) ----
    // Each works on the source picture in place, raises the progress events and redraws.
    // Errors of the image processor (OrvError) reach the caller.
    void Invert();
    void Flip(int32_t Orientation);
    void ApplyFilter(int32_t FilterType, int32_t FilterWeight = 1);
    void Darken(int32_t Amount = 240);
    void Lighten(int32_t Amount = 10);
    void Grayscale();
    void AddNoise(int32_t Percent = 50, bool bRandom = true);
    void BlackAndWhite();
    void Resample(int32_t lW, int32_t lH);
    // Asks for the hue with the colourise dialog; a cancelled dialog changes nothing.
    void Colourise();
    bool LoadPalette(const QString& StrFile);
    void CombinePictures(const Picture& Picture1, const Picture& Picture2,
                         int32_t CombinationType = eAdd, float Multiplier1 = 0.5f,
                         float Multiplier2 = 0.5f, int32_t Offset1 = 0, int32_t Offset2 = 0);
    void AddCustomFilter(const FilterArray2D& Array2D);
    bool Rotate(bool ClockWise);
    PictureEditor& Editor() { return m_editor; }

    // ---- Interface and persistence (OrvPictureProperties.cpp) ----
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;
    void ShowAbout();
    // The host's user-mode flag: true outside a designer. In design mode the first resize
    // shows the About box once per host application.
    bool UserMode() const { return m_userMode; }
    void SetUserMode(bool on) { m_userMode = on; }
    // Passes the image processor's progress notifications on as events, each followed by one
    // round of pending events so that the host can repaint a progress bar.
    void RaiseProcessInit(int32_t Max, const QString& Description);
    void RaiseProcess(int32_t Value, const QString& Description);
    void RaiseProcessComplete(const QString& Description);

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
    void Click();
    void DblClick();
    // KeyDown's KeyCode is read back: a handler that sets it to 0 suppresses the keypad zoom.
    void KeyDown(int16_t& KeyCode, int16_t& Shift);
    void KeyPress(int16_t& KeyAscii);
    void KeyUp(int16_t& KeyCode, int16_t& Shift);
    void MouseDown(int16_t& Button, int16_t& Shift, float& x, float& y);
    void MouseMove(int16_t& Button, int16_t& Shift, float& x, float& y);
    void MouseUp(int16_t& Button, int16_t& Shift, float& x, float& y);
    // The handler may change the text (the changed one is drawn) or cancel the display.
    void OSDDraw(QString& OSDString, bool& Cancel);
    void SaveImage(const QString& StrPath, int32_t FIFType);
    void ProcessInit(int32_t Max, const QString& Description);
    void Process(int32_t Value, const QString& Description);
    void ProcessComplete(const QString& Description);
    // Drag and drop. Effect: 0 none, 1 copy, 2 move, 4 link; a handler of OLEDragOver and
    // OLEDragDrop sets the effect it accepts. State: 0 enter, 1 leave, 2 over.
    void OLEDragDrop(OleDataObject& Data, int32_t& Effect, int16_t& Button, int16_t& Shift,
                     float& x, float& y);
    void OLEDragOver(OleDataObject& Data, int32_t& Effect, int16_t& Button, int16_t& Shift,
                     float& x, float& y, int16_t& State);
    void OLECompleteDrag(int32_t& Effect);
    void OLEGiveFeedback(int32_t& Effect, bool& DefaultCursor);
    // Declared for the event interface; Qt asks for no data after a drag started (the
    // OLEStartDrag handler provides all of it), so the control never raises it.
    void OLESetData(OleDataObject& Data, int16_t& DataFormat);
    void OLEStartDrag(OleDataObject& Data, int32_t& AllowedEffects);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void MarkChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }
    // The geometry with the current picture and client sizes, computed for the asker: the
    // stored settings and offsets with the sizes of the moment.
    ViewGeometry Geometry() const;
    // Brings the stored geometry's sizes up to date before the view update changes it.
    void UpdateGeometrySizes();
    void ResizeToPicture();
    void BeginBusy();
    void EndBusy();
    // What follows a FreeImage decode, whether made here or elsewhere: the view and the events.
    bool FinishFreeImageLoad(bool ok, int32_t format, bool DoNotRender);
    void ContainerResized();
    void OnInitTimer();
    void OnUpdateTimer();
    QColor BackQColor() const;
    // Input handlers behind the Qt events (client pixels).
    void ButtonDown(int16_t button, int16_t shift, float x, float y);
    void MouseMoved(int16_t button, int16_t shift, float x, float y);
    void ButtonUp(int16_t button, int16_t shift, float x, float y);
    // The on-screen display of a text (offset text when isOffset, else zoom text).
    void DisplayOsd(QString text, bool isOffset);
    // A painter on the surface set up with the drawing mode, style, width and a pen colour.
    void BeginDrawing(QPainter& painter, const QColor& color) const;
    // Puts the surface back to the last frame (removes drawings and the display).
    void ClearSurface();
    void ShowAboutOnceInDesignMode();

    PictureDocument m_document;
    PictureEditor m_editor{m_document};
    FormatRegistry m_formats;
    modFreeImage::Session m_freeImage;
    FrameComposer m_composer;

    ViewGeometry m_geometry;
    bool m_noLoadingHourGlass = false;
    QPixmap m_moveIcon;       // the MoveIcon property as set and persisted
    QPixmap m_pointerPicture; // the custom pointer in use (the MoveIcon read with the properties)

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
    // The control's own surface (client size): the last frame as background with the
    // drawings and the on-screen display on top; a new frame or Cls puts the frame back.
    QImage m_surface;
    QTimer m_initTimer;
    QTimer m_updateTimer;
    PictureSaver m_saver;

    // Interaction settings and gesture state.
    bool m_mouseZoom = true;
    bool m_visualZoom = false;
    bool m_keyboardScale = true;
    int16_t m_keyboardZoomFactor = 10;
    int16_t m_keyboarZoomMin = 1;
    int16_t m_keyboardZoomMax = 1000;
    int32_t m_anchorX = 0; // drag anchor: press position minus the offsets, client pixels
    int32_t m_anchorY = 0;
    bool m_rightButtonDown = false;
    int16_t m_gestureStartZoom = 100;
    int32_t m_gestureStartY = 0;
    bool m_zoomedByMouse = false;
    bool m_mouseMoveBusy = false;
    bool m_suppressClick = false; // the release that ends a double click raises no Click

    // On-screen display settings and what the last display left.
    bool m_showOffsetOSD = false;
    bool m_zoomOSD = false;
    QFont m_osdFont;
    uint32_t m_osdForeColor = 65280;
    uint32_t m_osdBackColor = 65280;
    bool m_osdTransparent = true;
    bool m_osdShaddow = true;
    uint32_t m_osdShaddowColor = 0;
    int16_t m_osdShaddowSize = 2;
    QPoint m_osdLastPos; // top-left of the last box, client pixels; (0, 0) after a resize
    QSize m_osdLastSize; // size of the last opaque box
    QString m_osdLastText;

    // Drawing state of the surface.
    float m_currentX = 0;
    float m_currentY = 0;
    int16_t m_drawMode = kDrawModeCopyPen;
    int16_t m_drawStyle = 0;
    int16_t m_drawWidth = 1;
    int16_t m_borderStyle = NoBorder;
    QString m_toolTipText;
    int16_t m_oleDragMode = 0;
    int16_t m_oleDropMode = DropModeNone;
    int32_t m_surfaceHandle = 0;
    bool m_userMode = true;
    bool m_aboutChecked = false;
    int m_nesting = 0;
    // The busy pointer over the host's window while a load or save runs.
    std::unique_ptr<BusyPointer> m_busy;
    bool m_leftDragActive = false;
    bool m_rightZoomActive = false;
    bool m_drawingInProgress = false;
};

} // namespace orv
