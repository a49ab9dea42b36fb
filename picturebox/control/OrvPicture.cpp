/*
 * Implements the picture control's loading, geometry and rendering. Loads go through the
 * document's FreeImage path or its system loader and end in FinishFreeImageLoad or the tail of
 * LoadOlePicture, which reset the offsets, resize under AutoSize, draw and raise OffsetChanged,
 * LoadImage and FileChange. Geometry setters forward to m_geometry, mark the property changed and
 * redraw. UpdateView refreshes the geometry's sizes, lets it clamp and choose the drawing path,
 * then calls Refresh, which composes into m_bBuffer, swaps it into m_frame and copies that to
 * m_surface for paintEvent. A fast first pass can be followed by a smooth one when m_initTimer
 * fires.
 */
#include "picturebox/control/OrvPicture.h"

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/OleColor.h"
#include "common/Paths.h"
#include "common/TimerUtil.h"
#include "common/core/Rounding.h"
#include "common/core/SteadyClock.h"
#include "common/ui/BusyPointer.h"
#include "common/ui/QtDialogService.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/format/FreeImageExtensionMap.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

namespace orv {

namespace {

const QString kLoadPictureTitle = QStringLiteral("Load Picture...");
// Pipe-separated pairs of description and pattern, the form FileDialog takes.
const QString kOlePattern =
    QStringLiteral("All Supported files|*.bmp;*.ico;*.gif;*.jpg;*.jpeg;*.wmf;*.cur;|Windows Bitmap "
                   "(*.bmp)|*.bmp|Windows Icon (*.ico)|*.ico|GIF File (*.gif)|*.gif|JPEG File "
                   "(*.jpg,*.jpeg)|*.jpg;*.jpeg|Windows Metafile (*.wmf)|*.wmf|Cursor File|*.cur");

} // namespace

OrvPicture::OrvPicture(QWidget* parent) : QWidget(parent), m_osdFont(DefaultOSDFont()) {
    // The control's messages and file dialogs are windows of its host.
    UseToolkitDialogs();
    // One counter shared by every control, so each instance gets its own surface number, the first
    // being 0x5001.
    static int32_t nextSurfaceHandle = 0x5000;
    m_surfaceHandle = ++nextSurfaceHandle;
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held are events of the control too.
    setMouseTracking(true);
    // The initial timer carries the delayed smooth pass that Refresh arms after an initial draw.
    m_initTimer.setSingleShot(true);
    m_initTimer.setInterval(m_hqInitialDelay);
    connect(&m_initTimer, &QTimer::timeout, this, &OrvPicture::OnInitTimer);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &OrvPicture::OnUpdateTimer);
    // The document keeps its own RGB copy of the back colour; SetBackColor keeps the two in step.
    m_document.BackColorRgb = OleColorToRgb(m_backColor);
    // The editor's progress reports become the control's events; the last callback lets pending
    // events run between steps.
    m_editor.SetProgress({[this](int32_t max, const QString& d) { emit ProcessInit(max, d); },
                          [this](int32_t value, const QString& d) { emit Process(value, d); },
                          [this](const QString& d) { emit ProcessComplete(d); },
                          [] { QCoreApplication::processEvents(); }});
}

OrvPicture::~OrvPicture() = default;

QColor OrvPicture::BackQColor() const {
    return OleColorToQColor(m_backColor);
}

// ---------------------------------------------------------------------------------------------
// Loading

void OrvPicture::BeginBusy() {
    // Only one busy pointer exists at a time, so nested BeginBusy calls do not stack; a single
    // EndBusy removes it.
    if (!m_busy) {
        m_busy = std::make_unique<BusyPointer>(this);
    }
}

void OrvPicture::EndBusy() {
    m_busy.reset();
}

// The other overload may write the chosen path back, so the const path is copied and the written
// value dropped.
bool OrvPicture::LoadFreeImage(const QString& path, int32_t ForceType, bool DoNotRender) {
    QString p = path;
    return LoadFreeImage(p, ForceType, QString(), DoNotRender);
}

