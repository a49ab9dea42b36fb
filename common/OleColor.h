#pragma once
// Colour values as the components store them: either an RGB value 0x00BBGGRR or a system
// colour code 0x800000nn, nn being a system colour index (0x0F button face, 0x12 button text,
// 0x0C application workspace, ...). System colours are taken from the application palette.

#include <QColor>
#include <cstdint>

namespace orv {

inline constexpr uint32_t kSysColorFlag = 0x80000000u;
inline constexpr uint32_t kColorButtonFace = 0x8000000Fu;
inline constexpr uint32_t kColorButtonText = 0x80000012u;
inline constexpr uint32_t kColorAppWorkspace = 0x8000000Cu;

// The colour a value stands for; an unknown system colour index gives the window colour.
QColor OleColorToQColor(uint32_t oleColor);

// The RGB value 0x00BBGGRR of a colour value, system colours resolved.
uint32_t OleColorToRgb(uint32_t oleColor);

// The RGB value 0x00BBGGRR of a colour.
inline uint32_t QColorToRgb(const QColor& color) {
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
           (static_cast<uint32_t>(color.blue()) << 16);
}

inline QColor RgbToQColor(uint32_t rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace orv
