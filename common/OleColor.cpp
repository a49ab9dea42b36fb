#include "common/OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace orv {
namespace {

struct SystemColor {
    uint32_t index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour indexes mapped onto the roles of the toolkit's palette.
constexpr SystemColor kSystemColors[] = {
    {0x00, QPalette::Active, QPalette::Button},          // scroll bar
    {0x01, QPalette::Active, QPalette::Dark},            // desktop
    {0x02, QPalette::Active, QPalette::Highlight},       // active caption
    {0x03, QPalette::Inactive, QPalette::Mid},           // inactive caption
    {0x04, QPalette::Active, QPalette::Window},          // menu
    {0x05, QPalette::Active, QPalette::Base},            // window
    {0x06, QPalette::Active, QPalette::Shadow},          // window frame
    {0x07, QPalette::Active, QPalette::WindowText},      // menu text
    {0x08, QPalette::Active, QPalette::Text},            // window text
    {0x09, QPalette::Active, QPalette::HighlightedText}, // caption text
    {0x0A, QPalette::Active, QPalette::Button},          // active border
    {0x0B, QPalette::Inactive, QPalette::Button},        // inactive border
    {0x0C, QPalette::Active, QPalette::Mid},             // application workspace
    {0x0D, QPalette::Active, QPalette::Highlight},       // highlight
    {0x0E, QPalette::Active, QPalette::HighlightedText}, // highlight text
    {0x0F, QPalette::Active, QPalette::Button},          // button face
    {0x10, QPalette::Active, QPalette::Dark},            // button shadow
    {0x11, QPalette::Disabled, QPalette::Text},          // grey text
    {0x12, QPalette::Active, QPalette::ButtonText},      // button text
    {0x13, QPalette::Inactive, QPalette::Text},          // inactive caption text
    {0x14, QPalette::Active, QPalette::Light},           // button highlight
    {0x15, QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {0x16, QPalette::Active, QPalette::Midlight},        // 3-D light
    {0x17, QPalette::Active, QPalette::ToolTipText},     // tooltip text
    {0x18, QPalette::Active, QPalette::ToolTipBase},     // tooltip background
};

} // namespace

QColor OleColorToQColor(uint32_t oleColor) {
    if ((oleColor & kSysColorFlag) == 0) {
        return RgbToQColor(oleColor);
    }
    const QPalette palette = QGuiApplication::palette();
    const uint32_t index = oleColor & 0xFFu;
    for (const SystemColor& c : kSystemColors) {
        if (c.index == index) {
            return palette.color(c.group, c.role);
        }
    }
    return palette.color(QPalette::Window);
}

uint32_t OleColorToRgb(uint32_t oleColor) {
    return QColorToRgb(OleColorToQColor(oleColor));
}

} // namespace orv
