#include "scrollbar/ScrollBarDispatch.h"

#include "common/core/OrvError.h"
#include "scrollbar/ScrollBar.h"

namespace orv {

namespace {

using Args = QVariantList;
using Member = ScrollBarDispatch::Member;
using C = ScrollBar;

const char* const kSource = "ScrollBar";

QVariant Required(const Args& args, int i) {
    if (i >= args.size() || !args.at(i).isValid()) {
        throw OrvError(ScrollBarDispatch::kErrArgumentNotOptional, "Argument not optional",
                       kSource);
    }
    return args.at(i);
}

Member Function(const char* name, int32_t dispid, int32_t (C::*get)() const) {
    return {QString::fromLatin1(name), dispid, false,
            [get](C& c, Args&) { return QVariant((c.*get)()); }, nullptr};
}

Member Long(const char* name, int32_t dispid, int32_t (C::*get)() const, void (C::*set)(int32_t)) {
    return {QString::fromLatin1(name), dispid, true,
            [get](C& c, Args&) { return QVariant((c.*get)()); },
            [set](C& c, const QVariant& v) { (c.*set)(v.toInt()); }};
}

Member Int16(const char* name, int32_t dispid, int16_t (C::*get)() const, void (C::*set)(int16_t)) {
    return {QString::fromLatin1(name), dispid, true,
            [get](C& c, Args&) { return QVariant(int{(c.*get)()}); },
            [set](C& c, const QVariant& v) { (c.*set)(static_cast<int16_t>(v.toInt())); }};
}

Member Flag(const char* name, int32_t dispid, bool (C::*get)() const, void (C::*set)(bool)) {
    return {QString::fromLatin1(name), dispid, true,
            [get](C& c, Args&) { return QVariant((c.*get)()); },
            [set](C& c, const QVariant& v) { (c.*set)(v.toBool()); }};
}

// Colour values travel as 64-bit numbers so that system colours (top bit set) stay positive.
Member Colour(const char* name, int32_t dispid, uint32_t (C::*get)() const,
              void (C::*set)(uint32_t)) {
    return {QString::fromLatin1(name), dispid, true,
            [get](C& c, Args&) { return QVariant(static_cast<qlonglong>((c.*get)())); },
            [set](C& c, const QVariant& v) { (c.*set)(static_cast<uint32_t>(v.toLongLong())); }};
}

Member PictureMember(const char* name, int32_t dispid, QImage (C::*get)() const,
                     void (C::*set)(const QImage&)) {
    return {QString::fromLatin1(name), dispid, true,
            [get](C& c, Args&) { return QVariant((c.*get)()); },
            [set](C& c, const QVariant& v) { (c.*set)(v.value<QImage>()); }};
}

// PushSmallChange / PushLargeChange take their Boolean by reference; it comes back unchanged.
Member Push(const char* name, int32_t dispid, void (C::*push)(bool)) {
    return {QString::fromLatin1(name), dispid, false,
            [push](C& c, Args& a) {
                (c.*push)(Required(a, 0).toBool());
                return QVariant();
            },
            nullptr};
}

std::vector<Member> BuildMembers() {
    std::vector<Member> m;
    m.push_back(Long("Value", 0x68030010, &C::Value, &C::SetValue));
    m.push_back(Long("Max", 0x6803000F, &C::Max, &C::SetMax));
    m.push_back(Long("LargeChange", 0x6803000E, &C::LargeChange, &C::SetLargeChange));
    m.push_back(Long("SmallChange", 0x6803000D, &C::SmallChange, &C::SetSmallChange));
    m.push_back({QStringLiteral("Paint"), 0x60030020, false,
                 [](C& c, Args&) {
                     c.Paint();
                     return QVariant();
                 },
                 nullptr});
    m.push_back(Function("GetButtonHeight", 0x60030021, &C::GetButtonHeight));
    m.push_back(Function("GetButtonWidth", 0x60030022, &C::GetButtonWidth));
    m.push_back(Function("GetBarHeight", 0x60030023, &C::GetBarHeight));
    m.push_back(Function("GetBarWidth", 0x60030024, &C::GetBarWidth));
    m.push_back(Function("GetBarTop", 0x60030025, &C::GetBarTop));
    m.push_back(Function("GetBarLeft", 0x60030026, &C::GetBarLeft));
    m.push_back(Function("GetValueHeight", 0x60030027, &C::GetValueHeight));
    m.push_back(Function("GetValueWidth", 0x60030028, &C::GetValueWidth));
    m.push_back(Function("GetRawValueHeight", 0x60030029, &C::GetRawValueHeight));
    m.push_back(Function("GetRawValueWidth", 0x6003002A, &C::GetRawValueWidth));
    m.push_back(Push("PushSmallChange", 0x6003002B, &C::PushSmallChange));
    m.push_back(Push("PushLargeChange", 0x6003002C, &C::PushLargeChange));
    m.push_back(Colour("BackColor", 0x6803000C, &C::BackColor, &C::SetBackColor));
    m.push_back(Int16("RepeatDelay", 0x6803000B, &C::RepeatDelay, &C::SetRepeatDelay));
    m.push_back(
        Int16("RepeatSpeedDelay", 0x6803000A, &C::RepeatSpeedDelay, &C::SetRepeatSpeedDelay));
    m.push_back({QStringLiteral("Style"), 0x68030009, true,
                 [](C& c, Args&) { return QVariant(static_cast<int>(c.Style())); },
                 [](C& c, const QVariant& v) { c.SetStyle(static_cast<Styles>(v.toInt())); }});
    m.push_back(Flag("WheelScroll", 0x68030008, &C::WheelScroll, &C::SetWheelScroll));
    m.push_back(Flag("Enabled", 0x68030007, &C::Enabled, &C::SetEnabled));
    m.push_back(Flag("BarEffect", 0x68030006, &C::BarEffect, &C::SetBarEffect));
    m.push_back(
        Flag("WheelSmallChange", 0x68030005, &C::WheelSmallChange, &C::SetWheelSmallChange));
    m.push_back(Flag("ShowFocus", 0x68030004, &C::ShowFocus, &C::SetShowFocus));
    m.push_back(
        Flag("DrawPictureOnBar", 0x68030002, &C::DrawPictureOnBar, &C::SetDrawPictureOnBar));
    m.push_back({QStringLiteral("SetMouseWheelHWNDtoParent"), 0x6003002F, false,
                 [](C& c, Args&) {
                     c.SetMouseWheelHWNDtoParent();
                     return QVariant();
                 },
                 nullptr});
    m.push_back({QStringLiteral("Orientation"), 0x68030001, true,
                 [](C& c, Args&) { return QVariant(static_cast<int>(c.Orientation())); },
                 [](C& c, const QVariant& v) {
                     c.SetOrientation(static_cast<gsbOrientation>(v.toInt()));
                 }});
    m.push_back(Flag("Border", 0x68030000, &C::Border, &C::SetBorder));
    m.push_back(
        Flag("SetValueCauseEvent", 0x68030030, &C::SetValueCauseEvent, &C::SetSetValueCauseEvent));
    m.push_back(Int16("FillStyle", 0x68030033, &C::FillStyle, &C::SetFillStyle));
    m.push_back(Colour("BorderColor", 0x68030032, &C::BorderColor, &C::SetBorderColor));
    m.push_back(Colour("BarColor", 0x6803003B, &C::BarColor, &C::SetBarColor));
    m.push_back(Colour("FillColor", 0x68030031, &C::FillColor, &C::SetFillColor));
    m.push_back(PictureMember("Picture", 0x68030003, &C::Picture, &C::SetPicture));
    m.push_back(PictureMember("BarPicture", 0x68030034, &C::BarPicture, &C::SetBarPicture));
    m.push_back(
        PictureMember("Button1Picture", 0x6803003A, &C::Button1Picture, &C::SetButton1Picture));
    m.push_back(
        PictureMember("Button2Picture", 0x68030039, &C::Button2Picture, &C::SetButton2Picture));
    m.push_back(PictureMember("Button1PictureDown", 0x68030038, &C::Button1PictureDown,
                              &C::SetButton1PictureDown));
    m.push_back(PictureMember("Button2PictureDown", 0x68030037, &C::Button2PictureDown,
                              &C::SetButton2PictureDown));
    m.push_back(
        PictureMember("BarPictureDown", 0x68030036, &C::BarPictureDown, &C::SetBarPictureDown));
    m.push_back(Colour("BarDownColor", 0x68030035, &C::BarDownColor, &C::SetBarDownColor));
    return m;
}

[[noreturn]] void ThrowNotFound() {
    throw OrvError(ScrollBarDispatch::kErrMemberNotFound,
                   "Object doesn't support this property or method", kSource);
}

const Member& Require(int32_t dispid) {
    const Member* member = ScrollBarDispatch::Find(dispid);
    if (member == nullptr) {
        ThrowNotFound();
    }
    return *member;
}

int32_t RequireId(const QString& name) {
    const int32_t dispid = ScrollBarDispatch::GetIDOfName(name);
    if (dispid == -1) {
        ThrowNotFound();
    }
    return dispid;
}

} // namespace

const std::vector<Member>& ScrollBarDispatch::Members() {
    static const std::vector<Member> members = BuildMembers();
    return members;
}

const std::vector<ScrollBarDispatch::Event>& ScrollBarDispatch::Events() {
    static const std::vector<Event> events = {
        {QStringLiteral("Scroll"), 1},
        {QStringLiteral("Change"), 2},
        {QStringLiteral("nGotFocus"), 3},
    };
    return events;
}

int32_t ScrollBarDispatch::GetIDOfName(const QString& name) {
    for (const Member& member : Members()) {
        if (member.name.compare(name, Qt::CaseInsensitive) == 0) {
            return member.dispid;
        }
    }
    return -1;
}

const Member* ScrollBarDispatch::Find(int32_t dispid) {
    for (const Member& member : Members()) {
        if (member.dispid == dispid) {
            return &member;
        }
    }
    return nullptr;
}

QVariant ScrollBarDispatch::Invoke(ScrollBar& bar, int32_t dispid, QVariantList& args) {
    return Require(dispid).invoke(bar, args);
}

QVariant ScrollBarDispatch::Invoke(ScrollBar& bar, const QString& name, QVariantList& args) {
    return Invoke(bar, RequireId(name), args);
}

void ScrollBarDispatch::Put(ScrollBar& bar, int32_t dispid, const QVariant& value) {
    const Member& member = Require(dispid);
    if (!member.put) {
        throw OrvError(kErrPropertyReadOnly, "Can't assign to read-only property", kSource);
    }
    member.put(bar, value);
}

void ScrollBarDispatch::Put(ScrollBar& bar, const QString& name, const QVariant& value) {
    Put(bar, RequireId(name), value);
}

} // namespace orv
