#pragma once
// The numbers behind the resize dialog: the preset sizes, the text-to-number rule of its two
// boxes, the other side under the aspect lock and the check of the size asked for. Sizes are
// picture pixels.

#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::viewer {

struct ResizePreset {
    int32_t Width = 0;
    int32_t Height = 0;
    QString Caption;
};

inline constexpr int32_t kResizeMaxSide = 3000;

class ResizeArithmetic {
public:
    // The picture's original size (OrgPictureWidth x OrgPictureHeight).
    ResizeArithmetic(int32_t orgWidth, int32_t orgHeight);

    // The thirteen presets: ten fixed sizes, half and double the original (halves to even)
    // and the desktop.
    std::vector<ResizePreset> Presets(QSize desktop) const;

    // A box's text as a whole number (halves to even); a text that is not a number, or whose
    // number does not fit 32 bits, counts as 0.
    static int32_t TextToNumber(const QString& text);
    // Whether the text holds a number (blanks around it allowed).
    static bool IsNumeric(const QString& text);

    // The height that keeps the original aspect for the width text (width x height / width,
    // the product in 32-bit integers, the quotient rounded halves to even), and the reverse.
    // Empty when it cannot be formed (the product overflows, the original side is 0): the
    // other box then keeps its text.
    std::optional<int32_t> HeightForWidth(const QString& widthText) const;
    std::optional<int32_t> WidthForHeight(const QString& heightText) const;

    enum class Verdict { Ok, InvalidParameters, TooLarge, Zero };
    struct Outcome {
        Verdict verdict = Verdict::Ok;
        // The size asked for; empty for InvalidParameters or when a number is beyond 32 bits.
        std::optional<int32_t> Width;
        std::optional<int32_t> Height;
    };
    // The OK check: with a preset its size, else the two texts (both must be numeric). Too large
    // (either side over 3000) is reported before zero (either side below 1).
    static Outcome Check(bool usePreset, const ResizePreset& preset, const QString& widthText,
                         const QString& heightText);
    // The message for a verdict that keeps the dialog open ("" for Ok).
    static QString Message(Verdict verdict);

private:
    static std::optional<int32_t> OtherSide(const QString& text, int32_t multiplier,
                                            int32_t divisor);

    int32_t m_orgWidth;
    int32_t m_orgHeight;
};

} // namespace orv::viewer
