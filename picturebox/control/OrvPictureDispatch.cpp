#include "picturebox/control/OrvPictureDispatch.h"

#include "common/Paths.h"
#include "common/core/OrvError.h"
#include "picturebox/control/OrvPicture.h"

#include <QFont>
#include <QPixmap>

namespace orv {

namespace {

using Args = QVariantList;
using Invoker = std::function<QVariant(OrvPicture&, Args&)>;
using Putter = std::function<void(OrvPicture&, const QVariant&)>;

bool Given(const Args& args, int i) {
    return i < args.size() && args.at(i).isValid();
}

QVariant Req(const Args& args, int i) {
    if (!Given(args, i)) {
        throw OrvError(kErrArgumentNotOptional, "Argument not optional", "OrvPicture");
    }
    return args.at(i);
}

QVariant Opt(const Args& args, int i, const QVariant& fallback) {
    return Given(args, i) ? args.at(i) : fallback;
}

std::optional<float> OptFloat(const Args& args, int i) {
    return Given(args, i) ? std::optional<float>(args.at(i).toFloat()) : std::nullopt;
}

// Writes a by-reference argument back when the caller passed it.
void Out(Args& args, int i, const QVariant& value) {
    if (i < args.size()) {
        args[i] = value;
    }
}

int16_t I16(const QVariant& v) {
    return static_cast<int16_t>(v.toInt());
}

DispatchMember Method(const char* name, int32_t dispid, Invoker invoke) {
    return {QString::fromLatin1(name), dispid, false, std::move(invoke), nullptr};
}

DispatchMember Property(const char* name, int32_t dispid, Invoker get, Putter put) {
    return {QString::fromLatin1(name), dispid, true, std::move(get), std::move(put)};
}

DispatchMember ReadOnly(const char* name, int32_t dispid, Invoker get) {
    return {QString::fromLatin1(name), dispid, true, std::move(get), nullptr};
}

// A Boolean property with plain getter and setter.
template <typename Get, typename Set>
DispatchMember Flag(const char* name, int32_t dispid, Get get, Set set) {
    return Property(
        name, dispid, [get](OrvPicture& c, Args&) { return QVariant((c.*get)()); },
        [set](OrvPicture& c, const QVariant& v) { (c.*set)(v.toBool()); });
}

// A 16-bit integer property.
template <typename Get, typename Set>
DispatchMember Int16(const char* name, int32_t dispid, Get get, Set set) {
    return Property(
        name, dispid, [get](OrvPicture& c, Args&) { return QVariant(int{(c.*get)()}); },
        [set](OrvPicture& c, const QVariant& v) { (c.*set)(I16(v)); });
}

// A colour property (a 32-bit value, system colours with the top bit set).
template <typename Get, typename Set>
DispatchMember Colour(const char* name, int32_t dispid, Get get, Set set) {
    return Property(
        name, dispid, [get](OrvPicture& c, Args&) { return QVariant::fromValue((c.*get)()); },
        [set](OrvPicture& c, const QVariant& v) { (c.*set)(v.toUInt()); });
}

std::vector<DispatchMember> BuildMembers() {
    using C = OrvPicture;
    std::vector<DispatchMember> m;
    m.push_back(Property(
        "JPEG_LOAD_QUALITY", 0x680301b5,
        [](C& c, Args&) { return QVariant(c.JPEG_LOAD_QUALITY()); },
        [](C& c, const QVariant& v) { c.SetJPEG_LOAD_QUALITY(v.toInt()); }));
    m.push_back(Colour("BackColor", 0x680300de, &C::BackColor, &C::SetBackColor));
    m.push_back(Colour("ForeColor", 0x680300dd, &C::ForeColor, &C::SetForeColor));
    m.push_back(Flag("Enabled", 0x680300dc, &C::Enabled, &C::SetEnabled));
    m.push_back(Property(
        "Font", static_cast<int32_t>(0xfffffe00), [](C& c, Args&) { return QVariant(c.font()); },
        [](C& c, const QVariant& v) { c.SetControlFont(v.value<QFont>()); }));
    m.push_back(Int16("BorderStyle", 0x680300db, &C::BorderStyle, &C::SetBorderStyle));
    m.push_back(Method("Refresh", 0x600300df, [](C& c, Args& a) {
        c.Refresh(Opt(a, 0, false).toBool());
        return QVariant();
    }));
    m.push_back(Flag("KeepAspect", 0x680300da, &C::KeepAspect, &C::SetKeepAspect));
    m.push_back(Flag("AutoSize", 0x680300d9, &C::AutoSize, &C::SetAutoSize));
    m.push_back(Flag("KeyboardScale", 0x680300d8, &C::KeyboardScale, &C::SetKeyboardScale));
    m.push_back(Int16("Zoom", 0x680300d7, &C::Zoom, &C::SetZoom));
    m.push_back(
        ReadOnly("PictureW", 0x680300d6, [](C& c, Args&) { return QVariant(c.PictureW()); }));
    m.push_back(
        ReadOnly("PictureH", 0x680300d5, [](C& c, Args&) { return QVariant(c.PictureH()); }));
    m.push_back(Property(
        "Picture", 0x680300d4, [](C& c, Args&) { return QVariant(c.GetPicture()); },
        [](C& c, const QVariant& v) { c.SetPicture(v.value<QImage>()); }));
    m.push_back(Flag("Centered", 0x680300d3, &C::Centered, &C::SetCentered));
    m.push_back(Flag("Stretch", 0x680300d2, &C::Stretch, &C::SetStretch));
    m.push_back(Flag("UseBltAIP", 0x680300d1, &C::UseBltAIP, &C::SetUseBltAIP));
    m.push_back(
        Int16("KeyboardZoomFactor", 0x680300d0, &C::KeyboardZoomFactor, &C::SetKeyboardZoomFactor));
    m.push_back(Int16("KeyboarZoomMin", 0x680300cf, &C::KeyboarZoomMin, &C::SetKeyboarZoomMin));
    m.push_back(Int16("KeyboardZoomMax", 0x680300ce, &C::KeyboardZoomMax, &C::SetKeyboardZoomMax));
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
    m.push_back(
        Flag("ZoomFromOriginal", 0x680300c8, &C::ZoomFromOriginal, &C::SetZoomFromOriginal));
    m.push_back(ReadOnly("OrgPictureWidth", 0x680300c7,
                         [](C& c, Args&) { return QVariant(c.OrgPictureWidth()); }));
    m.push_back(ReadOnly("OrgPictureHeight", 0x680300c6,
                         [](C& c, Args&) { return QVariant(c.OrgPictureHeight()); }));
    m.push_back(Method("SendToClipboard", 0x600300f9, [](C& c, Args& a) {
        return QVariant(c.SendToClipboard(Req(a, 0).toInt()));
    }));
    m.push_back(Method("DrawLine", 0x600300fa, [](C& c, Args& a) {
        c.DrawLine(Req(a, 0).toInt(), Req(a, 1).toInt(), Req(a, 2).toInt(), Req(a, 3).toInt(),
                   Opt(a, 4, 0).toInt());
        return QVariant();
    }));
    m.push_back(Method("DrawBox", 0x600300fb, [](C& c, Args& a) {
        c.DrawBox(Req(a, 0).toInt(), Req(a, 1).toInt(), Req(a, 2).toInt(), Req(a, 3).toInt(),
                  Opt(a, 4, 0).toInt(), Opt(a, 5, 0).toInt());
        return QVariant();
    }));
    m.push_back(Method("DrawCircle", 0x600300fc, [](C& c, Args& a) {
        c.DrawCircle(Req(a, 0).toFloat(), Req(a, 1).toFloat(), Req(a, 2).toFloat(),
                     Opt(a, 3, 0).toInt());
        return QVariant();
    }));
    m.push_back(ReadOnly("RenderScaleWidth", 0x680300c5,
                         [](C& c, Args&) { return QVariant(c.RenderScaleWidth()); }));
    m.push_back(ReadOnly("RenderScaleHeight", 0x680300c4,
                         [](C& c, Args&) { return QVariant(c.RenderScaleHeight()); }));
    m.push_back(ReadOnly("RenderTextWidth", 0x680300c3, [](C& c, Args& a) {
        return QVariant(c.RenderTextWidth(Req(a, 0).toString()));
    }));
    m.push_back(ReadOnly("RenderTextHeight", 0x680300c2, [](C& c, Args& a) {
        return QVariant(c.RenderTextHeight(Req(a, 0).toString()));
    }));
    m.push_back(Property(
        "MoveIcon", 0x680300c1, [](C& c, Args&) { return QVariant(c.MoveIcon()); },
        [](C& c, const QVariant& v) { c.SetMoveIcon(v.value<QPixmap>()); }));
    m.push_back(Int16("DrawMode", 0x680300c0, &C::DrawMode, &C::SetDrawMode));
    m.push_back(Int16("DrawStyle", 0x680300bf, &C::DrawStyle, &C::SetDrawStyle));
    m.push_back(Int16("DrawWidth", 0x680300be, &C::DrawWidth, &C::SetDrawWidth));
    m.push_back(ReadOnly("hdc", 0x680300bd, [](C& c, Args&) { return QVariant(c.hdc()); }));
    m.push_back(ReadOnly("hWnd", 0x680300bc, [](C& c, Args&) { return QVariant(c.hWnd()); }));
    m.push_back(ReadOnly("Image", 0x680300bb, [](C& c, Args&) { return QVariant(c.Image()); }));
    m.push_back(Int16("OLEDragMode", 0x680300ba, &C::OLEDragMode, &C::SetOLEDragMode));
    m.push_back(Int16("OLEDropMode", 0x680300b9, &C::OLEDropMode, &C::SetOLEDropMode));
    m.push_back(Method("PaintPicture", 0x600300ff, [](C& c, Args& a) {
        std::optional<int32_t> opcode;
        if (Given(a, 9)) {
            opcode = a.at(9).toInt();
        }
        c.PaintPicture(Req(a, 0).value<QImage>(), Req(a, 1).toFloat(), Req(a, 2).toFloat(),
                       OptFloat(a, 3), OptFloat(a, 4), OptFloat(a, 5), OptFloat(a, 6),
                       OptFloat(a, 7), OptFloat(a, 8), opcode);
        return QVariant();
    }));
    m.push_back(Property(
        "ToolTipText", 0x680300b8, [](C& c, Args&) { return QVariant(c.ToolTipText()); },
        [](C& c, const QVariant& v) { c.SetToolTipText(v.toString()); }));
    m.push_back(Method("PrintText", 0x60030100, [](C& c, Args& a) {
        c.PrintText(Req(a, 0).toString());
        return QVariant();
    }));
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
    m.push_back(Flag("LockUpdate", 0x680300b5, &C::LockUpdate, &C::SetLockUpdate));
    m.push_back(Method("LoadFreeImage", 0x60030103, [](C& c, Args& a) {
        QString path = Req(a, 0).toString();
        const bool ok = c.LoadFreeImage(path, Opt(a, 1, -1).toInt(),
                                        Opt(a, 2, QString()).toString(), Opt(a, 3, false).toBool());
        Out(a, 0, path);
        return QVariant(ok);
    }));
    m.push_back(Method("LoadOlePicture", 0x60030104, [](C& c, Args& a) {
        QString path = Req(a, 0).toString();
        const bool ok =
            c.LoadOlePicture(path, Opt(a, 1, QString()).toString(), Opt(a, 2, false).toBool());
        Out(a, 0, path);
        return QVariant(ok);
    }));
    m.push_back(Method("SaveFreeImage", 0x60030105, [](C& c, Args& a) {
        QString path = Req(a, 0).toString();
        const bool ok = c.SaveFreeImage(path, Opt(a, 1, 85).toInt(), Opt(a, 2, -1).toInt(),
                                        Opt(a, 3, true).toBool());
        Out(a, 0, path);
        return QVariant(ok);
    }));
    m.push_back(Method("FreeImageFormatCount", 0x60030106,
                       [](C& c, Args&) { return QVariant(c.Formats().FreeImageFormatCount()); }));
    m.push_back(Method("FreeImageFormat", 0x60030107, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormat(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatDescription", 0x60030108, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatDescription(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatExtensionsCount", 0x6003016c, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatExtensionsCount(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatExtension", 0x6003016d, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatExtension(Req(a, 0).toInt(), Req(a, 1).toInt()));
    }));
    m.push_back(Method("FreeImageGetFormatExtensionIndex", 0x6003018a, [](C& c, Args& a) {
        QString extension = Req(a, 1).toString();
        const int32_t index =
            c.Formats().FreeImageGetFormatExtensionIndex(Req(a, 0).toInt(), extension);
        Out(a, 1, extension);
        return QVariant(index);
    }));
    m.push_back(Method("FreeImageFormatCanSave", 0x60030109, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatCanSave(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageCanSetQualitySave", 0x6003010a, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageCanSetQualitySave(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageFormatCanLoad", 0x6003010b, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageFormatCanLoad(Req(a, 0).toInt()));
    }));
    m.push_back(Method("FreeImageSavePattern", 0x6003010c, [](C& c, Args& a) {
        int32_t findFilterIndex = Opt(a, 0, 0).toInt();
        const QString pattern =
            c.Formats().FreeImageSavePattern(findFilterIndex, Opt(a, 1, QString()).toString());
        Out(a, 0, findFilterIndex);
        return QVariant(pattern);
    }));
    m.push_back(Method("FreeImageSavePatternExt", 0x6003010d, [](C& c, Args&) {
        return QVariant(c.Formats().FreeImageSavePatternExt());
    }));
    m.push_back(Method("FreeImageGetSaveExt", 0x6003010e, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageGetSaveExt(Req(a, 0).toInt()));
    }));
    m.push_back(Method("GetLoadFilterIndex", 0x6003010f, [](C& c, Args& a) {
        return QVariant(c.Formats().GetLoadFilterIndex(Req(a, 0).toString()));
    }));
    m.push_back(Method("GetSaveFilterIndex", 0x60030110, [](C& c, Args& a) {
        return QVariant(c.Formats().GetSaveFilterIndex(Req(a, 0).toString()));
    }));
    m.push_back(Method("FreeImageGetFormatIndex", 0x60030111, [](C& c, Args& a) {
        return QVariant(c.Formats().FreeImageGetFormatIndex(Req(a, 0).toString()));
    }));
    m.push_back(Method("FreeImageLoadPattern", 0x60030112,
                       [](C& c, Args&) { return QVariant(c.Formats().FreeImageLoadPattern()); }));
    m.push_back(Method("FreeImageLoadPatternExt", 0x60030113, [](C& c, Args&) {
        return QVariant(c.Formats().FreeImageLoadPatternExt());
    }));
    m.push_back(Method("Invert", 0x60030114, [](C& c, Args&) {
        c.Invert();
        return QVariant();
    }));
    m.push_back(Method("Flip", 0x60030115, [](C& c, Args& a) {
        c.Flip(Req(a, 0).toInt());
        return QVariant();
    }));
    m.push_back(ReadOnly("LastErrorCode", 0x680300b4,
                         [](C& c, Args&) { return QVariant(c.LastErrorCode()); }));
    m.push_back(ReadOnly("LastErrorDescription", 0x680300b3,
                         [](C& c, Args&) { return QVariant(c.LastErrorDescription()); }));
    m.push_back(ReadOnly("LastErrorFlag", 0x680300b2,
                         [](C& c, Args&) { return QVariant(c.LastErrorFlag()); }));
    m.push_back(Method("Dialog", 0x60030119, [](C& c, Args& a) {
        int32_t filterIndex = Opt(a, 6, 1).toInt();
        const QString chosen =
            c.Dialog(Req(a, 0).toString(), Req(a, 1).toInt(), Req(a, 2).toString(),
                     Req(a, 3).toString(), Opt(a, 4, 0).toInt(), Opt(a, 5, false).toBool(),
                     filterIndex, Opt(a, 7, QString()).toString());
        Out(a, 6, filterIndex);
        return QVariant(chosen);
    }));
    m.push_back(Flag("AutoSwitchToAPI", 0x680300b1, &C::AutoSwitchToAPI, &C::SetAutoSwitchToAPI));
    m.push_back(
        ReadOnly("CurrentFile", 0x680300b0, [](C& c, Args&) { return QVariant(c.CurrentFile()); }));
    m.push_back(Method("FileExtension", 0x6003011a, [](C&, Args& a) {
        return QVariant(ExtensionOfPath(Req(a, 0).toString(), Opt(a, 1, false).toBool()));
    }));
    m.push_back(Method("GetFIFFormatFromExtension", 0x6003011b, [](C& c, Args& a) {
        return QVariant(c.Formats().GetFIFFormatFromExtension(Req(a, 0).toString()));
    }));
    m.push_back(Method("FileName", 0x6003011c,
                       [](C&, Args& a) { return QVariant(FileNameOfPath(Req(a, 0).toString())); }));
    m.push_back(Method("RemoveFileExtension", 0x6003011d, [](C&, Args& a) {
        return QVariant(NameWithoutExtension(Req(a, 0).toString()));
    }));
    m.push_back(Flag("FastLoad", 0x680300af, &C::FastLoad, &C::SetFastLoad));
    m.push_back(Flag("MouseZoom", 0x680300ae, &C::MouseZoom, &C::SetMouseZoom));
    m.push_back(Method("Offset", 0x6003011e, [](C& c, Args& a) {
        c.Offset(Req(a, 0).toInt(), Req(a, 1).toInt());
        return QVariant();
    }));
    m.push_back(
        Flag("IgnoreOffsetBorder", 0x680300ad, &C::IgnoreOffsetBorder, &C::SetIgnoreOffsetBorder));
    m.push_back(Method("ApplyFilter", 0x6003011f, [](C& c, Args& a) {
        c.ApplyFilter(Req(a, 0).toInt(), Opt(a, 1, 1).toInt());
        return QVariant();
    }));
    m.push_back(Method("Darken", 0x60030120, [](C& c, Args& a) {
        c.Darken(Opt(a, 0, 240).toInt());
        return QVariant();
    }));
    m.push_back(Method("Lighten", 0x60030121, [](C& c, Args& a) {
        c.Lighten(Opt(a, 0, 10).toInt());
        return QVariant();
    }));
    m.push_back(Method("Grayscale", 0x60030122, [](C& c, Args&) {
        c.Grayscale();
        return QVariant();
    }));
    m.push_back(Method("AddNoise", 0x60030123, [](C& c, Args& a) {
        c.AddNoise(Opt(a, 0, 50).toInt(), Opt(a, 1, true).toBool());
        return QVariant();
    }));
    m.push_back(Method("BlackAndWhite", 0x60030124, [](C& c, Args&) {
        c.BlackAndWhite();
        return QVariant();
    }));
    m.push_back(Method("Resample", 0x60030125, [](C& c, Args& a) {
        c.Resample(Req(a, 0).toInt(), Req(a, 1).toInt());
        return QVariant();
    }));
    m.push_back(Method("Colourise", 0x60030127, [](C& c, Args&) {
        c.Colourise();
        return QVariant();
    }));
    m.push_back(Method("LoadPalette", 0x60030128, [](C& c, Args& a) {
        return QVariant(c.LoadPalette(Req(a, 0).toString()));
    }));
    m.push_back(Method("CombinePictures", 0x60030129, [](C& c, Args& a) {
        c.CombinePictures(Req(a, 0).value<QImage>(), Req(a, 1).value<QImage>(),
                          Opt(a, 2, int{eAdd}).toInt(), Opt(a, 3, 0.5f).toFloat(),
                          Opt(a, 4, 0.5f).toFloat(), Opt(a, 5, 0).toInt(), Opt(a, 6, 0).toInt());
        return QVariant();
    }));
    m.push_back(Method("AddCustomFilter", 0x6003012a, [](C& c, Args& a) {
        // The kernel arrives as a list of rows (first index), each a list of numbers.
        const QVariantList rows = Req(a, 0).toList();
        const int32_t columns = rows.isEmpty() ? 0 : static_cast<int32_t>(rows[0].toList().size());
        FilterArray2D kernel(0, static_cast<int32_t>(rows.size()) - 1, 0, columns - 1);
        for (int32_t i = 0; i < rows.size(); ++i) {
            const QVariantList row = rows[i].toList();
            for (int32_t j = 0; j < columns && j < row.size(); ++j) {
                kernel(i, j) = static_cast<int16_t>(row[j].toInt());
            }
        }
        c.AddCustomFilter(kernel);
        return QVariant();
    }));
    m.push_back(Method("ShellExecute", 0x6003012b, [](C& c, Args& a) {
        return QVariant(c.ShellExecute(Req(a, 0).toString(), Req(a, 1).toString(),
                                       Opt(a, 2, QString()).toString(),
                                       Opt(a, 3, QString()).toString()));
    }));
    m.push_back(Method("ShowAbout", static_cast<int32_t>(0xfffffdd8), [](C& c, Args&) {
        c.ShowAbout();
        return QVariant();
    }));
    m.push_back(Flag("Tiled", 0x680300ac, &C::Tiled, &C::SetTiled));
    m.push_back(Property(
        "ZoomType", 0x680300ab, [](C& c, Args&) { return QVariant(c.ZoomType()); },
        [](C& c, const QVariant& v) { c.SetZoomType(v.toInt()); }));
    m.push_back(Method("Rotate", 0x6003012c,
                       [](C& c, Args& a) { return QVariant(c.Rotate(Req(a, 0).toBool())); }));
    m.push_back(Flag("AutoRedraw", 0x680300aa, &C::AutoRedraw, &C::SetAutoRedraw));
    m.push_back(Flag("VisualZoom", 0x680300a9, &C::VisualZoom, &C::SetVisualZoom));
    m.push_back(Property(
        "OSDFont", 0x680300a8, [](C& c, Args&) { return QVariant(c.OSDFont()); },
        [](C& c, const QVariant& v) { c.SetOSDFont(v.value<QFont>()); }));
    m.push_back(Colour("OSDBackColor", 0x680300a7, &C::OSDBackColor, &C::SetOSDBackColor));
    m.push_back(Colour("OSDForeColor", 0x680300a6, &C::OSDForeColor, &C::SetOSDForeColor));
    m.push_back(Flag("ShowOffsetOSD", 0x680300a5, &C::ShowOffsetOSD, &C::SetShowOffsetOSD));
    m.push_back(Flag("ZoomOSD", 0x680300a4, &C::ZoomOSD, &C::SetZoomOSD));
    m.push_back(Flag("OSDTransparent", 0x680300a3, &C::OSDTransparent, &C::SetOSDTransparent));
    m.push_back(Flag("OSDShaddow", 0x680300a2, &C::OSDShaddow, &C::SetOSDShaddow));
    m.push_back(Colour("OSDShaddowColor", 0x680300a1, &C::OSDShaddowColor, &C::SetOSDShaddowColor));
    m.push_back(Int16("OSDShaddowSize", 0x680300a0, &C::OSDShaddowSize, &C::SetOSDShaddowSize));
    m.push_back(Method("GetTicks", 0x6003012d, [](C&, Args&) { return QVariant(C::GetTicks()); }));
    m.push_back(Property(
        "HQInitialDelay", 0x6803009f, [](C& c, Args&) { return QVariant(c.HQInitialDelay()); },
        [](C& c, const QVariant& v) { c.SetHQInitialDelay(v.toInt()); }));
    m.push_back(Method("BitBltPicture", 0x6003014e, [](C& c, Args& a) {
        // The source surface is passed as a picture: there are no device contexts to name.
        return QVariant(
            c.BitBltPicture(Req(a, 0).value<QImage>(), Req(a, 1).toInt(), Req(a, 2).toInt()));
    }));
    m.push_back(Flag("HQAutoSwitch", 0x6803014f, &C::HQAutoSwitch, &C::SetHQAutoSwitch));
    m.push_back(Method("OLEDrag", 0x600301b1, [](C& c, Args&) {
        c.OLEDrag();
        return QVariant();
    }));
    m.push_back(
        Flag("NoLoadingHourGlass", 0x680301b2, &C::NoLoadingHourGlass, &C::SetNoLoadingHourGlass));
    return m;
}

