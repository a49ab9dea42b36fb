/*
 * Builds the table that exposes ScrollBar through a dispatch interface. Each property, method and
 * function gets a name, a dispatch id and a callback on the control, and BuildEvents lists three
 * signals by name with their event numbers. Properties pair a getter with a setter of the control,
 * so a set through the table takes the same path as a call in code, including PropertyChanged and
 * the redraw. Three local helpers shape the repeated kinds: colours, geometry readers and the two
 * push methods.
 */
#include "scrollbar/ScrollBarDispatch.h"

#include "scrollbar/ScrollBar.h"

namespace orv {

std::vector<ScrollBarDispatch::Member> ScrollBarDispatch::BuildMembers() {
    using C = ScrollBar;
    // Colour values travel as 64-bit numbers so that system colours (top bit set) stay positive.
    const auto colour = [](const char* name, int32_t dispid, uint32_t (C::*get)() const,
                           void (C::*set)(uint32_t)) {
        // Example: the colour 0x80000000 travels as 2147483648, where a 32-bit signed value would
        // read -2147483648.
        return PropertyOf<qlonglong>(name, dispid, get, set);
    };
    const auto geometry = [](const char* name, int32_t dispid, int32_t (C::*get)() const) {
        // Each geometry reader ignores its arguments and returns a figure computed afresh from the
        // control's current size, Max, LargeChange and Value.
        return Function(name, dispid, [get](C& c, QVariantList&) { return QVariant((c.*get)()); });
    };
    // PushSmallChange / PushLargeChange take their Boolean by reference; it comes back unchanged.
    const auto push = [](const char* name, int32_t dispid, void (C::*push)(bool)) {
        return Method(name, dispid, [push](C& c, QVariantList& a) {
            (c.*push)(dispatch::Required(a, 0).toBool());
            // A push redraws nothing, so a caller that wants the new thumb position on screen
            // calls Paint afterwards.
            return QVariant();
        });
    };
    std::vector<Member> m;
    // Each entry pairs a name with its dispatch id, and no id appears twice in this table.
    m.push_back(PropertyOf<int>("Value", 0x68030010, &C::Value, &C::SetValue));
    m.push_back(PropertyOf<int>("Max", 0x6803000F, &C::Max, &C::SetMax));
    m.push_back(PropertyOf<int>("LargeChange", 0x6803000E, &C::LargeChange, &C::SetLargeChange));
    m.push_back(PropertyOf<int>("SmallChange", 0x6803000D, &C::SmallChange, &C::SetSmallChange));
    // Paint takes no arguments and returns an empty value; the argument list is ignored.
    m.push_back(Method("Paint", 0x60030020, [](C& c, QVariantList&) {
        c.Paint();
        return QVariant();
    }));
    m.push_back(geometry("GetButtonHeight", 0x60030021, &C::GetButtonHeight));
    m.push_back(geometry("GetButtonWidth", 0x60030022, &C::GetButtonWidth));
    m.push_back(geometry("GetBarHeight", 0x60030023, &C::GetBarHeight));
    m.push_back(geometry("GetBarWidth", 0x60030024, &C::GetBarWidth));
    m.push_back(geometry("GetBarTop", 0x60030025, &C::GetBarTop));
    m.push_back(geometry("GetBarLeft", 0x60030026, &C::GetBarLeft));
    m.push_back(geometry("GetValueHeight", 0x60030027, &C::GetValueHeight));
    m.push_back(geometry("GetValueWidth", 0x60030028, &C::GetValueWidth));
    m.push_back(geometry("GetRawValueHeight", 0x60030029, &C::GetRawValueHeight));
    m.push_back(geometry("GetRawValueWidth", 0x6003002A, &C::GetRawValueWidth));
    m.push_back(push("PushSmallChange", 0x6003002B, &C::PushSmallChange));
    m.push_back(push("PushLargeChange", 0x6003002C, &C::PushLargeChange));
    m.push_back(colour("BackColor", 0x6803000C, &C::BackColor, &C::SetBackColor));
    // Both delays are 16-bit in the control and travel as int.
    m.push_back(PropertyOf<int>("RepeatDelay", 0x6803000B, &C::RepeatDelay, &C::SetRepeatDelay));
    m.push_back(PropertyOf<int>("RepeatSpeedDelay", 0x6803000A, &C::RepeatSpeedDelay,
                                &C::SetRepeatSpeedDelay));
    // Style and Orientation are enums in the control and travel as int through PropertyOf<int>.
    m.push_back(PropertyOf<int>("Style", 0x68030009, &C::Style, &C::SetStyle));
    m.push_back(PropertyOf<bool>("WheelScroll", 0x68030008, &C::WheelScroll, &C::SetWheelScroll));
    // A set goes through SetEnabled, which also marks the key and repaints, rather than through
    // the widget's setEnabled alone.
    m.push_back(PropertyOf<bool>("Enabled", 0x68030007, &C::Enabled, &C::SetEnabled));
    m.push_back(PropertyOf<bool>("BarEffect", 0x68030006, &C::BarEffect, &C::SetBarEffect));
    m.push_back(PropertyOf<bool>("WheelSmallChange", 0x68030005, &C::WheelSmallChange,
                                 &C::SetWheelSmallChange));
    m.push_back(PropertyOf<bool>("ShowFocus", 0x68030004, &C::ShowFocus, &C::SetShowFocus));
    m.push_back(PropertyOf<bool>("DrawPictureOnBar", 0x68030002, &C::DrawPictureOnBar,
                                 &C::SetDrawPictureOnBar));
    // This method takes no arguments and returns an empty value.
    m.push_back(Method("SetMouseWheelHWNDtoParent", 0x6003002F, [](C& c, QVariantList&) {
        c.SetMouseWheelHWNDtoParent();
        return QVariant();
    }));
    m.push_back(PropertyOf<int>("Orientation", 0x68030001, &C::Orientation, &C::SetOrientation));
    m.push_back(PropertyOf<bool>("Border", 0x68030000, &C::Border, &C::SetBorder));
    m.push_back(PropertyOf<bool>("SetValueCauseEvent", 0x68030030, &C::SetValueCauseEvent,
                                 &C::SetSetValueCauseEvent));
    m.push_back(PropertyOf<int>("FillStyle", 0x68030033, &C::FillStyle, &C::SetFillStyle));
    m.push_back(colour("BorderColor", 0x68030032, &C::BorderColor, &C::SetBorderColor));
    m.push_back(colour("BarColor", 0x6803003B, &C::BarColor, &C::SetBarColor));
    m.push_back(colour("FillColor", 0x68030031, &C::FillColor, &C::SetFillColor));
    // Pictures travel as QImage, and setting a null image clears that element's picture.
    m.push_back(PropertyOf<QImage>("Picture", 0x68030003, &C::Picture, &C::SetPicture));
    m.push_back(PropertyOf<QImage>("BarPicture", 0x68030034, &C::BarPicture, &C::SetBarPicture));
    m.push_back(PropertyOf<QImage>("Button1Picture", 0x6803003A, &C::Button1Picture,
                                   &C::SetButton1Picture));
    m.push_back(PropertyOf<QImage>("Button2Picture", 0x68030039, &C::Button2Picture,
                                   &C::SetButton2Picture));
    m.push_back(PropertyOf<QImage>("Button1PictureDown", 0x68030038, &C::Button1PictureDown,
                                   &C::SetButton1PictureDown));
    m.push_back(PropertyOf<QImage>("Button2PictureDown", 0x68030037, &C::Button2PictureDown,
                                   &C::SetButton2PictureDown));
    m.push_back(PropertyOf<QImage>("BarPictureDown", 0x68030036, &C::BarPictureDown,
                                   &C::SetBarPictureDown));
    m.push_back(colour("BarDownColor", 0x68030035, &C::BarDownColor, &C::SetBarDownColor));
    return m;
}

std::vector<DispatchEvent> ScrollBarDispatch::BuildEvents() {
    // Event numbers 1 to 3 pair with the ScrollBar signals of the same names.
    return {
        {QStringLiteral("Scroll"), 1},
        {QStringLiteral("Change"), 2},
        {QStringLiteral("nGotFocus"), 3},
    };
}

} // namespace orv
