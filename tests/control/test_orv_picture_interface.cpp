// The control's complete interface: every member by its dispatch identifier and by name, the
// events' identifiers, the defaults of a new control and the property bag.

#include "ControlFixtures.h"
#include "common/PropertyBag.h"
#include "common/core/OrvError.h"
#include "common/testing/ScriptedDialogService.h"
#include "picturebox/control/AboutBox.h"
#include "picturebox/control/OrvPictureDispatch.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::GradientPicture;
using testing::ShowAtSize;

struct NamedId {
    const char* name;
    int32_t dispid;
};

// The members in the order of the interface declaration.
const NamedId kMembers[] = {
    {"JPEG_LOAD_QUALITY", static_cast<int32_t>(0x680301b5u)},
    {"BackColor", static_cast<int32_t>(0x680300deu)},
    {"ForeColor", static_cast<int32_t>(0x680300ddu)},
    {"Enabled", static_cast<int32_t>(0x680300dcu)},
    {"Font", static_cast<int32_t>(0xfffffe00u)},
    {"BorderStyle", static_cast<int32_t>(0x680300dbu)},
    {"Refresh", static_cast<int32_t>(0x600300dfu)},
    {"KeepAspect", static_cast<int32_t>(0x680300dau)},
    {"AutoSize", static_cast<int32_t>(0x680300d9u)},
    {"KeyboardScale", static_cast<int32_t>(0x680300d8u)},
    {"Zoom", static_cast<int32_t>(0x680300d7u)},
    {"PictureW", static_cast<int32_t>(0x680300d6u)},
    {"PictureH", static_cast<int32_t>(0x680300d5u)},
    {"Picture", static_cast<int32_t>(0x680300d4u)},
    {"Centered", static_cast<int32_t>(0x680300d3u)},
    {"Stretch", static_cast<int32_t>(0x680300d2u)},
    {"UseBltAIP", static_cast<int32_t>(0x680300d1u)},
    {"KeyboardZoomFactor", static_cast<int32_t>(0x680300d0u)},
    {"KeyboarZoomMin", static_cast<int32_t>(0x680300cfu)},
    {"KeyboardZoomMax", static_cast<int32_t>(0x680300ceu)},
    {"PictureWidth", static_cast<int32_t>(0x680300cdu)},
    {"PictureHeight", static_cast<int32_t>(0x680300ccu)},
    {"ScaledPicture", static_cast<int32_t>(0x680300cbu)},
    {"OffsetX", static_cast<int32_t>(0x680300cau)},
    {"OffsetY", static_cast<int32_t>(0x680300c9u)},
    {"ZoomFromOriginal", static_cast<int32_t>(0x680300c8u)},
    {"OrgPictureWidth", static_cast<int32_t>(0x680300c7u)},
    {"OrgPictureHeight", static_cast<int32_t>(0x680300c6u)},
    {"SendToClipboard", static_cast<int32_t>(0x600300f9u)},
    {"DrawLine", static_cast<int32_t>(0x600300fau)},
    {"DrawBox", static_cast<int32_t>(0x600300fbu)},
    {"DrawCircle", static_cast<int32_t>(0x600300fcu)},
    {"RenderScaleWidth", static_cast<int32_t>(0x680300c5u)},
    {"RenderScaleHeight", static_cast<int32_t>(0x680300c4u)},
    {"RenderTextWidth", static_cast<int32_t>(0x680300c3u)},
    {"RenderTextHeight", static_cast<int32_t>(0x680300c2u)},
    {"MoveIcon", static_cast<int32_t>(0x680300c1u)},
    {"DrawMode", static_cast<int32_t>(0x680300c0u)},
    {"DrawStyle", static_cast<int32_t>(0x680300bfu)},
    {"DrawWidth", static_cast<int32_t>(0x680300beu)},
    {"hdc", static_cast<int32_t>(0x680300bdu)},
    {"hWnd", static_cast<int32_t>(0x680300bcu)},
    {"Image", static_cast<int32_t>(0x680300bbu)},
    {"OLEDragMode", static_cast<int32_t>(0x680300bau)},
    {"OLEDropMode", static_cast<int32_t>(0x680300b9u)},
    {"PaintPicture", static_cast<int32_t>(0x600300ffu)},
    {"ToolTipText", static_cast<int32_t>(0x680300b8u)},
    {"PrintText", static_cast<int32_t>(0x60030100u)},
    {"CurrentX", static_cast<int32_t>(0x680300b7u)},
    {"CurrentY", static_cast<int32_t>(0x680300b6u)},
    {"Cls", static_cast<int32_t>(0x60030101u)},
    {"LockUpdate", static_cast<int32_t>(0x680300b5u)},
    {"LoadFreeImage", static_cast<int32_t>(0x60030103u)},
    {"LoadOlePicture", static_cast<int32_t>(0x60030104u)},
    {"SaveFreeImage", static_cast<int32_t>(0x60030105u)},
    {"FreeImageFormatCount", static_cast<int32_t>(0x60030106u)},
    {"FreeImageFormat", static_cast<int32_t>(0x60030107u)},
    {"FreeImageFormatDescription", static_cast<int32_t>(0x60030108u)},
    {"FreeImageFormatExtensionsCount", static_cast<int32_t>(0x6003016cu)},
    {"FreeImageFormatExtension", static_cast<int32_t>(0x6003016du)},
    {"FreeImageGetFormatExtensionIndex", static_cast<int32_t>(0x6003018au)},
    {"FreeImageFormatCanSave", static_cast<int32_t>(0x60030109u)},
    {"FreeImageCanSetQualitySave", static_cast<int32_t>(0x6003010au)},
    {"FreeImageFormatCanLoad", static_cast<int32_t>(0x6003010bu)},
    {"FreeImageSavePattern", static_cast<int32_t>(0x6003010cu)},
    {"FreeImageSavePatternExt", static_cast<int32_t>(0x6003010du)},
    {"FreeImageGetSaveExt", static_cast<int32_t>(0x6003010eu)},
    {"GetLoadFilterIndex", static_cast<int32_t>(0x6003010fu)},
    {"GetSaveFilterIndex", static_cast<int32_t>(0x60030110u)},
    {"FreeImageGetFormatIndex", static_cast<int32_t>(0x60030111u)},
    {"FreeImageLoadPattern", static_cast<int32_t>(0x60030112u)},
    {"FreeImageLoadPatternExt", static_cast<int32_t>(0x60030113u)},
    {"Invert", static_cast<int32_t>(0x60030114u)},
    {"Flip", static_cast<int32_t>(0x60030115u)},
    {"LastErrorCode", static_cast<int32_t>(0x680300b4u)},
    {"LastErrorDescription", static_cast<int32_t>(0x680300b3u)},
    {"LastErrorFlag", static_cast<int32_t>(0x680300b2u)},
    {"Dialog", static_cast<int32_t>(0x60030119u)},
    {"AutoSwitchToAPI", static_cast<int32_t>(0x680300b1u)},
    {"CurrentFile", static_cast<int32_t>(0x680300b0u)},
    {"FileExtension", static_cast<int32_t>(0x6003011au)},
    {"GetFIFFormatFromExtension", static_cast<int32_t>(0x6003011bu)},
    {"FileName", static_cast<int32_t>(0x6003011cu)},
    {"RemoveFileExtension", static_cast<int32_t>(0x6003011du)},
    {"FastLoad", static_cast<int32_t>(0x680300afu)},
    {"MouseZoom", static_cast<int32_t>(0x680300aeu)},
    {"Offset", static_cast<int32_t>(0x6003011eu)},
    {"IgnoreOffsetBorder", static_cast<int32_t>(0x680300adu)},
    {"ApplyFilter", static_cast<int32_t>(0x6003011fu)},
    {"Darken", static_cast<int32_t>(0x60030120u)},
    {"Lighten", static_cast<int32_t>(0x60030121u)},
    {"Grayscale", static_cast<int32_t>(0x60030122u)},
    {"AddNoise", static_cast<int32_t>(0x60030123u)},
    {"BlackAndWhite", static_cast<int32_t>(0x60030124u)},
    {"Resample", static_cast<int32_t>(0x60030125u)},
    {"Colourise", static_cast<int32_t>(0x60030127u)},
    {"LoadPalette", static_cast<int32_t>(0x60030128u)},
    {"CombinePictures", static_cast<int32_t>(0x60030129u)},
    {"AddCustomFilter", static_cast<int32_t>(0x6003012au)},
    {"ShellExecute", static_cast<int32_t>(0x6003012bu)},
    {"ShowAbout", static_cast<int32_t>(0xfffffdd8u)},
    {"Tiled", static_cast<int32_t>(0x680300acu)},
    {"ZoomType", static_cast<int32_t>(0x680300abu)},
    {"Rotate", static_cast<int32_t>(0x6003012cu)},
    {"AutoRedraw", static_cast<int32_t>(0x680300aau)},
    {"VisualZoom", static_cast<int32_t>(0x680300a9u)},
    {"OSDFont", static_cast<int32_t>(0x680300a8u)},
    {"OSDBackColor", static_cast<int32_t>(0x680300a7u)},
    {"OSDForeColor", static_cast<int32_t>(0x680300a6u)},
    {"ShowOffsetOSD", static_cast<int32_t>(0x680300a5u)},
    {"ZoomOSD", static_cast<int32_t>(0x680300a4u)},
    {"OSDTransparent", static_cast<int32_t>(0x680300a3u)},
    {"OSDShaddow", static_cast<int32_t>(0x680300a2u)},
    {"OSDShaddowColor", static_cast<int32_t>(0x680300a1u)},
    {"OSDShaddowSize", static_cast<int32_t>(0x680300a0u)},
    {"GetTicks", static_cast<int32_t>(0x6003012du)},
    {"HQInitialDelay", static_cast<int32_t>(0x6803009fu)},
    {"BitBltPicture", static_cast<int32_t>(0x6003014eu)},
    {"HQAutoSwitch", static_cast<int32_t>(0x6803014fu)},
    {"OLEDrag", static_cast<int32_t>(0x600301b1u)},
    {"NoLoadingHourGlass", static_cast<int32_t>(0x680301b2u)},
};