std::vector<DispatchEvent> BuildEvents() {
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
        events.push_back({QString::fromLatin1(name), dispid++});
    }
    return events;
}

const DispatchMember& Require(int32_t dispid) {
    const DispatchMember* member = OrvPictureDispatch::Find(dispid);
    if (member == nullptr) {
        throw OrvError(kErrMemberNotFound, "Object doesn't support this property or method",
                       "OrvPicture");
    }
    return *member;
}

} // namespace

const std::vector<DispatchMember>& OrvPictureDispatch::Members() {
    static const std::vector<DispatchMember> members = BuildMembers();
    return members;
}

const std::vector<DispatchEvent>& OrvPictureDispatch::Events() {
    static const std::vector<DispatchEvent> events = BuildEvents();
    return events;
}

int32_t OrvPictureDispatch::GetIDOfName(const QString& name) {
    for (const DispatchMember& member : Members()) {
        if (member.name.compare(name, Qt::CaseInsensitive) == 0) {
            return member.dispid;
        }
    }
    return -1;
}

const DispatchMember* OrvPictureDispatch::Find(int32_t dispid) {
    for (const DispatchMember& member : Members()) {
        if (member.dispid == dispid) {
            return &member;
        }
    }
    return nullptr;
}

QVariant OrvPictureDispatch::Invoke(OrvPicture& control, int32_t dispid, QVariantList& args) {
    const DispatchMember& member = Require(dispid);
    if (!member.invoke) {
        throw OrvError(kErrMemberNotFound, "Object doesn't support this property or method",
                       "OrvPicture");
    }
    return member.invoke(control, args);
}

QVariant OrvPictureDispatch::Invoke(OrvPicture& control, const QString& name, QVariantList& args) {
    return Invoke(control, GetIDOfName(name), args);
}

void OrvPictureDispatch::Put(OrvPicture& control, int32_t dispid, const QVariant& value) {
    const DispatchMember& member = Require(dispid);
    if (!member.isProperty) {
        throw OrvError(kErrMemberNotFound, "Object doesn't support this property or method",
                       "OrvPicture");
    }
    if (!member.put) {
        throw OrvError(kErrPropertyReadOnly, "Property is read-only", "OrvPicture");
    }
    member.put(control, value);
}

void OrvPictureDispatch::Put(OrvPicture& control, const QString& name, const QVariant& value) {
    Put(control, GetIDOfName(name), value);
}

} // namespace orv
