// Persistence of the scroll bar: its design-time properties under their keys, in a fixed order,
// each with the same default on reading and writing. Booleans are stored as -1 and 0; the
// defaults of "ShowFocus" and "DrawPictureOnBar" are the integer 1, which neither state equals,
// so both are always written.

#include "common/PropertyBag.h"
#include "scrollbar/ScrollBar.h"

namespace orv {

namespace {

constexpr int kTrue = -1;
constexpr int kFalse = 0;

QVariant Read(const PropertyBag& bag, const char* key, const QVariant& defaultValue) {
    return bag.ReadProperty(QString::fromLatin1(key), defaultValue);
}

void Write(PropertyBag& bag, const char* key, const QVariant& value, const QVariant& defaultValue) {
    bag.WriteProperty(QString::fromLatin1(key), value, defaultValue);
}

QVariant BoolValue(bool on) {
    return QVariant(on ? kTrue : kFalse);
}

// Any nonzero integer reads as true, so the integer default 1 of ShowFocus and DrawPictureOnBar
// yields true.
bool ToBool(const QVariant& v) {
    return v.toInt() != 0;
}

// Colours are 32-bit values whose top bit marks a system colour.
uint32_t ToColor(const QVariant& v) {
    // Read through 64 bits so that a system colour such as 0x8000000F, above the signed 32-bit
    // range, comes back whole.
    return static_cast<uint32_t>(v.toLongLong());
}

QVariant ColorValue(uint32_t color) {
    // Stored as a 64-bit integer so that the top bit is not read as a sign: 0x8000000F stays
    // 2147483663.
    return QVariant(static_cast<qlonglong>(color));
}

QImage ToPicture(const QVariant& v) {
    return v.value<QImage>();
}

QVariant PictureValue(const QImage& picture) {
    // A null image is written as an empty variant, the same as the kNoPicture default.
    return picture.isNull() ? QVariant() : QVariant(picture);
}

// An empty variant; ToPicture turns it into a null image, so a missing picture key loads as no
// picture.
const QVariant kNoPicture;

} // namespace

void ScrollBar::ReadProperties(const PropertyBag& bag) {
    // Value and Max go through the unchecked stores, with no range check and no Change event, so a
    // saved Value above Max loads as it is.
    m_model.StoreValue(Read(bag, "Value", 0).toInt());
    m_model.StoreMax(Read(bag, "Max", 32767).toInt());
    m_model.SetLargeChange(Read(bag, "LargeChange", 1).toInt());
    m_model.SetSmallChange(Read(bag, "SmallChange", 1).toInt());
    m_look.backColor = ToColor(Read(bag, "BackColor", ColorValue(0x8000000F)));
    // Only the low 16 bits of a stored delay are kept.
    m_repeatDelay = static_cast<int16_t>(Read(bag, "RepeatDelay", 250).toInt());
    m_repeatSpeedDelay = static_cast<int16_t>(Read(bag, "RepeatSpeedDelay", 50).toInt());
    // Cast from the stored integer without a range check; an unknown number passes through as it
    // is.
    m_look.style = static_cast<Styles>(Read(bag, "Style", 0).toInt());
    m_wheelScroll = ToBool(Read(bag, "WheelScroll", kFalse));
    // Must follow the reads of RepeatDelay and RepeatSpeedDelay: it stops both repeat timers and
    // gives them the new intervals, with a negative delay becoming 0.
    ResetTimers();
    // The enabled state lives on the widget itself, not in the look.
    setEnabled(ToBool(Read(bag, "Enabled", kTrue)));
    m_look.barEffect = ToBool(Read(bag, "BarEffect", kFalse));
    m_wheelSmallChange = ToBool(Read(bag, "WheelSmallChange", kFalse));
    m_look.showFocus = ToBool(Read(bag, "ShowFocus", 1));
    m_look.drawPictureOnBar = ToBool(Read(bag, "DrawPictureOnBar", 1));
    m_look.orientation = static_cast<gsbOrientation>(Read(bag, "Orientation", 0).toInt());
    m_look.border = ToBool(Read(bag, "Border", kTrue));
    m_model.SetSetValueCauseEvent(ToBool(Read(bag, "SetValueCauseEvent", kTrue)));
    m_look.fillStyle = static_cast<int16_t>(Read(bag, "FillStyle", 0).toInt());
    m_look.borderColor = ToColor(Read(bag, "BorderColor", ColorValue(0x80000010)));
    m_look.barColor = ToColor(Read(bag, "BarColor", ColorValue(0x8000000F)));
    m_look.fillColor = ToColor(Read(bag, "FillColor", ColorValue(0xFFFFFF)));
    m_picBar = ToPicture(Read(bag, "Picture", kNoPicture));
    m_picDragBar = ToPicture(Read(bag, "BarPicture", kNoPicture));
    // Indices 0 and 1 hold the pictures of buttons 1 and 2, and 2 and 3 their pressed forms;
    // WriteProperties uses the same indices.
    m_picButton[0] = ToPicture(Read(bag, "Button1Picture", kNoPicture));
    m_picButton[1] = ToPicture(Read(bag, "Button2Picture", kNoPicture));
    m_picButton[2] = ToPicture(Read(bag, "Button1PictureDown", kNoPicture));
    m_picButton[3] = ToPicture(Read(bag, "Button2PictureDown", kNoPicture));
    m_picDragBarDown = ToPicture(Read(bag, "BarPictureDown", kNoPicture));
    m_look.barDownColor = ToColor(Read(bag, "BarDownColor", ColorValue(0xC0C0C0)));
    // The bar is drawn once, after every property is in place.
    Paint();
}

// Same keys, order and defaults as ReadProperties; keep both lists in step when adding a property.
void ScrollBar::WriteProperties(PropertyBag& bag) const {
    Write(bag, "Value", m_model.Value(), 0);
    Write(bag, "Max", m_model.Max(), 32767);
    Write(bag, "LargeChange", m_model.LargeChange(), 1);
    Write(bag, "SmallChange", m_model.SmallChange(), 1);
    Write(bag, "BackColor", ColorValue(m_look.backColor), ColorValue(0x8000000F));
    // The 16-bit delays are widened to int, the type of their defaults.
    Write(bag, "RepeatDelay", int{m_repeatDelay}, 250);
    Write(bag, "RepeatSpeedDelay", int{m_repeatSpeedDelay}, 50);
    Write(bag, "Style", static_cast<int>(m_look.style), 0);
    Write(bag, "WheelScroll", BoolValue(m_wheelScroll), kFalse);
    // Read from the widget, so it reflects any setEnabled call made after loading.
    Write(bag, "Enabled", BoolValue(isEnabled()), kTrue);
    Write(bag, "BarEffect", BoolValue(m_look.barEffect), kFalse);
    Write(bag, "WheelSmallChange", BoolValue(m_wheelSmallChange), kFalse);
    Write(bag, "ShowFocus", BoolValue(m_look.showFocus), 1);
    Write(bag, "DrawPictureOnBar", BoolValue(m_look.drawPictureOnBar), 1);
    Write(bag, "Orientation", static_cast<int>(m_look.orientation), 0);
    Write(bag, "Border", BoolValue(m_look.border), kTrue);
    Write(bag, "SetValueCauseEvent", BoolValue(m_model.SetValueCauseEvent()), kTrue);
    Write(bag, "FillStyle", int{m_look.fillStyle}, 0);
    Write(bag, "BorderColor", ColorValue(m_look.borderColor), ColorValue(0x80000010));
    Write(bag, "BarColor", ColorValue(m_look.barColor), ColorValue(0x8000000F));
    Write(bag, "FillColor", ColorValue(m_look.fillColor), ColorValue(0xFFFFFF));
    Write(bag, "Picture", PictureValue(m_picBar), kNoPicture);
    Write(bag, "BarPicture", PictureValue(m_picDragBar), kNoPicture);
    Write(bag, "Button1Picture", PictureValue(m_picButton[0]), kNoPicture);
    Write(bag, "Button2Picture", PictureValue(m_picButton[1]), kNoPicture);
    Write(bag, "Button1PictureDown", PictureValue(m_picButton[2]), kNoPicture);
    Write(bag, "Button2PictureDown", PictureValue(m_picButton[3]), kNoPicture);
    Write(bag, "BarPictureDown", PictureValue(m_picDragBarDown), kNoPicture);
    Write(bag, "BarDownColor", ColorValue(m_look.barDownColor), ColorValue(0xC0C0C0));
}

} // namespace orv