// Pixmaps have no equality: they are compared as images.
QVariant Comparable(const QVariant& value) {
    // Pixmap values are turned into QImage so two pixmaps compare by their pixels. Every other
    // type passes through unchanged, so QImage values already compare by pixels and plain values
    // compare as they are.
    return value.typeId() == QMetaType::QPixmap ? QVariant(value.value<QPixmap>().toImage())
                                                : value;
}

// Runs the call and returns the number of the OrvError it throws, or 0 if it returns normally.
// Exceptions of any other type are not caught and propagate into the test.
int32_t ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrvError& e) {
        return e.Number();
    }
    return 0;
}

// Position matters: entry i of the dispatch table must match entry i of kMembers in name and
// identifier. Every name must also resolve in upper and lower case, and Find must return the
// table's own entry, not an equal copy.
TEST(OrvPictureInterface, MembersInDeclarationOrderWithTheirIdentifiers) {
    const auto& members = OrvPictureDispatch::Members();
    // If the counts differ the test stops here, so the indexed loop below never reads past the end
    // of kMembers.
    ASSERT_EQ(members.size(), std::size(kMembers));
    for (size_t i = 0; i < members.size(); ++i) {
        const QString name = QString::fromLatin1(kMembers[i].name);
        EXPECT_EQ(members[i].name, name) << i;
        EXPECT_EQ(members[i].dispid, kMembers[i].dispid) << kMembers[i].name;
        // Name lookup ignores case, so "ZOOM" and "zoom" both give the identifier of Zoom.
        EXPECT_EQ(OrvPictureDispatch::GetIDOfName(name.toUpper()), kMembers[i].dispid);
        EXPECT_EQ(OrvPictureDispatch::GetIDOfName(name.toLower()), kMembers[i].dispid);
        EXPECT_EQ(OrvPictureDispatch::Find(kMembers[i].dispid), &members[i]);
    }
    // A name that is not in the table resolves to -1. Only the exact spelling KeyboarZoomMin, with
    // any casing, finds that member.
    EXPECT_EQ(OrvPictureDispatch::GetIDOfName(QStringLiteral("KeyboardZoomMin")), -1);
}