bool OrvPicture::LoadFreeImage(QString& StrFilePath, int32_t ForceType, QString InitDir,
                               bool DoNotRender) {
    // With no path the user chooses one, starting in the current file's folder when there is one,
    // else InitDir. A cancelled dialog returns true and changes nothing.
    if (StrFilePath.isEmpty()) {
        if (!CurrentFile().isEmpty()) {
            InitDir = FolderOfPath(CurrentFile());
        }
        int32_t filterIndex = 1;
        const QString chosen = FileDialog(m_formats.FreeImageLoadPattern(), this, InitDir,
                                          kLoadPictureTitle, 0, false, filterIndex, QString());
        if (chosen.isEmpty()) {
            return true;
        }
        StrFilePath = chosen;
    }
    // Formats handled by the system loader are passed on with the path already filled in, so no
    // second dialog opens.
    if (UsesSystemLoader(StrFilePath)) {
        return LoadOlePicture(StrFilePath, QString(), false);
    }

    // The busy pointer is removed in FinishFreeImageLoad, on success and on failure alike.
    if (!m_noLoadingHourGlass) {
        BeginBusy();
    }
    // Stays -1 unless the document reports a decoded format; it is passed on in the LoadImage
    // event.
    int32_t format = -1;
    const bool ok = m_document.LoadWithFreeImage(StrFilePath, ForceType, format);
    return FinishFreeImageLoad(ok, format, DoNotRender);
}

modFreeImage::DecodeOptions OrvPicture::DecodeOptionsFor(int32_t ForceType) const {
    return m_document.DecodeOptionsFor(ForceType);
}

bool OrvPicture::InstallDecoded(const QString& path, modFreeImage::DecodeResult result,
                                bool DoNotRender) {
    int32_t format = -1;
    const bool ok = m_document.InstallDecoded(path, std::move(result), format);
    return FinishFreeImageLoad(ok, format, DoNotRender);
}

bool OrvPicture::InstallFirstFrame(const QString& path, modFreeImage::DecodeResult result,
                                   const modFreeImage::DecodeOptions& fullOptions,
                                   PictureDocument::FullDecode waitForFull, bool DoNotRender) {
    int32_t format = -1;
    const bool ok = m_document.InstallFirstFrame(path, std::move(result), fullOptions,
                                                 std::move(waitForFull), format);
    return FinishFreeImageLoad(ok, format, DoNotRender);
}

void OrvPicture::InstallFullPicture(modFreeImage::DecodeResult full) {
    // Nothing happens unless the document still waits for the full picture behind a first frame.
    if (!m_document.AwaitsFullPicture()) {
        return;
    }
    m_document.InstallFullPicture(std::move(full));
    // The same size at the same place: only the detail changes, in the smooth pass at once.
    UpdateView(true, false);
}

// Offsets go back to 0 before the resize and the draw, so a new picture shows from its top-left.
// EndBusy runs before the events so that handlers see the normal pointer. On failure no event is
// raised and the error stays in the document's last-error properties; the second EndBusy then
// removes the pointer, and after a success it has nothing left to remove.
bool OrvPicture::FinishFreeImageLoad(bool ok, int32_t format, bool DoNotRender) {
    if (ok) {
        m_geometry.Offset(0, 0);
        if (m_geometry.AutoSize()) {
            ResizeToPicture();
        }
        if (!DoNotRender) {
            UpdateView(true, true);
        }
        UpdateMousePointer();
        emit OffsetChanged(OffsetX(), OffsetY());
        EndBusy();
        emit LoadImage(CurrentFile(), format);
        emit FileChange(CurrentFile());
    }
    EndBusy();
    return ok;
}

