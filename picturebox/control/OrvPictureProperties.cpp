// The control's design-time properties in its host's property bag, the About box, and the
// progress events passed on from the image processor.

#include "common/DialogService.h"
#include "common/OleColor.h"
#include "common/PropertyBag.h"
#include "common/Settings.h"
#include "picturebox/control/AboutBox.h"
#include "picturebox/control/OrvPicture.h"

#include <QApplication>
#include <QPixmap>

namespace orv {

namespace {

// Pictures are kept in the bag as images, which compare by their pixels (so a picture equal to
// the default "none" is not stored).
QVariant NoPicture() {
    // A null image is the "no picture" default that both reading and writing compare against.
    return QVariant::fromValue(QImage());
}

// A pointer picture is stored as an image, the same form as the Picture property.
QVariant IconValue(const QPixmap& icon) {
    return QVariant::fromValue(icon.toImage());
}

// A pointer picture from the bag, stored as an image or as a pixmap.
QPixmap IconFrom(const QVariant& value) {
    // A variant that holds neither a pixmap nor an image gives a null image here, and so a null
    // pixmap.
    if (value.typeId() == QMetaType::QPixmap) {
        return value.value<QPixmap>();
    }
    return QPixmap::fromImage(value.value<QImage>());
}

// Stored colours and their defaults are both wrapped as uint32_t, so they carry the same variant
// type.
QVariant Colour(uint32_t value) {
    return QVariant::fromValue(value);
}

} // namespace

void OrvPicture::ReadProperties(const PropertyBag& bag) {
    // Values go straight into the fields: reading restores the saved state, it changes nothing
    // for persistence and raises no events (a saved Zoom does not raise Zooming).
    const auto read = [&bag](const char* key, const QVariant& fallback) {
        // Each key is passed as Latin-1 text together with the default for that property.
        return bag.ReadProperty(QString::fromLatin1(key), fallback);
    };
    m_backColor = read("BackColor", Colour(kColorButtonFace)).toUInt();
    // BackColorRgb is set here, before Picture is read, because ToPlainPicture below flattens any
    // alpha onto this colour.
    m_document.BackColorRgb = OleColorToRgb(m_backColor);
    m_foreColor = read("ForeColor", Colour(kColorButtonText)).toUInt();
    setEnabled(read("Enabled", true).toBool());
    setFont(read("Font", font()).value<QFont>());
    m_borderStyle = static_cast<int16_t>(read("BorderStyle", 0).toInt());
    m_geometry.SetKeepAspect(read("KeepAspect", true).toBool());
    // AutoSize and Zoom are read before the picture, so the AutoSize check after loading sees the
    // saved values.
    m_geometry.SetAutoSize(read("AutoSize", false).toBool());
    m_keyboardScale = read("KeyboardScale", true).toBool();
    m_geometry.SetZoom(static_cast<int16_t>(read("Zoom", 100).toInt()));
    const QImage picture = read("Picture", NoPicture()).value<QImage>();
    m_document.SetSource(
        picture.isNull() ? Picture() : ToPlainPicture(picture, m_document.BackColorRgb), false);
    if (m_document.HasPicture() && m_geometry.AutoSize()) {
        ResizeToPicture();
    }
    // The pointer picture and the move icon are both read from the MoveIcon key, so after loading
    // they hold the same picture.
    m_pointerPicture = IconFrom(read("MoveIcon", NoPicture()));
    m_geometry.SetCentered(read("Centered", true).toBool());
    m_geometry.SetStretch(read("Stretch", true).toBool());
    m_useBltAIP = read("UseBltAIP", true).toBool();
    m_keyboardZoomFactor = static_cast<int16_t>(read("KeyboardZoomFactor", 10).toInt());
    m_keyboarZoomMin = static_cast<int16_t>(read("KeyboarZoomMin", 1).toInt());
    m_keyboardZoomMax = static_cast<int16_t>(read("KeyboardZoomMax", 1000).toInt());
    m_geometry.SetZoomFromOriginal(read("ZoomFromOriginal", false).toBool());
    m_moveIcon = IconFrom(read("MoveIcon", NoPicture()));
    m_drawMode = static_cast<int16_t>(read("DrawMode", kDrawModeCopyPen).toInt());
    m_drawStyle = static_cast<int16_t>(read("DrawStyle", 0).toInt());
    m_drawWidth = static_cast<int16_t>(read("DrawWidth", 1).toInt());
    m_oleDragMode = static_cast<int16_t>(read("OLEDragMode", 0).toInt());
    m_oleDropMode = static_cast<int16_t>(read("OLEDropMode", DropModeNone).toInt());
    // Drops are accepted only in manual drop mode.
    setAcceptDrops(m_oleDropMode == DropModeManual);
    m_toolTipText = read("ToolTipText", QString()).toString();
    m_lockUpdate = read("LockUpdate", false).toBool();
    m_geometry.SetAutoSwitchToAPI(read("AutoSwitchToAPI", false).toBool());
    m_document.FastLoad = read("FastLoad", false).toBool();
    m_mouseZoom = read("MouseZoom", true).toBool();
    m_geometry.SetIgnoreOffsetBorder(read("IgnoreOffsetBorder", false).toBool());
    m_geometry.SetTiled(read("Tiled", false).toBool());
    m_zoomType = read("ZoomType", 3).toInt();
    m_autoRedraw = read("AutoRedraw", true).toBool();
    m_visualZoom = read("VisualZoom", false).toBool();
    m_osdFont = read("OSDFont", DefaultOSDFont()).value<QFont>();
    m_osdBackColor = read("OSDBackColor", Colour(65280)).toUInt();
    m_osdForeColor = read("OSDForeColor", Colour(65280)).toUInt();
    m_showOffsetOSD = read("ShowOffsetOSD", false).toBool();
    m_zoomOSD = read("ZoomOSD", false).toBool();
    m_osdTransparent = read("OSDTransparent", true).toBool();
    m_osdShaddow = read("OSDShaddow", true).toBool();
    m_osdShaddowColor = read("OSDShaddowColor", Colour(0)).toUInt();
    m_osdShaddowSize = static_cast<int16_t>(read("OSDShaddowSize", 2).toInt());
    m_hqAutoSwitch = read("HQAutoSwitch", true).toBool();
    m_noLoadingHourGlass = read("NoLoadingHourglass", false).toBool();
    m_document.JpegLoadQuality = read("JPEG_LOAD_QUALITY", 2).toInt();
    // When FastLoad is set, the loaded picture is not committed here.
    if (m_document.HasPicture() && !m_document.FastLoad) {
        m_document.Commit();
    }
    // Refresh and the pointer update run after all fields are set, so they see the complete
    // restored state.
    Refresh(false);
    UpdateMousePointer();
    // The delay is read last and goes straight into the timer's interval. WriteProperties reads it
    // back from the timer, not from m_hqInitialDelay.
    m_hqInitialDelay = read("HQInitialDelay", 250).toInt();
    m_initTimer.setInterval(m_hqInitialDelay);
}

void OrvPicture::WriteProperties(PropertyBag& bag) const {
    // Each value is written with its default, the same default that ReadProperties uses for that
    // key.
    const auto write = [&bag](const char* key, const QVariant& value, const QVariant& fallback) {
        bag.WriteProperty(QString::fromLatin1(key), value, fallback);
    };
    write("BackColor", Colour(m_backColor), Colour(kColorButtonFace));
    write("ForeColor", Colour(m_foreColor), Colour(kColorButtonText));
    write("Enabled", isEnabled(), true);
    // A font like the container's needs no entry.
    write("Font", font(),
          parentWidget() != nullptr ? parentWidget()->font() : QApplication::font());
    // The int{} conversions widen the int16_t fields, so the value and the default are both int
    // inside the variant.
    write("BorderStyle", int{m_borderStyle}, 0);
    write("KeepAspect", m_geometry.KeepAspect(), true);
    write("AutoSize", m_geometry.AutoSize(), false);
    write("KeyboardScale", m_keyboardScale, true);
    write("Zoom", int{m_geometry.Zoom()}, 100);
    write("Picture", QVariant::fromValue(QImage(m_document.Source())), NoPicture());
    write("Centered", m_geometry.Centered(), true);
    write("Stretch", m_geometry.Stretch(), true);
    write("UseBltAIP", m_useBltAIP, true);
    write("KeyboardZoomFactor", int{m_keyboardZoomFactor}, 10);
    write("KeyboarZoomMin", int{m_keyboarZoomMin}, 1);
    write("KeyboardZoomMax", int{m_keyboardZoomMax}, 1000);
    write("ZoomFromOriginal", m_geometry.ZoomFromOriginal(), false);
    // Both pointer pictures go under one key; the second write, MoveIcon, is the one kept.
    write("MoveIcon", IconValue(m_pointerPicture), NoPicture());
    write("MoveIcon", IconValue(m_moveIcon), NoPicture());
    write("DrawMode", int{m_drawMode}, int{kDrawModeCopyPen});
    write("DrawStyle", int{m_drawStyle}, 0);
    write("DrawWidth", int{m_drawWidth}, 1);
    write("OLEDragMode", int{m_oleDragMode}, 0);
    write("OLEDropMode", int{m_oleDropMode}, int{DropModeNone});
    write("ToolTipText", m_toolTipText, QString());
    write("LockUpdate", m_lockUpdate, false);
    write("AutoSwitchToAPI", m_geometry.AutoSwitchToAPI(), false);
    write("FastLoad", m_document.FastLoad, false);
    write("MouseZoom", m_mouseZoom, true);
    write("IgnoreOffsetBorder", m_geometry.IgnoreOffsetBorder(), false);
    write("Tiled", m_geometry.Tiled(), false);
    write("ZoomType", m_zoomType, 3);
    write("AutoRedraw", m_autoRedraw, true);
    write("VisualZoom", m_visualZoom, false);
    write("OSDFont", m_osdFont, DefaultOSDFont());
    write("OSDBackColor", Colour(m_osdBackColor), Colour(65280));
    write("OSDForeColor", Colour(m_osdForeColor), Colour(65280));
    write("ShowOffsetOSD", m_showOffsetOSD, false);
    write("ZoomOSD", m_zoomOSD, false);
    write("OSDTransparent", m_osdTransparent, true);
    write("OSDShaddow", m_osdShaddow, true);
    write("OSDShaddowColor", Colour(m_osdShaddowColor), Colour(0));
    write("OSDShaddowSize", int{m_osdShaddowSize}, 2);
    // The delay written is the timer's current interval, which is the value ReadProperties
    // applied.
    write("HQInitialDelay", m_initTimer.interval(), 250);
    write("HQAutoSwitch", m_hqAutoSwitch, true);
    write("NoLoadingHourglass", m_noLoadingHourGlass, false);
    write("JPEG_LOAD_QUALITY", m_document.JpegLoadQuality, 2);
}

void OrvPicture::ShowAbout() {
    // The box is modal: exec returns only when it is closed.
    AboutBox box(ProgramTitle(), this);
    box.exec();
}

// Runs only when m_userMode is false, and only once for each control because of m_aboutChecked.
// The General/About setting under the program title makes it once per host as well: "1" is saved
// before the box is shown, so once the key holds any value the box never appears again.
void OrvPicture::ShowAboutOnceInDesignMode() {
    if (m_userMode || m_aboutChecked) {
        return;
    }
    m_aboutChecked = true;
    const QString host = ProgramTitle();
    const QString general = QStringLiteral("General");
    const QString key = QStringLiteral("About");
    if (GetSetting(host, general, key).isEmpty()) {
        SaveSetting(host, general, key, QStringLiteral("1"));
        ShowAbout();
    }
}

void OrvPicture::RaiseProcessInit(int32_t Max, const QString& Description) {
    // processEvents runs after each event so that progress shown by handlers repaints during long
    // work on this thread. Input events are also processed here, so the control can be re-entered
    // before this call returns.
    emit ProcessInit(Max, Description);
    QCoreApplication::processEvents();
}

void OrvPicture::RaiseProcess(int32_t Value, const QString& Description) {
    emit Process(Value, Description);
    QCoreApplication::processEvents();
}

void OrvPicture::RaiseProcessComplete(const QString& Description) {
    emit ProcessComplete(Description);
    QCoreApplication::processEvents();
}

} // namespace orv