// Each event's identifier is its 1-based position in the list, and each event must exist as a
// signal declared on OrvPicture.
TEST(OrvPictureInterface, EventsWithTheirIdentifiersAreSignalsOfTheControl) {
    const char* names[] = {"UseApiChanged", "OLEDragDrop", "OLEDragOver",     "Click",
                           "DblClick",      "KeyDown",     "KeyPress",        "KeyUp",
                           "MouseDown",     "MouseMove",   "MouseUp",         "Zooming",
                           "Draw",          "LoadImage",   "PictureChanged",  "SaveImage",
                           "OffsetChanged", "ProcessInit", "Process",         "ProcessComplete",
                           "FileChange",    "OSDDraw",     "OLECompleteDrag", "OLEGiveFeedback",
                           "OLESetData",    "OLEStartDrag"};
    const auto& events = OrvPictureDispatch::Events();
    ASSERT_EQ(events.size(), std::size(names));
    QStringList signalNames;
    const QMetaObject& meta = OrvPicture::staticMetaObject;
    // Starting at methodOffset skips methods inherited from base classes. An event is only found
    // if OrvPicture itself declares the signal.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal) {
            signalNames << QString::fromLatin1(meta.method(i).name());
        }
    }
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, QString::fromLatin1(names[i]));
        // For example, UseApiChanged at index 0 must carry identifier 1 and OLEStartDrag at index
        // 25 must carry 26.
        EXPECT_EQ(events[i].dispid, static_cast<int32_t>(i + 1));
        EXPECT_TRUE(signalNames.contains(events[i].name)) << names[i];
    }
}

// A fixture for calls made by name through the dispatch table on a visible control. Members are
// built in declaration order, so dialogs exists before control and is destroyed after it.
class Dispatch : public ::testing::Test {
protected:
    // Shown at 60x40. The RenderScaleWidth and RenderScaleHeight checks later expect exactly these
    // numbers.
    void SetUp() override { ShowAtSize(control, 60, 40); }
    // The args list is taken by value, so values a member writes back by reference are lost. Tests
    // that read such outputs call Invoke directly with a named list.
    QVariant Call(const char* name, QVariantList args = {}) {
        return OrvPictureDispatch::Invoke(control, OrvPictureDispatch::GetIDOfName(name), args);
    }
    void Put(const char* name, const QVariant& value) {
        OrvPictureDispatch::Put(control, OrvPictureDispatch::GetIDOfName(name), value);
    }
    ScriptedDialogService dialogs;
    OrvPicture control;
};

// Each writable property: a value other than its default, assigned by number, must reach the
// member of that name and come back through the table.
TEST_F(Dispatch, EveryWritablePropertyReachesItsMember) {
    using C = OrvPicture;
    // One writable property: its name, a value that differs from the default, and a reader that
    // gets the value straight from the control without going through dispatch.
    struct Case {
        const char* name;
        QVariant value;
        std::function<QVariant(C&)> read;
    };
    // The same 21-point font is the test value for both Font and OSDFont.
    QFont font(QStringLiteral("Serif"));
    font.setPointSize(21);
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    const QImage picture = GradientPicture(9, 6);
    // Enum-typed readers are wrapped in int{} so the QVariant holds an int and compares equal to
    // the int test values.
    const Case cases[] = {
        {"JPEG_LOAD_QUALITY", 1, [](C& c) { return QVariant(c.JPEG_LOAD_QUALITY()); }},
        {"BackColor", 0x123456u, [](C& c) { return QVariant(c.BackColor()); }},
        {"ForeColor", 0x654321u, [](C& c) { return QVariant(c.ForeColor()); }},
        {"Enabled", false, [](C& c) { return QVariant(c.isEnabled()); }},
        {"Font", font, [](C& c) { return QVariant(c.font()); }},
        {"BorderStyle", 1, [](C& c) { return QVariant(int{c.BorderStyle()}); }},
        {"KeepAspect", false, [](C& c) { return QVariant(c.KeepAspect()); }},
        {"AutoSize", true, [](C& c) { return QVariant(c.AutoSize()); }},
        {"KeyboardScale", false, [](C& c) { return QVariant(c.KeyboardScale()); }},
        {"Zoom", 250, [](C& c) { return QVariant(int{c.Zoom()}); }},
        {"Picture", picture, [](C& c) { return QVariant(c.GetPicture()); }},
        {"Centered", false, [](C& c) { return QVariant(c.Centered()); }},
        {"Stretch", false, [](C& c) { return QVariant(c.Stretch()); }},
        {"UseBltAIP", false, [](C& c) { return QVariant(c.UseBltAIP()); }},
        {"KeyboardZoomFactor", 7, [](C& c) { return QVariant(int{c.KeyboardZoomFactor()}); }},
        {"KeyboarZoomMin", 3, [](C& c) { return QVariant(int{c.KeyboarZoomMin()}); }},
        {"KeyboardZoomMax", 900, [](C& c) { return QVariant(int{c.KeyboardZoomMax()}); }},
        {"OffsetX", -2, [](C& c) { return QVariant(c.OffsetX()); }},
        {"OffsetY", -1, [](C& c) { return QVariant(c.OffsetY()); }},
        {"ZoomFromOriginal", true, [](C& c) { return QVariant(c.ZoomFromOriginal()); }},
        {"MoveIcon", icon, [](C& c) { return QVariant(c.MoveIcon()); }},
        {"DrawMode", 7, [](C& c) { return QVariant(int{c.DrawMode()}); }},
        {"DrawStyle", 2, [](C& c) { return QVariant(int{c.DrawStyle()}); }},
        {"DrawWidth", 3, [](C& c) { return QVariant(int{c.DrawWidth()}); }},
        {"OLEDragMode", 1, [](C& c) { return QVariant(int{c.OLEDragMode()}); }},
        {"OLEDropMode", 1, [](C& c) { return QVariant(int{c.OLEDropMode()}); }},
        {"ToolTipText", QStringLiteral("tip"), [](C& c) { return QVariant(c.ToolTipText()); }},
        {"CurrentX", 4.5f, [](C& c) { return QVariant(c.CurrentX()); }},
        {"CurrentY", 6.5f, [](C& c) { return QVariant(c.CurrentY()); }},
        {"LockUpdate", true, [](C& c) { return QVariant(c.LockUpdate()); }},
        {"AutoSwitchToAPI", true, [](C& c) { return QVariant(c.AutoSwitchToAPI()); }},
        {"FastLoad", true, [](C& c) { return QVariant(c.FastLoad()); }},
        {"MouseZoom", false, [](C& c) { return QVariant(c.MouseZoom()); }},
        {"IgnoreOffsetBorder", true, [](C& c) { return QVariant(c.IgnoreOffsetBorder()); }},
        {"Tiled", true, [](C& c) { return QVariant(c.Tiled()); }},
        {"ZoomType", 4, [](C& c) { return QVariant(c.ZoomType()); }},
        {"AutoRedraw", false, [](C& c) { return QVariant(c.AutoRedraw()); }},
        {"VisualZoom", true, [](C& c) { return QVariant(c.VisualZoom()); }},
        {"OSDFont", font, [](C& c) { return QVariant(c.OSDFont()); }},
        {"OSDBackColor", 0x111111u, [](C& c) { return QVariant(c.OSDBackColor()); }},
        {"OSDForeColor", 0x222222u, [](C& c) { return QVariant(c.OSDForeColor()); }},
        {"ShowOffsetOSD", true, [](C& c) { return QVariant(c.ShowOffsetOSD()); }},
        {"ZoomOSD", true, [](C& c) { return QVariant(c.ZoomOSD()); }},
        {"OSDTransparent", false, [](C& c) { return QVariant(c.OSDTransparent()); }},
        {"OSDShaddow", false, [](C& c) { return QVariant(c.OSDShaddow()); }},
        {"OSDShaddowColor", 0x333333u, [](C& c) { return QVariant(c.OSDShaddowColor()); }},
        {"OSDShaddowSize", 5, [](C& c) { return QVariant(int{c.OSDShaddowSize()}); }},
        {"HQInitialDelay", 40, [](C& c) { return QVariant(c.HQInitialDelay()); }},
        {"HQAutoSwitch", false, [](C& c) { return QVariant(c.HQAutoSwitch()); }},
        {"NoLoadingHourGlass", true, [](C& c) { return QVariant(c.NoLoadingHourGlass()); }},
    };
    // Counts the members that have a put handler. It must equal the number of cases, so a new
    // writable member without a case here fails the test.
    int writable = 0;
    for (const DispatchMember& m : OrvPictureDispatch::Members()) {
        writable += m.put ? 1 : 0;
    }
    EXPECT_EQ(writable, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant before = Call(c.name);
        // The test value must differ from the current one. Otherwise a Put that changes nothing
        // would still pass the checks below.
        EXPECT_NE(before, c.value);
        Put(c.name, c.value);
        // The value is checked twice: through the member's own getter, and again through the
        // dispatch getter. This catches a put wired to the wrong member as well as a get wired to
        // the wrong member.
        EXPECT_EQ(Comparable(c.read(control)), Comparable(c.value));
        EXPECT_EQ(Comparable(Call(c.name)), Comparable(c.value));
    }
}