bool OrvPicture::LoadOlePicture(QString& StrFilePath, QString InitDir, bool DoNotRender) {
    if (StrFilePath.isEmpty()) {
        // Loops until a file with a system-loader extension is chosen or the dialog is cancelled;
        // another extension shows a message and reopens the dialog.
        for (;;) {
            if (!CurrentFile().isEmpty()) {
                InitDir = FolderOfPath(CurrentFile());
            }
            int32_t filterIndex = 1;
            const QString chosen = FileDialog(kOlePattern, this, InitDir, kLoadPictureTitle, 0,
                                              false, filterIndex, QString());
            if (chosen.isEmpty()) {
                return true;
            }
            if (PictureDocument::IsSystemLoaderExtension(LowerExtensionWithDot(chosen))) {
                StrFilePath = chosen;
                break;
            }
            MsgBox(QStringLiteral("Invalid file format!"), kMbExclamation);
        }
    }
    // A path given by the caller with any other extension opens no dialog: it sets a warning with
    // the extension in parentheses and returns false.
    if (!PictureDocument::IsSystemLoaderExtension(LowerExtensionWithDot(StrFilePath))) {
        m_document.SetLastError(
            modFreeImage::kErrFormatNotSupported,
            QString::fromLatin1(
                modFreeImage::DecodeErrorText(modFreeImage::kErrFormatNotSupported)) +
                QStringLiteral(" (") +
                QString::fromStdString(format::ExtensionForMessage(StrFilePath.toStdString())) +
                QStringLiteral(")"),
            modFreeImage::kFlagWarning);
        return false;
    }
    // On failure the document holds the error and no event is raised.
    if (!m_document.LoadWithSystemLoader(StrFilePath)) {
        return false;
    }
    emit FileChange(CurrentFile());
    if (m_geometry.AutoSize()) {
        ResizeToPicture();
    }
    m_geometry.Offset(0, 0);
    if (!DoNotRender) {
        Refresh(true);
    }
    UpdateMousePointer();
    emit OffsetChanged(OffsetX(), OffsetY());
    emit LoadImage(CurrentFile(), -1);
    emit FileChange(CurrentFile());
    return true;
}

void OrvPicture::SetPicture(const Picture& picture) {
    // The compose buffer is cleared to the back colour before the new source is set.
    m_bBuffer.fill(BackQColor());
    m_document.SetSource(picture, false);
    if (!picture.isNull() && m_geometry.AutoSize()) {
        ResizeToPicture();
    }
    if (m_document.HasPicture()) {
        if (!m_document.FastLoad) {
            m_document.Commit();
        }
        UpdateView(true, true);
    }
    // PictureChanged and the property mark are raised even for a null picture.
    emit PictureChanged();
    MarkChanged("Picture");
}

bool OrvPicture::BitBltPicture(const QImage& source, int32_t fWidth, int32_t fHeight) {
    // A zero or negative size is refused before any allocation.
    if (fWidth <= 0 || fHeight <= 0) {
        return false;
    }
    Picture copy(fWidth, fHeight, QImage::Format_RGB32);
    if (copy.isNull()) {
        return false;
    }
    // Background-filled first, so where the region is larger than the source the back colour
    // stays: from a 100 x 80 source, a 120-wide copy keeps columns 100 to 119 in the back colour.
    copy.fill(BackQColor());
    {
        QPainter painter(&copy);
        // Source mode copies the pixels as they are, with no blending against the fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), source, QRect(0, 0, fWidth, fHeight));
    }
    m_document.SetSource(copy, false);
    // Drawn with initial false, so there is no fast-then-smooth pass, and no load or change event
    // is raised.
    UpdateView(true, false);
    return true;
}

void OrvPicture::SetFastLoad(bool on) {
    m_document.FastLoad = on;
    MarkChanged("FastLoad");
}

void OrvPicture::SetNoLoadingHourGlass(bool on) {
    m_noLoadingHourGlass = on;
    MarkChanged("NoLoadingHourglass");
}

void OrvPicture::SetJPEG_LOAD_QUALITY(int32_t quality) {
    m_document.JpegLoadQuality = quality;
    MarkChanged("JPEG_LOAD_QUALITY");
}

void OrvPicture::ResizeToPicture() {
    // Without a picture the control keeps its size.
    if (!m_document.HasPicture()) {
        return;
    }
    // The outer size becomes the natural size; a frame, if any, takes its part of it.
    resize(m_document.Width(), m_document.Height());
}

// ---------------------------------------------------------------------------------------------
// Geometry

void OrvPicture::SetZoom(int16_t zoom) {
    m_geometry.SetZoom(zoom);
    MarkChanged("Zoom");
    // Drawn as an initial draw, so the fast pass can come first and the smooth pass after the
    // delay; Zooming is raised after the redraw.
    UpdateView(true, true);
    emit Zooming();
}

