/*
 * Builds the scripting interface of the picture control: one table of members (properties,
 * read-only properties and methods) and one table of events, each entry carrying a name and a
 * numeric dispatch id. Member entries wrap OrvPicture calls in lambdas that read loosely typed
 * QVariant arguments with Given, Required and Optional, convert each to the type the control
 * expects, and wrap any result back into a QVariant. Methods with in/out parameters copy a slot
 * into a local, pass it to the control, then call WriteBack so the value the local holds
 * afterwards reaches the caller's argument list. Format queries go through the control's Formats()
 * object, and the path helpers use common/Paths functions without touching the control.
 */
#include "picturebox/control/OrvPictureDispatch.h"

#include "common/Paths.h"
#include "picturebox/control/OrvPicture.h"

#include <QFont>
#include <QPixmap>

namespace orv {

namespace {

using Args = QVariantList;
using dispatch::Given;
using dispatch::Optional;
using dispatch::Required;
using dispatch::WriteBack;

// Returns std::nullopt when slot i was not given, otherwise the slot converted to float, so the
// callee can tell an omitted argument apart from an explicit 0.
std::optional<float> OptionalFloat(const Args& args, int i) {
    return Given(args, i) ? std::optional<float>(args.at(i).toFloat()) : std::nullopt;
}

} // namespace

// Each entry names its own dispatch id, so ids do not depend on where an entry sits in the vector.
std::vector<DispatchMember> OrvPictureDispatch::BuildMembers() {
    using C = OrvPicture;
    std::vector<DispatchMember> m;
    // Uses explicit lambdas rather than PropertyOf, converting the incoming QVariant with toInt
    // before calling the setter.
    m.push_back(Property(
        "JPEG_LOAD_QUALITY", 0x680301b5,
        [](C& c, Args&) { return QVariant(c.JPEG_LOAD_QUALITY()); },
        [](C& c, const QVariant& v) { c.SetJPEG_LOAD_QUALITY(v.toInt()); }));
    // The PropertyOf template argument picks the value type used in both directions; colours
    // travel as 32-bit unsigned values.
    m.push_back(PropertyOf<uint32_t>("BackColor", 0x680300de, &C::BackColor, &C::SetBackColor));
    m.push_back(PropertyOf<uint32_t>("ForeColor", 0x680300dd, &C::ForeColor, &C::SetForeColor));
    m.push_back(PropertyOf<bool>("Enabled", 0x680300dc, &C::Enabled, &C::SetEnabled));
    // The id is cast from an unsigned literal and becomes -512 as int32_t. The getter reads
    // c.font() while the setter goes through SetControlFont, so reads and writes do not pass
    // through a matching accessor pair.
    m.push_back(Property(
        "Font", static_cast<int32_t>(0xfffffe00), [](C& c, Args&) { return QVariant(c.font()); },
        [](C& c, const QVariant& v) { c.SetControlFont(v.value<QFont>()); }));
    m.push_back(PropertyOf<int>("BorderStyle", 0x680300db, &C::BorderStyle, &C::SetBorderStyle));
    // The single argument is optional and falls back to false when omitted.
    m.push_back(Method("Refresh", 0x600300df, [](C& c, Args& a) {
        c.Refresh(Optional(a, 0, false).toBool());
        return QVariant();
    }));
    m.push_back(PropertyOf<bool>("KeepAspect", 0x680300da, &C::KeepAspect, &C::SetKeepAspect));
    m.push_back(PropertyOf<bool>("AutoSize", 0x680300d9, &C::AutoSize, &C::SetAutoSize));
    m.push_back(
        PropertyOf<bool>("KeyboardScale", 0x680300d8, &C::KeyboardScale, &C::SetKeyboardScale));
    m.push_back(PropertyOf<int>("Zoom", 0x680300d7, &C::Zoom, &C::SetZoom));
    // ReadOnly entries register only a getter; PictureW and PictureH ignore their argument list.
    m.push_back(
        ReadOnly("PictureW", 0x680300d6, [](C& c, Args&) { return QVariant(c.PictureW()); }));
    m.push_back(
        ReadOnly("PictureH", 0x680300d5, [](C& c, Args&) { return QVariant(c.PictureH()); }));
    // The picture crosses the interface as a QImage in both directions, extracted with
    // value<QImage>() on write.
    m.push_back(Property(
        "Picture", 0x680300d4, [](C& c, Args&) { return QVariant(c.GetPicture()); },
        [](C& c, const QVariant& v) { c.SetPicture(v.value<QImage>()); }));
    m.push_back(PropertyOf<bool>("Centered", 0x680300d3, &C::Centered, &C::SetCentered));
    m.push_back(PropertyOf<bool>("Stretch", 0x680300d2, &C::Stretch, &C::SetStretch));
    m.push_back(PropertyOf<bool>("UseBltAIP", 0x680300d1, &C::UseBltAIP, &C::SetUseBltAIP));
    m.push_back(PropertyOf<int>("KeyboardZoomFactor", 0x680300d0, &C::KeyboardZoomFactor,
                                &C::SetKeyboardZoomFactor));
    // Registered under the name KeyboarZoomMin, which callers must use exactly as spelled.
    m.push_back(
        PropertyOf<int>("KeyboarZoomMin", 0x680300cf, &C::KeyboarZoomMin, &C::SetKeyboarZoomMin));
    m.push_back(PropertyOf<int>("KeyboardZoomMax", 0x680300ce, &C::KeyboardZoomMax,
                                &C::SetKeyboardZoomMax));
    m.push_back(ReadOnly("PictureWidth", 0x680300cd,
                         [](C& c, Args&) { return QVariant(c.PictureWidth()); }));
    m.push_back(ReadOnly("PictureHeight", 0x680300cc,
                         [](C& c, Args&) { return QVariant(c.PictureHeight()); }));
    m.push_back(ReadOnly("ScaledPicture", 0x680300cb,
                         [](C& c, Args&) { return QVariant(c.ScaledPicture()); }));
    m.push_back(Property(
        "OffsetX", 0x680300ca, [](C& c, Args&) { return QVariant(c.OffsetX()); },
        [](C& c, const QVariant& v) { c.SetOffsetX(v.toInt()); }));
    m.push_back(Property(
        "OffsetY", 0x680300c9, [](C& c, Args&) { return QVariant(c.OffsetY()); },
        [](C& c, const QVariant& v) { c.SetOffsetY(v.toInt()); }));
    m.push_back(PropertyOf<bool>("ZoomFromOriginal", 0x680300c8, &C::ZoomFromOriginal,
                                 &C::SetZoomFromOriginal));
    m.push_back(ReadOnly("OrgPictureWidth", 0x680300c7,
                         [](C& c, Args&) { return QVariant(c.OrgPictureWidth()); }));
    m.push_back(ReadOnly("OrgPictureHeight", 0x680300c6,
                         [](C& c, Args&) { return QVariant(c.OrgPictureHeight()); }));
    // The control's return value becomes the method result; slot 0 is required and converted to
    // int.
    m.push_back(Method("SendToClipboard", 0x600300f9, [](C& c, Args& a) {
        return QVariant(c.SendToClipboard(Required(a, 0).toInt()));
    }));
    // Four required int slots are followed by an optional fifth that defaults to 0 when omitted.
    m.push_back(Method("DrawLine", 0x600300fa, [](C& c, Args& a) {
        c.DrawLine(Required(a, 0).toInt(), Required(a, 1).toInt(), Required(a, 2).toInt(),
                   Required(a, 3).toInt(), Optional(a, 4, 0).toInt());
        return QVariant();
    }));
    // Same pattern as DrawLine with two optional trailing ints, each defaulting to 0.
    m.push_back(Method("DrawBox", 0x600300fb, [](C& c, Args& a) {
        c.DrawBox(Required(a, 0).toInt(), Required(a, 1).toInt(), Required(a, 2).toInt(),
                  Required(a, 3).toInt(), Optional(a, 4, 0).toInt(), Optional(a, 5, 0).toInt());
        return QVariant();
    }));
    m.push_back(Method("DrawCircle", 0x600300fc, [](C& c, Args& a) {
        // The first three slots are read as floats rather than ints, while the optional fourth is
        // an int defaulting to 0.
        c.DrawCircle(Required(a, 0).toFloat(), Required(a, 1).toFloat(), Required(a, 2).toFloat(),
                     Optional(a, 3, 0).toInt());
        return QVariant();
    }));
    m.push_back(ReadOnly("RenderScaleWidth", 0x680300c5,
                         [](C& c, Args&) { return QVariant(c.RenderScaleWidth()); }));
    m.push_back(ReadOnly("RenderScaleHeight", 0x680300c4,
                         [](C& c, Args&) { return QVariant(c.RenderScaleHeight()); }));
    // A read-only property that still takes an argument: the text to measure is read from slot 0
    // of the getter's argument list.
    m.push_back(ReadOnly("RenderTextWidth", 0x680300c3, [](C& c, Args& a) {
        return QVariant(c.RenderTextWidth(Required(a, 0).toString()));
    }));
    m.push_back(ReadOnly("RenderTextHeight", 0x680300c2, [](C& c, Args& a) {
        return QVariant(c.RenderTextHeight(Required(a, 0).toString()));
    }));
    // The icon is exchanged as a QPixmap, unlike Picture, which uses QImage.
    m.push_back(Property(
        "MoveIcon", 0x680300c1, [](C& c, Args&) { return QVariant(c.MoveIcon()); },
        [](C& c, const QVariant& v) { c.SetMoveIcon(v.value<QPixmap>()); }));
    m.push_back(PropertyOf<int>("DrawMode", 0x680300c0, &C::DrawMode, &C::SetDrawMode));
    m.push_back(PropertyOf<int>("DrawStyle", 0x680300bf, &C::DrawStyle, &C::SetDrawStyle));
    m.push_back(PropertyOf<int>("DrawWidth", 0x680300be, &C::DrawWidth, &C::SetDrawWidth));
    // hdc and hWnd are exposed read-only; whatever the control returns is wrapped as a QVariant.
    m.push_back(ReadOnly("hdc", 0x680300bd, [](C& c, Args&) { return QVariant(c.hdc()); }));
    m.push_back(ReadOnly("hWnd", 0x680300bc, [](C& c, Args&) { return QVariant(c.hWnd()); }));
    m.push_back(ReadOnly("Image", 0x680300bb, [](C& c, Args&) { return QVariant(c.Image()); }));
    m.push_back(PropertyOf<int>("OLEDragMode", 0x680300ba, &C::OLEDragMode, &C::SetOLEDragMode));
    m.push_back(PropertyOf<int>("OLEDropMode", 0x680300b9, &C::OLEDropMode, &C::SetOLEDropMode));
    // Slots 3 to 8 go through OptionalFloat and slot 9 is handled separately, so every omitted
    // trailing argument reaches PaintPicture as an empty optional rather than a default number.
    // Example: a call with three arguments passes six empty floats and an empty opcode.
    m.push_back(Method("PaintPicture", 0x600300ff, [](C& c, Args& a) {
        std::optional<int32_t> opcode;
        // Only slot 9 is converted when Given reports it present; otherwise opcode stays empty.
        if (Given(a, 9)) {
            opcode = a.at(9).toInt();
        }
        c.PaintPicture(Required(a, 0).value<QImage>(), Required(a, 1).toFloat(),
                       Required(a, 2).toFloat(), OptionalFloat(a, 3), OptionalFloat(a, 4),
                       OptionalFloat(a, 5), OptionalFloat(a, 6), OptionalFloat(a, 7),
                       OptionalFloat(a, 8), opcode);
        return QVariant();
    }));
    m.push_back(Property(
        "ToolTipText", 0x680300b8, [](C& c, Args&) { return QVariant(c.ToolTipText()); },
        [](C& c, const QVariant& v) { c.SetToolTipText(v.toString()); }));
    // Slot 0 is required and passed to PrintText as a string.
    m.push_back(Method("PrintText", 0x60030100, [](C& c, Args& a) {
        c.PrintText(Required(a, 0).toString());
        return QVariant();
    }));
    // CurrentX and CurrentY are floats in both directions, unlike the int offsets above.
    m.push_back(Property(
        "CurrentX", 0x680300b7, [](C& c, Args&) { return QVariant(c.CurrentX()); },
        [](C& c, const QVariant& v) { c.SetCurrentX(v.toFloat()); }));
    m.push_back(Property(
        "CurrentY", 0x680300b6, [](C& c, Args&) { return QVariant(c.CurrentY()); },
        [](C& c, const QVariant& v) { c.SetCurrentY(v.toFloat()); }));
    m.push_back(Method("Cls", 0x60030101, [](C& c, Args&) {
        c.Cls();
        return QVariant();
    }));
    // A plain bool property.
    m.push_back(PropertyOf<bool>("LockUpdate", 0x680300b5, &C::LockUpdate, &C::SetLockUpdate));
    // Optional defaults: -1 for slot 1, an empty string for slot 2, false for slot 3.
    m.push_back(Method("LoadFreeImage", 0x60030103, [](C& c, Args& a) {
        QString path = Required(a, 0).toString();
        const bool ok =
            c.LoadFreeImage(path, Optional(a, 1, -1).toInt(), Optional(a, 2, QString()).toString(),
                            Optional(a, 3, false).toBool());
        // Copies path back into slot 0 after the call, mirroring a by-reference parameter; the
        // bool result is returned separately.
        WriteBack(a, 0, path);
        return QVariant(ok);
    }));
    // Same in/out handling of slot 0 as LoadFreeImage, with two optional arguments instead of
    // three.
    m.push_back(Method("LoadOlePicture", 0x60030104, [](C& c, Args& a) {
        QString path = Required(a, 0).toString();
        const bool ok = c.LoadOlePicture(path, Optional(a, 1, QString()).toString(),
                                         Optional(a, 2, false).toBool());
        WriteBack(a, 0, path);
        return QVariant(ok);
    }));
    // When omitted, slot 1 defaults to 85, slot 2 to -1 and slot 3 to true; path is written back
    // to slot 0 as with the loaders.
    m.push_back(Method("SaveFreeImage", 0x60030105, [](C& c, Args& a) {
        QString path = Required(a, 0).toString();
        const bool ok = c.SaveFreeImage(path, Optional(a, 1, 85).toInt(),
                                        Optional(a, 2, -1).toInt(), Optional(a, 3, true).toBool());
        WriteBack(a, 0, path);
        return QVariant(ok);
    }));
    // This and the following format queries are forwarded to c.Formats() rather than to the
    // control itself.
    m.push_back(Method("FreeImageFormatCount", 0x60030106,
                       [](C& c, Args&) { return QVariant(c.Formats().FreeImageFormatCount()); }));
    m.push_back(Method("FreeImageFormat", 0x60030107, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormat(Required(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatDescription", 0x60030108, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatDescription(Required(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatExtensionsCount", 0x6003016c, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatExtensionsCount(Required(a, 0).toInt()));
    }));
    // Both slots are required ints and are passed in slot order.
    m.push_back(Method("FreeImageFormatExtension", 0x6003016d, [](C& c, Args& a) {
        return QVariant(
            c.Formats().FreeImageFormatExtension(Required(a, 0).toInt(), Required(a, 1).toInt()));
    }));
    // The extension sits in slot 1 and the int in slot 0; only slot 1 is copied to a local and
    // written back after the call.
    m.push_back(Method("FreeImageGetFormatExtensionIndex", 0x6003018a, [](C& c, Args& a) {
        QString extension = Required(a, 1).toString();
        const int32_t index =
            c.Formats().FreeImageGetFormatExtensionIndex(Required(a, 0).toInt(), extension);
        WriteBack(a, 1, extension);
        return QVariant(index);
    }));
    m.push_back(Method("FreeImageFormatCanSave", 0x60030109, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatCanSave(Required(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageCanSetQualitySave", 0x6003010a, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageCanSetQualitySave(Required(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatCanLoad", 0x6003010b, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatCanLoad(Required(a, 0).toInt()));
    }));
    // Slot 0 is an optional in/out int starting at 0 when omitted; whatever value findFilterIndex
    // holds after the call is written back to slot 0, while the pattern string is the result.
    m.push_back(Method("FreeImageSavePattern", 0x6003010c, [](C& c, Args& a) {
        int32_t findFilterIndex = Optional(a, 0, 0).toInt();
        const QString pattern =
            c.Formats().FreeImageSavePattern(findFilterIndex, Optional(a, 1, QString()).toString());
        WriteBack(a, 0, findFilterIndex);
        return QVariant(pattern);
    }));
    m.push_back(Method("FreeImageSavePatternExt", 0x6003010d, [](C& c, Args&) {
        return QVariant(c.Formats().FreeImageSavePatternExt());
    }));
    m.push_back(Method("FreeImageGetSaveExt", 0x6003010e, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageGetSaveExt(Required(a, 0).toInt()));
    }));
    // The load and save filter lookups each take one required string.
    m.push_back(Method("GetLoadFilterIndex", 0x6003010f, [](C& c, Args& a) {
        return QVariant(c.Formats().GetLoadFilterIndex(Required(a, 0).toString()));
    }));
    m.push_back(Method("GetSaveFilterIndex", 0x60030110, [](C& c, Args& a) {
        return QVariant(c.Formats().GetSaveFilterIndex(Required(a, 0).toString()));
    }));
    m.push_back(Method("FreeImageGetFormatIndex", 0x60030111, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageGetFormatIndex(Required(a, 0).toString()));
    }));
    m.push_back(Method("FreeImageLoadPattern", 0x60030112,
                       [](C& c, Args&) { return QVariant(c.Formats().FreeImageLoadPattern()); }));
    m.push_back(Method("FreeImageLoadPatternExt", 0x60030113, [](C& c, Args&) {
        return QVariant(c.Formats().FreeImageLoadPatternExt());
    }));
    // Invert, like Grayscale, BlackAndWhite and Colourise below, takes no arguments and returns an
    // empty QVariant.
    m.push_back(Method("Invert", 0x60030114, [](C& c, Args&) {
        c.Invert();
        return QVariant();
    }));
    // Slot 0 is required and passed to Flip as an int.
    m.push_back(Method("Flip", 0x60030115, [](C& c, Args& a) {
        c.Flip(Required(a, 0).toInt());
        return QVariant();
    }));
    // The three error values are read-only.
    m.push_back(ReadOnly("LastErrorCode", 0x680300b4,
                         [](C& c, Args&) { return QVariant(c.LastErrorCode()); }));
    m.push_back(ReadOnly("LastErrorDescription", 0x680300b3,
                         [](C& c, Args&) { return QVariant(c.LastErrorDescription()); }));
    m.push_back(ReadOnly("LastErrorFlag", 0x680300b2,
                         [](C& c, Args&) { return QVariant(c.LastErrorFlag()); }));
    // Slot 6 is an in/out index defaulting to 1; it is passed as the seventh parameter, keeping
    // slot order, and written back to slot 6 once the dialog returns. The chosen string becomes
    // the result.
    m.push_back(Method("Dialog", 0x60030119, [](C& c, Args& a) {
        int32_t filterIndex = Optional(a, 6, 1).toInt();
        const QString chosen = c.Dialog(Required(a, 0).toString(), Required(a, 1).toInt(),
                                        Required(a, 2).toString(), Required(a, 3).toString(),
                                        Optional(a, 4, 0).toInt(), Optional(a, 5, false).toBool(),
                                        filterIndex, Optional(a, 7, QString()).toString());
        WriteBack(a, 6, filterIndex);
        return QVariant(chosen);
    }));
    m.push_back(PropertyOf<bool>("AutoSwitchToAPI", 0x680300b1, &C::AutoSwitchToAPI,
                                 &C::SetAutoSwitchToAPI));
    m.push_back(
        ReadOnly("CurrentFile", 0x680300b0, [](C& c, Args&) { return QVariant(c.CurrentFile()); }));
    // Works on the path string alone through ExtensionOfPath; the control instance is not used.
    // The optional flag defaults to false.
    m.push_back(Method("FileExtension", 0x6003011a, [](C&, Args& a) {
        return QVariant(ExtensionOfPath(Required(a, 0).toString(), Optional(a, 1, false).toBool()));
    }));
    m.push_back(Method("GetFIFFormatFromExtension", 0x6003011b, [](C& c, Args& a) {
        return QVariant(c.Formats().GetFIFFormatFromExtension(Required(a, 0).toString()));
    }));
    // FileName and RemoveFileExtension are also pure path helpers that ignore the control.
    m.push_back(Method("FileName", 0x6003011c, [](C&, Args& a) {
        return QVariant(FileNameOfPath(Required(a, 0).toString()));
    }));
    m.push_back(Method("RemoveFileExtension", 0x6003011d, [](C&, Args& a) {
        return QVariant(NameWithoutExtension(Required(a, 0).toString()));
    }));
    m.push_back(PropertyOf<bool>("FastLoad", 0x680300af, &C::FastLoad, &C::SetFastLoad));
    m.push_back(PropertyOf<bool>("MouseZoom", 0x680300ae, &C::MouseZoom, &C::SetMouseZoom));
    // Both slots are required ints passed to Offset in order.
    m.push_back(Method("Offset", 0x6003011e, [](C& c, Args& a) {
        c.Offset(Required(a, 0).toInt(), Required(a, 1).toInt());
        return QVariant();
    }));
    m.push_back(PropertyOf<bool>("IgnoreOffsetBorder", 0x680300ad, &C::IgnoreOffsetBorder,
                                 &C::SetIgnoreOffsetBorder));
    // Slot 1 defaults to 1 when omitted.
    m.push_back(Method("ApplyFilter", 0x6003011f, [](C& c, Args& a) {
        c.ApplyFilter(Required(a, 0).toInt(), Optional(a, 1, 1).toInt());
        return QVariant();
    }));
    // Defaults to 240 when no level is given; Lighten below defaults to 10.
    m.push_back(Method("Darken", 0x60030120, [](C& c, Args& a) {
        c.Darken(Optional(a, 0, 240).toInt());
        return QVariant();
    }));
    m.push_back(Method("Lighten", 0x60030121, [](C& c, Args& a) {
        c.Lighten(Optional(a, 0, 10).toInt());
        return QVariant();
    }));
    m.push_back(Method("Grayscale", 0x60030122, [](C& c, Args&) {
        c.Grayscale();
        return QVariant();
    }));
    // Both arguments are optional, defaulting to 50 and true.
    m.push_back(Method("AddNoise", 0x60030123, [](C& c, Args& a) {
        c.AddNoise(Optional(a, 0, 50).toInt(), Optional(a, 1, true).toBool());
        return QVariant();
    }));
    m.push_back(Method("BlackAndWhite", 0x60030124, [](C& c, Args&) {
        c.BlackAndWhite();
        return QVariant();
    }));
    // Both arguments are required ints.
    m.push_back(Method("Resample", 0x60030125, [](C& c, Args& a) {
        c.Resample(Required(a, 0).toInt(), Required(a, 1).toInt());
        return QVariant();
    }));
    m.push_back(Method("Colourise", 0x60030127, [](C& c, Args&) {
        c.Colourise();
        return QVariant();
    }));
    // The control's return value becomes the method result.
    m.push_back(Method("LoadPalette", 0x60030128, [](C& c, Args& a) {
        return QVariant(c.LoadPalette(Required(a, 0).toString()));
    }));
    // The mode defaults to eAdd converted to int, the two float slots to 0.5f each, and the last
    // two ints to 0.
    m.push_back(Method("CombinePictures", 0x60030129, [](C& c, Args& a) {
        c.CombinePictures(Required(a, 0).value<QImage>(), Required(a, 1).value<QImage>(),
                          Optional(a, 2, int{eAdd}).toInt(), Optional(a, 3, 0.5f).toFloat(),
                          Optional(a, 4, 0.5f).toFloat(), Optional(a, 5, 0).toInt(),
                          Optional(a, 6, 0).toInt());
        return QVariant();
    }));
    m.push_back(Method("AddCustomFilter", 0x6003012a, [](C& c, Args& a) {
        // The kernel arrives as a list of rows (first index), each a list of numbers.
        const QVariantList rows = Required(a, 0).toList();
        // The column count comes from the first row only; an empty list gives 0 columns.
        const int32_t columns = rows.isEmpty() ? 0 : static_cast<int32_t>(rows[0].toList().size());
        // Bounds are passed as 0 and size minus one for each dimension. Example: 3 rows of 3 give
        // (0, 2, 0, 2); an empty list gives (0, -1, 0, -1).
        FilterArray2D kernel(0, static_cast<int32_t>(rows.size()) - 1, 0, columns - 1);
        for (int32_t i = 0; i < rows.size(); ++i) {
            const QVariantList row = rows[i].toList();
            // Stops at whichever is shorter, the first row's width or this row's length, so longer
            // rows are cut off and cells past the end of a shorter row are not assigned here.
            for (int32_t j = 0; j < columns && j < row.size(); ++j) {
                // Each value is narrowed to int16_t, so ints outside that range do not come
                // through unchanged.
                kernel(i, j) = static_cast<int16_t>(row[j].toInt());
            }
        }
        c.AddCustomFilter(kernel);
        return QVariant();
    }));
    // Two required strings and two optional strings that default to empty; the control's result is
    // returned.
    m.push_back(Method("ShellExecute", 0x6003012b, [](C& c, Args& a) {
        return QVariant(c.ShellExecute(Required(a, 0).toString(), Required(a, 1).toString(),
                                       Optional(a, 2, QString()).toString(),
                                       Optional(a, 3, QString()).toString()));
    }));
    // The id is cast from an unsigned literal and becomes -552 as int32_t.
    m.push_back(Method("ShowAbout", static_cast<int32_t>(0xfffffdd8), [](C& c, Args&) {
        c.ShowAbout();
        return QVariant();
    }));
    m.push_back(PropertyOf<bool>("Tiled", 0x680300ac, &C::Tiled, &C::SetTiled));
    m.push_back(Property(
        "ZoomType", 0x680300ab, [](C& c, Args&) { return QVariant(c.ZoomType()); },
        [](C& c, const QVariant& v) { c.SetZoomType(v.toInt()); }));
    // Slot 0 is read as a bool and the control's result is returned.
    m.push_back(Method("Rotate", 0x6003012c,
                       [](C& c, Args& a) { return QVariant(c.Rotate(Required(a, 0).toBool())); }));
    m.push_back(PropertyOf<bool>("AutoRedraw", 0x680300aa, &C::AutoRedraw, &C::SetAutoRedraw));
    m.push_back(PropertyOf<bool>("VisualZoom", 0x680300a9, &C::VisualZoom, &C::SetVisualZoom));
    // The OSD font is exchanged as a QFont, like Font above.
    m.push_back(Property(
        "OSDFont", 0x680300a8, [](C& c, Args&) { return QVariant(c.OSDFont()); },
        [](C& c, const QVariant& v) { c.SetOSDFont(v.value<QFont>()); }));
    m.push_back(
        PropertyOf<uint32_t>("OSDBackColor", 0x680300a7, &C::OSDBackColor, &C::SetOSDBackColor));
    m.push_back(
        PropertyOf<uint32_t>("OSDForeColor", 0x680300a6, &C::OSDForeColor, &C::SetOSDForeColor));
    m.push_back(
        PropertyOf<bool>("ShowOffsetOSD", 0x680300a5, &C::ShowOffsetOSD, &C::SetShowOffsetOSD));
    m.push_back(PropertyOf<bool>("ZoomOSD", 0x680300a4, &C::ZoomOSD, &C::SetZoomOSD));
    m.push_back(
        PropertyOf<bool>("OSDTransparent", 0x680300a3, &C::OSDTransparent, &C::SetOSDTransparent));
    m.push_back(PropertyOf<bool>("OSDShaddow", 0x680300a2, &C::OSDShaddow, &C::SetOSDShaddow));
    m.push_back(PropertyOf<uint32_t>("OSDShaddowColor", 0x680300a1, &C::OSDShaddowColor,
                                     &C::SetOSDShaddowColor));
    m.push_back(
        PropertyOf<int>("OSDShaddowSize", 0x680300a0, &C::OSDShaddowSize, &C::SetOSDShaddowSize));
    // Calls the static C::GetTicks, so the instance and arguments are both unused.
    m.push_back(Method("GetTicks", 0x6003012d, [](C&, Args&) { return QVariant(C::GetTicks()); }));
    // Written with explicit lambdas; the setter converts with toInt.
    m.push_back(Property(
        "HQInitialDelay", 0x6803009f, [](C& c, Args&) { return QVariant(c.HQInitialDelay()); },
        [](C& c, const QVariant& v) { c.SetHQInitialDelay(v.toInt()); }));
    // Slots 1 and 2 are required ints, and the result of BitBltPicture is returned.
    m.push_back(Method("BitBltPicture", 0x6003014e, [](C& c, Args& a) {
        // The source surface is passed as a picture: there are no device contexts to name.
        return QVariant(c.BitBltPicture(Required(a, 0).value<QImage>(), Required(a, 1).toInt(),
                                        Required(a, 2).toInt()));
    }));
    m.push_back(
        PropertyOf<bool>("HQAutoSwitch", 0x6803014f, &C::HQAutoSwitch, &C::SetHQAutoSwitch));
    m.push_back(Method("OLEDrag", 0x600301b1, [](C& c, Args&) {
        c.OLEDrag();
        return QVariant();
    }));
    // The last member registered; its id does not follow from its position.
    m.push_back(PropertyOf<bool>("NoLoadingHourGlass", 0x680301b2, &C::NoLoadingHourGlass,
                                 &C::SetNoLoadingHourGlass));
    // Returned by value, holding one entry per push_back above in the same order.
    return m;
}

// Unlike members, event ids are not written out: each name gets the next id in array order,
// starting at 1.
std::vector<DispatchEvent> OrvPictureDispatch::BuildEvents() {
    // The 26 names map to ids 1 to 26: UseApiChanged is 1 and OLEStartDrag is 26. Inserting or
    // reordering a name renumbers every event after it.
    const char* names[] = {"UseApiChanged", "OLEDragDrop", "OLEDragOver",     "Click",
                           "DblClick",      "KeyDown",     "KeyPress",        "KeyUp",
                           "MouseDown",     "MouseMove",   "MouseUp",         "Zooming",
                           "Draw",          "LoadImage",   "PictureChanged",  "SaveImage",
                           "OffsetChanged", "ProcessInit", "Process",         "ProcessComplete",
                           "FileChange",    "OSDDraw",     "OLECompleteDrag", "OLEGiveFeedback",
                           "OLESetData",    "OLEStartDrag"};
    std::vector<DispatchEvent> events;
    int32_t dispid = 1;
    for (const char* name : names) {
        // Names are ASCII literals converted with fromLatin1, paired with the current id before
        // the increment.
        events.push_back({QString::fromLatin1(name), dispid++});
    }
    return events;
}

} // namespace orv