// Each method and read-only property is called by name and its result is checked against the
// control's own member or a known value.
TEST_F(Dispatch, MethodsAndReadOnlyPropertiesReachTheirMembers) {
    QTemporaryDir dir;
    // With this flag set, the size members below report 20x10 for the 20x10 picture, although the
    // control is 60x40.
    control.SetZoomFromOriginal(true);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QVariantList args{path};
    // Invoking by a lower-case name resolves the same way as by identifier. With no picture
    // loaded, the save fails and sets the last-error triple read below.
    EXPECT_FALSE(
        OrvPictureDispatch::Invoke(control, QStringLiteral("savefreeimage"), args).toBool());
    EXPECT_EQ(Call("LastErrorCode").toInt(), 400);
    EXPECT_EQ(Call("LastErrorDescription").toString(),
              QStringLiteral("There is no picture to save"));
    EXPECT_EQ(Call("LastErrorFlag").toInt(), 48);

    // Putting a picture gives the save something to write. The same path is then saved, recorded
    // as CurrentFile, and loaded back.
    Put("Picture", GradientPicture(20, 10));
    EXPECT_TRUE(Call("SaveFreeImage", {path}).toBool());
    EXPECT_EQ(Call("CurrentFile").toString(), path);
    EXPECT_TRUE(Call("LoadFreeImage", {path, -1, QString(), true}).toBool());
    EXPECT_EQ(Call("OrgPictureWidth").toInt(), 20);
    EXPECT_EQ(Call("OrgPictureHeight").toInt(), 10);
    EXPECT_EQ(Call("PictureW").toDouble(), 20.0);
    EXPECT_EQ(Call("PictureH").toDouble(), 10.0);
    EXPECT_EQ(Call("PictureWidth").toInt(), 20);
    EXPECT_EQ(Call("PictureHeight").toInt(), 10);
    // The render scale is the control's own 60x40 size from SetUp, not the picture's size.
    EXPECT_EQ(Call("RenderScaleWidth").toInt(), 60);
    EXPECT_EQ(Call("RenderScaleHeight").toInt(), 40);
    EXPECT_EQ(Call("RenderTextWidth", {QStringLiteral("abc")}).toInt(),
              control.RenderTextWidth(QStringLiteral("abc")));
    EXPECT_EQ(Call("RenderTextHeight", {QStringLiteral("abc")}).toInt(),
              control.RenderTextHeight(QStringLiteral("abc")));
    EXPECT_EQ(Call("ScaledPicture").value<QImage>(), control.ScaledPicture());
    EXPECT_EQ(Call("hdc").toInt(), control.hdc());
    EXPECT_EQ(Call("hWnd").toInt(), control.hWnd());
    // No file p.gif was created in the temporary directory, so this load fails and sets a
    // different error code.
    EXPECT_EQ(Call("LoadOlePicture", {dir.filePath(QStringLiteral("p.gif"))}).toBool(), false);
    EXPECT_EQ(Call("LastErrorCode").toInt(), 53);

    // A single Offset call must raise OffsetChanged exactly once, and a single Refresh must raise
    // Draw exactly once.
    QSignalSpy offsets(&control, &OrvPicture::OffsetChanged);
    Call("Offset", {1, 0});
    EXPECT_EQ(offsets.count(), 1);
    QSignalSpy draws(&control, &OrvPicture::Draw);
    Call("Refresh");
    EXPECT_EQ(draws.count(), 1);

    // The colour 0x0000FF comes out as full red at (2,2), so the low byte of a colour value is the
    // red channel. Likewise 0x00FF00 gives green for DrawLine below.
    Call("DrawBox", {0, 0, 5, 5, 0x0000FF, 1});
    EXPECT_EQ(qRed(control.Image().pixel(2, 2)), 255);
    // After Cls the image read through dispatch equals control.Frame().
    Call("Cls");
    EXPECT_EQ(Call("Image").value<QImage>(), control.Frame());
    Call("DrawLine", {0, 0, 59, 0, 0x00FF00});
    EXPECT_EQ(qGreen(control.Image().pixel(30, 0)), 255);
    // After DrawCircle the pen position is the circle's centre, 30. PrintText then moves CurrentX
    // back to 0.
    Call("DrawCircle", {30.0f, 20.0f, 5.0f});
    EXPECT_EQ(control.CurrentX(), 30.0f);
    Call("PrintText", {QStringLiteral("x")});
    EXPECT_EQ(control.CurrentX(), 0.0f);
    QImage white(2, 2, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The 2x2 white picture painted at (50,30) covers pixels 50 to 51 by 30 to 31. So (51,31) must
    // be white.
    Call("PaintPicture", {white, 50.0f, 30.0f});
    EXPECT_EQ(control.Image().pixel(51, 31), qRgb(255, 255, 255));
    QImage grabbed = GradientPicture(10, 10);
    // The 10x10 source with 4 and 3 leaves a 4-pixel-wide picture. The clipboard copy that follows
    // is 4x3.
    EXPECT_TRUE(Call("BitBltPicture", {grabbed, 4, 3}).toBool());
    EXPECT_EQ(control.OrgPictureWidth(), 4);
    EXPECT_TRUE(Call("SendToClipboard", {0}).toBool());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
    // A target that does not exist returns 0 from ShellExecute.
    EXPECT_EQ(Call("ShellExecute", {dir.filePath(QStringLiteral("none")), QString()}).toInt(), 0);
    EXPECT_GT(Call("GetTicks").toLongLong(), 0);

    // The scripted service answers the next file dialog with this path and filter index 4.
    dialogs.QueueFileDialogAnswer(QStringLiteral("/chosen.png"), 4);
    QVariantList dialogArgs{
        QStringLiteral("A|*.a"), 0, QStringLiteral("/d"), QStringLiteral("T"), QVariant(), true, 2};
    // The list is passed by name so the filter index written back into element 6 can be read
    // afterwards. The recorded call must be a save dialog.
    EXPECT_EQ(OrvPictureDispatch::Invoke(control, QStringLiteral("Dialog"), dialogArgs).toString(),
              QStringLiteral("/chosen.png"));
    EXPECT_EQ(dialogArgs[6].toInt(), 4); // the filter index comes back by reference
    EXPECT_TRUE(dialogs.Calls().last().saveDialog);

    // Where a value is compared with the FormatRegistry, the test checks forwarding only. Fixed
    // numbers such as 42, JPEG, 2 and TIF pin the registry's content.
    const FormatRegistry& f = control.Formats();
    EXPECT_EQ(Call("FreeImageFormatCount").toInt(), 42);
    EXPECT_EQ(Call("FreeImageFormat", {13}).toString(), f.FreeImageFormat(13));
    EXPECT_EQ(Call("FreeImageFormatDescription", {13}).toString(),
              f.FreeImageFormatDescription(13));
    EXPECT_EQ(Call("FreeImageFormatExtensionsCount", {10}).toInt(), 2);
    EXPECT_EQ(Call("FreeImageFormatExtension", {10, 1}).toString(), QStringLiteral("JPEG"));
    QVariantList extArgs{10, QStringLiteral("jpe")};
    // Besides returning index 2, this call rewrites the passed extension "jpe" to ".jpe" in place.
    EXPECT_EQ(OrvPictureDispatch::Invoke(
                  control, QStringLiteral("FreeImageGetFormatExtensionIndex"), extArgs)
                  .toInt(),
              2);
    EXPECT_EQ(extArgs[1].toString(), QStringLiteral(".jpe"));
    EXPECT_EQ(Call("FreeImageFormatCanSave", {0}).toBool(), true);
    EXPECT_EQ(Call("FreeImageCanSetQualitySave", {10}).toBool(), true);
    EXPECT_EQ(Call("FreeImageFormatCanLoad", {0}).toBool(), f.FreeImageFormatCanLoad(0));
    // FreeImageSavePattern writes back into argument 0, turning 0 into 10, and returns a pattern
    // that contains PNG.
    QVariantList patternArgs{0, QStringLiteral("png")};
    EXPECT_TRUE(
        OrvPictureDispatch::Invoke(control, QStringLiteral("FreeImageSavePattern"), patternArgs)
            .toString()
            .contains(QStringLiteral("PNG")));
    EXPECT_EQ(patternArgs[0].toInt(), 10);
    EXPECT_EQ(Call("FreeImageSavePatternExt").toString(), f.FreeImageSavePatternExt());
    // The save extension for index 11 is TIF, and the save filter index for "tif" is 11, so the
    // two lookups agree.
    EXPECT_EQ(Call("FreeImageGetSaveExt", {11}).toString(), QStringLiteral("TIF"));
    EXPECT_EQ(Call("GetLoadFilterIndex", {QStringLiteral("png")}).toInt(),
              f.GetLoadFilterIndex(QStringLiteral("png")));
    EXPECT_EQ(Call("GetSaveFilterIndex", {QStringLiteral("tif")}).toInt(), 11);
    EXPECT_EQ(Call("FreeImageGetFormatIndex", {QStringLiteral(".png")}).toInt(), 13);
    EXPECT_EQ(Call("FreeImageLoadPattern").toString(), f.FreeImageLoadPattern());
    EXPECT_EQ(Call("FreeImageLoadPatternExt").toString(), f.FreeImageLoadPatternExt());
    EXPECT_EQ(Call("GetFIFFormatFromExtension", {QStringLiteral("x.tif")}).toInt(), 18);
    // The extension keeps its case. A true second argument adds the leading dot, giving ".Png"
    // instead of "Png".
    EXPECT_EQ(Call("FileExtension", {QStringLiteral("/a/b.Png")}).toString(),
              QStringLiteral("Png"));
    EXPECT_EQ(Call("FileExtension", {QStringLiteral("/a/b.Png"), true}).toString(),
              QStringLiteral(".Png"));
    // FileName drops the directory. RemoveFileExtension keeps the directory and drops only the
    // extension.
    EXPECT_EQ(Call("FileName", {QStringLiteral("/a/b.png")}).toString(), QStringLiteral("b.png"));
    EXPECT_EQ(Call("RemoveFileExtension", {QStringLiteral("/a/b.png")}).toString(),
              QStringLiteral("/a/b"));
}

// Each failing late-bound call is expected to throw an OrvError with a specific number.
TEST_F(Dispatch, FailuresOfLateBoundCalls) {
    QVariantList none;
    // An identifier that is in no table entry gives 438, the same number as putting a value to the
    // method Cls below.
    EXPECT_EQ(ErrorNumber([&] { OrvPictureDispatch::Invoke(control, 0x12345, none); }), 438);
    EXPECT_EQ(ErrorNumber([&] { Call("DrawLine", {1, 2, 3}); }), 449);
    // PictureW has no put handler, so assigning it fails with 383 instead of being ignored.
    EXPECT_EQ(ErrorNumber([&] { Put("PictureW", 5.0); }), 383);
    EXPECT_EQ(ErrorNumber([&] { Put("Cls", 1); }), 438);
    EXPECT_EQ(ErrorNumber([&] { Call("Flip"); }), 449);
    EXPECT_EQ(ErrorNumber([&] { Call("LoadPalette", {QStringLiteral("/no/such.pal")}); }), 101);
}

// Starts from a 4x2 gradient and tracks the top-left pixel through rotate, invert and flip to
// check the direction of each operation.
TEST_F(Dispatch, ImageMembersWorkOnThePicture) {
    Put("Picture", GradientPicture(4, 2));
    const QRgb topLeft = control.GetPicture().pixel(0, 0);
    // Rotating the 4x2 picture makes it 2 wide. Rotating with false then undoes the turn, bringing
    // the corner back to (0,0).
    Call("Rotate", {true});
    EXPECT_EQ(control.OrgPictureWidth(), 2);
    EXPECT_EQ(control.GetPicture().pixel(1, 0), topLeft); // clockwise: top-left goes top-right
    Call("Rotate", {false});
    EXPECT_EQ(control.GetPicture().pixel(0, 0), topLeft);
    // Invert maps each channel c to 255 - c. A second Invert restores the picture before Flip.
    Call("Invert");
    EXPECT_EQ(control.GetPicture().pixel(0, 0),
              qRgb(255 - qRed(topLeft), 255 - qGreen(topLeft), 255 - qBlue(topLeft)));
    Call("Invert");
    // After Flip with 1, the top-left pixel of the 4x2 picture is found at (0,1), the bottom-left
    // corner.
    Call("Flip", {1});
    EXPECT_EQ(control.GetPicture().pixel(0, 1), topLeft);
    // Resampling to 8x4 leaves (3,2) inside the picture for the grey check.
    Call("Resample", {8, 4});
    EXPECT_EQ(control.OrgPictureWidth(), 8);
    // Grayscale is wrapped in exactly one ProcessInit and one ProcessComplete. Its result has
    // equal red and green.
    QSignalSpy init(&control, &OrvPicture::ProcessInit);
    QSignalSpy complete(&control, &OrvPicture::ProcessComplete);
    Call("Grayscale");
    EXPECT_EQ(init.count(), 1);
    EXPECT_EQ(complete.count(), 1);
    const QRgb grey = control.GetPicture().pixel(3, 2);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    // A 3x3 kernel with 1 in the centre and 0 elsewhere. Applied as filter 13, it must leave the
    // picture pixel-for-pixel unchanged.
    const QVariantList identity{QVariantList{0, 0, 0}, QVariantList{0, 1, 0},
                                QVariantList{0, 0, 0}};
    const QImage before = control.GetPicture();
    Call("AddCustomFilter", {QVariant(identity)});
    Call("ApplyFilter", {13});
    EXPECT_EQ(control.GetPicture(), before);
}

// Each listed property is read by name on a fresh control. OSDFont, Picture, MoveIcon and UserMode
// are checked directly afterwards.
TEST(OrvPictureDefaults, ANewControlStartsWithTheDocumentedValues) {
    OrvPicture control;
    const std::pair<const char*, QVariant> defaults[] = {
        {"JPEG_LOAD_QUALITY", 2},
        {"BackColor", 0x8000000Fu},
        {"ForeColor", 0x80000012u},
        {"Enabled", true},
        {"BorderStyle", 0},
        {"KeepAspect", true},
        {"AutoSize", false},
        {"KeyboardScale", true},
        {"Zoom", 100},
        {"Centered", true},
        {"Stretch", true},
        {"UseBltAIP", true},
        {"KeyboardZoomFactor", 10},
        {"KeyboarZoomMin", 1},
        {"KeyboardZoomMax", 1000},
        {"ZoomFromOriginal", false},
        {"DrawMode", 13},
        {"DrawStyle", 0},
        {"DrawWidth", 1},
        {"OLEDragMode", 0},
        {"OLEDropMode", 0},
        {"ToolTipText", QString()},
        {"LockUpdate", false},
        {"AutoSwitchToAPI", false},
        {"FastLoad", false},
        {"MouseZoom", true},
        {"IgnoreOffsetBorder", false},
        {"Tiled", false},
        {"ZoomType", 3},
        {"AutoRedraw", true},
        {"VisualZoom", false},
        {"OSDBackColor", 65280u},
        {"OSDForeColor", 65280u},
        {"ShowOffsetOSD", false},
        {"ZoomOSD", false},
        {"OSDTransparent", true},
        {"OSDShaddow", true},
        {"OSDShaddowColor", 0u},
        {"OSDShaddowSize", 2},
        {"HQAutoSwitch", true},
        {"NoLoadingHourGlass", false},
        {"HQInitialDelay", 250},
    };
    // Invoke by name with an empty argument list acts as the property get.
    for (const auto& [name, value] : defaults) {
        QVariantList args;
        EXPECT_EQ(OrvPictureDispatch::Invoke(control, QString::fromLatin1(name), args), value)
            << name;
    }
    EXPECT_EQ(control.OSDFont(), OrvPicture::DefaultOSDFont());
    EXPECT_TRUE(control.GetPicture().isNull());
    EXPECT_TRUE(control.MoveIcon().isNull());
    // A new control starts in user mode. The About test below relies on this: it must call
    // SetUserMode(false) to get design mode.
    EXPECT_TRUE(control.UserMode());
}

// The names ReadProperties asks the bag for, in order. MoveIcon appears twice, so it is read
// twice.
const QStringList kReadOrder = {"BackColor",
                                "ForeColor",
                                "Enabled",
                                "Font",
                                "BorderStyle",
                                "KeepAspect",
                                "AutoSize",
                                "KeyboardScale",
                                "Zoom",
                                "Picture",
                                "MoveIcon",
                                "Centered",
                                "Stretch",
                                "UseBltAIP",
                                "KeyboardZoomFactor",
                                "KeyboarZoomMin",
                                "KeyboardZoomMax",
                                "ZoomFromOriginal",
                                "MoveIcon",
                                "DrawMode",
                                "DrawStyle",
                                "DrawWidth",
                                "OLEDragMode",
                                "OLEDropMode",
                                "ToolTipText",
                                "LockUpdate",
                                "AutoSwitchToAPI",
                                "FastLoad",
                                "MouseZoom",
                                "IgnoreOffsetBorder",
                                "Tiled",
                                "ZoomType",
                                "AutoRedraw",
                                "VisualZoom",
                                "OSDFont",
                                "OSDBackColor",
                                "OSDForeColor",
                                "ShowOffsetOSD",
                                "ZoomOSD",
                                "OSDTransparent",
                                "OSDShaddow",
                                "OSDShaddowColor",
                                "OSDShaddowSize",
                                "HQAutoSwitch",
                                "NoLoadingHourglass",
                                "JPEG_LOAD_QUALITY",
                                "HQInitialDelay"};

// Reading from an empty bag still logs every name asked for, which pins the read order. Writing a
// default control then pins the write order.
TEST(OrvPictureProperties, ReadAndWriteOrder) {
    OrvPicture control;
    PropertyBag bag;
    control.ReadProperties(bag);
    EXPECT_EQ(bag.ReadLog(), kReadOrder);

    control.WriteProperties(bag);
    QStringList writeOrder = kReadOrder;
    // Both pointer pictures after ZoomFromOriginal, HQInitialDelay after OSDShaddowSize.
    writeOrder.removeAt(writeOrder.indexOf(QStringLiteral("MoveIcon")));
    writeOrder.removeAll(QStringLiteral("HQInitialDelay"));
    // Inserting before the remaining MoveIcon, which follows ZoomFromOriginal, puts the two
    // MoveIcon writes side by side there.
    writeOrder.insert(writeOrder.indexOf(QStringLiteral("MoveIcon")), QStringLiteral("MoveIcon"));
    // HQInitialDelay is then written directly after OSDShaddowSize instead of last.
    writeOrder.insert(writeOrder.indexOf(QStringLiteral("OSDShaddowSize")) + 1,
                      QStringLiteral("HQInitialDelay"));
    EXPECT_EQ(bag.WriteLog(), writeOrder);
    EXPECT_TRUE(bag.Values().isEmpty()); // a new control stores nothing but defaults
}

// Non-default values are written from one control and read into another. Every persisted writable
// member must then read back the same, and writing again must reproduce the bag.
TEST(OrvPictureProperties, RoundTripThroughTheBag) {
    OrvPicture saved;
    ShowAtSize(saved, 50, 50);
    saved.SetPicture(GradientPicture(12, 8));
    QPixmap icon(4, 4);
    icon.fill(Qt::blue);
    saved.SetMoveIcon(icon);
    saved.SetBackColor(0x00102030);
    saved.SetBorderStyle(NormalBorder);
    saved.SetKeyboardZoomMax(500);
    saved.SetVisualZoom(true);
    saved.SetOSDShaddowSize(4);
    saved.SetOLEDropMode(DropModeManual);
    saved.SetToolTipText(QStringLiteral("tip"));
    saved.SetHQInitialDelay(75);
    saved.SetJPEG_LOAD_QUALITY(1);
    saved.SetDrawMode(kDrawModeXorPen);
    PropertyBag bag;
    saved.WriteProperties(bag);

    OrvPicture restored;
    ShowAtSize(restored, 50, 50);
    // Loading properties must not raise PropertyChanged even though many values differ from the
    // defaults.
    QSignalSpy changes(&restored, &OrvPicture::PropertyChanged);
    restored.ReadProperties(bag);
    EXPECT_EQ(changes.count(), 0);
    // Calls each member's invoke directly with an empty list, so both controls are read the same
    // way.
    for (const DispatchMember& m : OrvPictureDispatch::Members()) {
        if (!m.put || m.name == QLatin1String("CurrentX") || m.name == QLatin1String("CurrentY") ||
            m.name == QLatin1String("OffsetX") || m.name == QLatin1String("OffsetY")) {
            continue; // not persisted
        }
        QVariantList a;
        QVariantList b;
        EXPECT_EQ(Comparable(m.invoke(restored, a)), Comparable(m.invoke(saved, b)))
            << m.name.toStdString();
    }
    // Restoring OLEDropMode as DropModeManual is expected to turn on Qt drop acceptance on the
    // widget.
    EXPECT_TRUE(restored.acceptDrops());
    PropertyBag again;
    restored.WriteProperties(again);
    // A second write from the restored control must produce exactly the stored values, so a load
    // followed by a save keeps the bag unchanged.
    EXPECT_EQ(again.Values(), bag.Values());
}

// A saved zoom of 300 with delay 0 is applied on load without a Zooming signal, followed by
// exactly one Draw.
TEST(OrvPictureProperties, SavedZoomAndDelayApplyWithoutEvents) {
    PropertyBag bag(QVariantMap{{"Zoom", 300},
                                {"HQInitialDelay", 0},
                                {"ZoomType", 4},
                                {"Picture", GradientPicture(40, 40)}});
    OrvPicture control;
    ShowAtSize(control, 20, 20);
    QSignalSpy zooming(&control, &OrvPicture::Zooming);
    QSignalSpy draws(&control, &OrvPicture::Draw);
    // The picture is 40x40 and the control is 20x20.
    control.ReadProperties(bag);
    EXPECT_EQ(control.Zoom(), 300);
    EXPECT_EQ(zooming.count(), 0);
    EXPECT_EQ(control.HQInitialDelay(), 0);
    EXPECT_EQ(draws.count(), 1); // the full-quality redraw after the properties

    // With no delay the initial pass is already the full-quality one: no second frame follows.
    control.Refresh(true);
    EXPECT_EQ(draws.count(), 2);
    // wait(300) returns false when no further Draw arrives within 300 ms, which shows no delayed
    // second frame is scheduled.
    EXPECT_FALSE(draws.wait(300));
}

// After a MoveIcon is loaded from the bag, assigning a new MoveIcon changes the property but not
// the cursor already in use, even after UpdateMousePointer.
TEST(OrvPictureProperties, AssigningMoveIconKeepsThePointerReadWithTheProperties) {
    QPixmap saved(6, 6);
    saved.fill(Qt::green);
    PropertyBag bag(
        QVariantMap{{"MoveIcon", saved}, {"Picture", GradientPicture(80, 80)}, {"Stretch", false}});
    OrvPicture control;
    ShowAtSize(control, 20, 20);
    control.ReadProperties(bag);
    // With Stretch off, the 80x80 picture is larger than the 20x20 control. A bitmap cursor must
    // be set after loading, or the cacheKey checks below would mean nothing.
    ASSERT_EQ(control.cursor().shape(), Qt::BitmapCursor);
    const qint64 inUse = control.cursor().pixmap().cacheKey();
    QPixmap other(6, 6);
    other.fill(Qt::red);
    control.SetMoveIcon(other);
    control.UpdateMousePointer();
    // The cursor still shows the pixmap that was loaded with the properties, while MoveIcon
    // returns the newly assigned pixmap.
    EXPECT_EQ(control.cursor().pixmap().cacheKey(), inUse);
    EXPECT_EQ(control.MoveIcon().cacheKey(), other.cacheKey());
}

// Each Raise method emits its signal at once with the arguments it was given, in the order it was
// called.
TEST(OrvPictureProgress, ForwardersRaiseTheEvents) {
    OrvPicture control;
    QStringList seen;
    QObject::connect(
        &control, &OrvPicture::ProcessInit, &control,
        [&](int32_t max, const QString& d) { seen << QStringLiteral("Init %1 ").arg(max) + d; });
    QObject::connect(&control, &OrvPicture::Process, &control, [&](int32_t v, const QString& d) {
        seen << QStringLiteral("Process %1 ").arg(v) + d;
    });
    QObject::connect(&control, &OrvPicture::ProcessComplete, &control,
                     [&](const QString& d) { seen << QStringLiteral("Complete ") + d; });
    control.RaiseProcessInit(10, QStringLiteral("Blur"));
    control.RaiseProcess(5, QStringLiteral("Blur"));
    control.RaiseProcessComplete(QStringLiteral("Blur"));
    // The connections are direct to the control itself, so the list is complete before this check
    // without running an event loop.
    EXPECT_EQ(seen, QStringList({"Init 10 Blur", "Process 5 Blur", "Complete Blur"}));
}

// Checks the About box texts, then clicks System Info with no program to run and expects a single
// message instead.
TEST(OrvPictureAbout, TextsAndNoSystemInformationProgram) {
    ScriptedDialogService dialogs;
    AboutBox box(QStringLiteral("Orv View"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Orv View"));
    EXPECT_EQ(box.TitleText(), QStringLiteral("Orv View"));
    EXPECT_EQ(box.VersionText(), QStringLiteral("Version 1.0.0"));
    EXPECT_EQ(box.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.SystemInfoButton()->text(), QStringLiteral("&System Info..."));
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at an empty temporary directory, so no program can be found for the System
    // Info button. PATH is restored before the assertion runs.
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    box.SystemInfoButton()->click();
    qputenv("PATH", path);
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              QStringList({"System Information Is Unavailable At This Time"}));
}

// The About box counts as shown when a modal widget is active and is closed by the timer. Across
// one user-mode control and two design-mode controls it must appear exactly once.
TEST(OrvPictureAbout, ShownOnceByTheFirstResizeInDesignModeOnly) {
    int shown = 0;
    // Queues a zero-delay timer that closes whatever modal widget is active when it fires and
    // counts it. It runs inside the modal loop if the box is open.
    const auto closeWhenShown = [&shown] {
        QTimer::singleShot(0, [&shown] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                ++shown;
                box->close();
            }
        });
    };
    // Its timer finds no modal widget and counts nothing.
    OrvPicture running; // user mode: never
    closeWhenShown();
    ShowAtSize(running, 30, 30);
    // Two design-mode controls, each shown and then resized. The total of 1 means the box appears
    // for the first design-mode control only, not for its later resize or for the second control.
    for (int i = 0; i < 2; ++i) {
        OrvPicture designed;
        designed.SetUserMode(false);
        closeWhenShown();
        ShowAtSize(designed, 40 + i, 40);
        designed.resize(50, 50);
        QApplication::processEvents();
    }
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace orv