void OrvPicture::SetZoomFromOriginal(bool on) {
    m_geometry.SetZoomFromOriginal(on);
    MarkChanged("ZoomFromOriginal");
    UpdateView(true, false);
}

void OrvPicture::SetKeepAspect(bool on) {
    m_geometry.SetKeepAspect(on);
    MarkChanged("KeepAspect");
    Refresh(false);
}

void OrvPicture::SetStretch(bool on) {
    m_geometry.SetStretch(on);
    MarkChanged("Stretch");
    Refresh(false);
}

void OrvPicture::SetCentered(bool on) {
    m_geometry.SetCentered(on);
    MarkChanged("Centered");
    Refresh(false);
}

void OrvPicture::SetTiled(bool on) {
    m_geometry.SetTiled(on);
    MarkChanged("Tiled");
    Refresh(false);
}

void OrvPicture::SetAutoSize(bool on) {
    m_geometry.SetAutoSize(on);
    MarkChanged("AutoSize");
    // Turning AutoSize on with a picture resizes at once; the resize then redraws through
    // resizeEvent. Turning it off leaves the size as it is.
    if (on && m_document.HasPicture()) {
        ResizeToPicture();
    }
    Refresh(false);
}

void OrvPicture::SetOffsetX(int32_t x) {
    // Keeps the current Y offset; SetOffsetY likewise keeps X.
    Offset(x, OffsetY());
}

void OrvPicture::SetOffsetY(int32_t y) {
    Offset(OffsetX(), y);
}

void OrvPicture::Offset(int32_t NewXOffset, int32_t NewYOffset) {
    m_geometry.Offset(NewXOffset, NewYOffset);
    Refresh(false);
    // Reports the values the geometry holds after the call, not the arguments.
    emit OffsetChanged(OffsetX(), OffsetY());
}

void OrvPicture::SetIgnoreOffsetBorder(bool on) {
    // Stored only, with no redraw; it counts from the next view update.
    m_geometry.SetIgnoreOffsetBorder(on);
    MarkChanged("IgnoreOffsetBorder");
}

void OrvPicture::SetAutoSwitchToAPI(bool on) {
    m_geometry.SetAutoSwitchToAPI(on);
    MarkChanged("AutoSwitchToAPI");
}

ViewGeometry OrvPicture::Geometry() const {
    // Works on a copy, so const getters see the sizes of the moment without changing the stored
    // geometry.
    ViewGeometry geometry = m_geometry;
    geometry.SetPictureSize(m_document.Width(), m_document.Height());
    geometry.SetClientSize(width(), height());
    return geometry;
}

void OrvPicture::UpdateGeometrySizes() {
    m_geometry.SetPictureSize(m_document.Width(), m_document.Height());
    m_geometry.SetClientSize(width(), height());
}

int32_t OrvPicture::OrgPictureWidth() const {
    return m_document.Width();
}
int32_t OrvPicture::OrgPictureHeight() const {
    return m_document.Height();
}
double OrvPicture::PictureW() const {
    return Geometry().PictureW();
}
double OrvPicture::PictureH() const {
    return Geometry().PictureH();
}
int32_t OrvPicture::PictureWidth() const {
    return Geometry().PictureWidth();
}
int32_t OrvPicture::PictureHeight() const {
    return Geometry().PictureHeight();
}

int32_t OrvPicture::RenderTextWidth(const QString& strText) const {
    return QFontMetrics(font()).horizontalAdvance(strText);
}

int32_t OrvPicture::RenderTextHeight(const QString& strText) const {
    return QFontMetrics(font()).boundingRect(strText).height();
}

void OrvPicture::UpdateView(bool redraw, bool initial) {
    // Sizes must be current before the geometry clamps and chooses a path against them.
    UpdateGeometrySizes();
    const ViewUpdateResult result = m_geometry.UpdateView(m_useBltAIP);
    if (result.useBltAIP) {
        // When the geometry switches the drawing path, the property is set through its setter and
        // UseApiChanged follows.
        SetUseBltAIP(*result.useBltAIP);
        emit UseApiChanged();
    }
    if (redraw) {
        Refresh(initial);
    }
    UpdateMousePointer();
    // OffsetChanged is raised only when the geometry moved the offsets.
    if (result.offsetsChanged) {
        emit OffsetChanged(OffsetX(), OffsetY());
    }
}

void OrvPicture::UpdateMousePointer() {
    // The custom pointer is used only when a pointer picture is held; otherwise the geometry
    // chooses the move pointer or the default one.
    switch (Geometry().MousePointerFor(!m_pointerPicture.isNull())) {
    case kPointerCustom:
        setCursor(QCursor(m_pointerPicture));
        break;
    case kPointerSizeAll:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void OrvPicture::SetMoveIcon(const QPixmap& icon) {
    // The pointer in use stays: it is the one read with the saved properties.
    m_moveIcon = icon;
    MarkChanged("MoveIcon");
}

// ---------------------------------------------------------------------------------------------
// Rendering

int32_t OrvPicture::GetTicks() {
    return static_cast<int32_t>(SteadyMilliseconds());
}

void OrvPicture::Refresh(bool Initial) {
    // Nothing is drawn while updates are locked, while there is no picture or while drawing is in
    // progress; those returns leave m_nesting untouched.
    if (m_lockUpdate || !m_document.HasPicture()) {
        return;
    }
    if (m_drawingInProgress) {
        return;
    }
    // A Refresh reached while another is composing, for example from events run during a callback
    // or a Draw handler, finds the count at 2 and returns. The outer call sets it back to 0 at its
    // end.
    if (++m_nesting >= 2) {
        // A redraw started while another one composes is dropped; the outer one resets.
        return;
    }
    const ViewGeometry geometry = Geometry();
    if (m_document.HasPicture() && geometry.PictureW() > 0 && geometry.PictureH() > 0) {
        // The buffer is reallocated only when the client size changed.
        if (m_bBuffer.size() != size()) {
            m_bBuffer = QImage(size(), QImage::Format_RGB32);
        }
        const Picture& shown = m_document.ShownPixels();
        if (m_document.AwaitsFullPicture() && (geometry.PictureWidth() > shown.width() ||
                                               geometry.PictureHeight() > shown.height())) {
            // Enlarged (a zoom in, actual pixels), the first frame would show less than the
            // picture has: the view waits for the full picture.
            m_document.AwaitFullPicture();
        }
        FrameRequest request;
        const DisplayRect drawn = geometry.DrawRect();
        request.displayed = {drawn.left, drawn.top, drawn.width, drawn.height};
        request.path = ChooseDrawPath(m_useBltAIP, geometry.Stretch(), geometry.Zoom(),
                                      geometry.ZoomFromOriginal());
        // The fast pass is used only on the direct blit path and only when IsFastPass chooses it
        // for the current gesture and initial state; otherwise the chosen zoom type is used.
        const bool fast = m_useBltAIP && IsFastPass(m_hqAutoSwitch, m_rightZoomActive,
                                                    m_leftDragActive, Initial, m_hqInitialDelay);
        request.stretchMode = fast ? imaging::DELETE_SCANS : m_zoomType;
        request.tiled = geometry.Tiled();
        request.pictureW = geometry.PictureW();
        request.pictureH = geometry.PictureH();
        request.centered = geometry.Centered();
        request.offsetX = geometry.OffsetX();
        request.offsetY = geometry.OffsetY();
        // A zero-size widget has a null buffer, so nothing is composed.
        if (!m_bBuffer.isNull()) {
            m_composer.Compose(m_document.ShownPixels(), m_bBuffer, BackQColor(), request);
            // The swap makes the new frame current and keeps the old image for reuse as the next
            // buffer. Drawings made on the surface are lost when the frame replaces it.
            std::swap(m_frame, m_bBuffer);
            // The new frame becomes the surface's background and replaces what was drawn.
            m_surface = m_frame;
            update();
            emit Draw();
        }
    }
    // The smooth pass is armed only after an initial draw, with auto-switch on, a positive delay
    // and the HALFTONE zoom type.
    if (m_hqAutoSwitch && Initial && m_hqInitialDelay > 0 && m_zoomType == imaging::HALFTONE) {
        RearmTimer(m_initTimer, m_hqInitialDelay);
    }
    // Also reached when the geometry gives the picture no width or height, so the count is reset
    // then too.
    m_nesting = 0;
}

void OrvPicture::OnInitTimer() {
    m_initTimer.stop();
    // The smooth pass is skipped while a right-button zoom is running.
    if (!m_rightZoomActive) {
        Refresh(false);
    }
}

// Gives the picture at its displayed size, with no offsets, tiling or background around it. It
// reads the full source, not the shown frame, so it waits behind a first frame, and it always uses
// the zoom type, never the fast pass.
Picture OrvPicture::ScaledPicture() const {
    const ViewGeometry geometry = Geometry();
    const int32_t w = geometry.PictureWidth();
    const int32_t h = geometry.PictureHeight();
    if (!m_document.HasPicture() || w <= 0 || h <= 0) {
        return {};
    }
    Picture scaled(w, h, QImage::Format_RGB32);
    if (scaled.isNull()) {
        return {};
    }
    FrameRequest request;
    request.displayed = {0, 0, w, h};
    request.path = m_useBltAIP ? DrawPath::Stretch : DrawPath::Painter;
    request.stretchMode = m_zoomType;
    m_composer.Compose(m_document.Source(), scaled, BackQColor(), request);
    return scaled;
}

void OrvPicture::SetHQInitialDelay(int32_t ms) {
    m_hqInitialDelay = ms;
    // The timer gets the new interval as well, so the next smooth pass uses it.
    m_initTimer.setInterval(ms);
    MarkChanged("HQInitialDelay");
}

void OrvPicture::SetHQAutoSwitch(bool on) {
    m_hqAutoSwitch = on;
    MarkChanged("HQAutoSwitch");
}

void OrvPicture::SetZoomType(int32_t type) {
    m_zoomType = type;
    MarkChanged("ZoomType");
    Refresh(false);
}

void OrvPicture::SetUseBltAIP(bool on) {
    m_useBltAIP = on;
    MarkChanged("UseBltAIP");
    Refresh(false);
}

void OrvPicture::SetLockUpdate(bool on) {
    // Locking does not redraw; unlocking redraws at once, without the initial pass.
    m_lockUpdate = on;
    MarkChanged("LockUpdate");
    if (!on) {
        Refresh(false);
    }
}

void OrvPicture::UnlockUpdateInitial() {
    m_lockUpdate = false;
    MarkChanged("LockUpdate");
    Refresh(true);
}

void OrvPicture::SetAutoRedraw(bool on) {
    m_autoRedraw = on;
    MarkChanged("AutoRedraw");
    // Turning AutoRedraw on brings the buffer to the client size and redraws.
    if (on) {
        ContainerResized();
    }
}

void OrvPicture::SetBackColor(uint32_t color) {
    m_backColor = color;
    m_document.BackColorRgb = OleColorToRgb(color);
    MarkChanged("BackColor");
    // Only repaints: the frame already composed keeps its old background until the next Refresh,
    // and the new colour shows only where the surface does not cover the control.
    update();
}

void OrvPicture::SetForeColor(uint32_t color) {
    m_foreColor = color;
    MarkChanged("ForeColor");
}

void OrvPicture::ContainerResized() {
    // A reallocated buffer is filled with the back colour before the view update.
    if (m_bBuffer.size() != size()) {
        m_bBuffer = QImage(size(), QImage::Format_RGB32);
        if (!m_bBuffer.isNull()) {
            m_bBuffer.fill(BackQColor());
        }
    }
    UpdateView(true, false);
}

void OrvPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The last display's position may lie outside the new size, so it goes back to the origin.
    m_osdLastPos = QPoint(0, 0);
    ShowAboutOnceInDesignMode();
    ContainerResized();
}

void OrvPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Filled first because of the opaque-paint attribute; after a resize the surface can be
    // smaller than the control until the next frame.
    painter.fillRect(rect(), BackQColor());
    if (!m_surface.isNull()) {
        painter.drawImage(QPoint(0, 0), m_surface);
    }
    if (m_borderStyle == NormalBorder) {
        painter.setPen(palette().color(QPalette::Dark));
        // Shrunk by one pixel because a one-pixel pen's rectangle reaches one pixel past the right
        // and bottom edges.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace orv
