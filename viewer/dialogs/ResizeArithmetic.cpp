/*
 * Holds the resize dialog's number rules apart from its widgets. ParseNumber reads a text with the
 * C locale after trimming blanks, and WholeNumber rounds with RoundHalfEven and rejects results
 * outside int32; every public method builds on these two. Only Presets and the two aspect methods
 * use the original size kept by the constructor.
 */
#include "viewer/dialogs/ResizeArithmetic.h"

#include "common/core/Rounding.h"

#include <QLocale>
#include <limits>

namespace orv::viewer {

namespace {

// Blank text gives no number; otherwise the C locale decides, so decimals must be written with a
// dot whatever the user's locale.
std::optional<double> ParseNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// The range test is negated so that NaN, for which both comparisons are false, also yields no
// value, as does any rounded value past int32, such as 3e9.
std::optional<int32_t> WholeNumber(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(rounded);
}

// The caption is the size, then the note: 640, 480 and "Normal" give "640 x 480 (Normal)".
ResizePreset Fixed(int32_t width, int32_t height, const char* note) {
    return {width, height,
            QString::number(width) + QStringLiteral(" x ") + QString::number(height) +
                QStringLiteral(" (") + QString::fromLatin1(note) + QLatin1Char(')')};
}

} // namespace

ResizeArithmetic::ResizeArithmetic(int32_t orgWidth, int32_t orgHeight)
    : m_orgWidth(orgWidth), m_orgHeight(orgHeight) {}

std::vector<ResizePreset> ResizeArithmetic::Presets(QSize desktop) const {
    // A half or double side that leaves int32, such as double of 1500000000, becomes 0 instead of
    // failing.
    const auto scaled = [](int32_t side, double factor) {
        return WholeNumber(side * factor).value_or(0);
    };
    return {
        Fixed(352, 240, "Video CD [NTSC]"),
        Fixed(352, 280, "Video CD [PAL]"),
        Fixed(720, 480, "Video CD [NTSC]"),
        Fixed(720, 576, "Video CD [PAL]"),
        Fixed(640, 480, "Normal"),
        Fixed(800, 600, "Normal"),
        Fixed(1024, 768, "Normal"),
        Fixed(1280, 768, "Normal"),
        Fixed(1280, 1024, "Normal"),
        Fixed(1600, 1200, "Normal"),
        Fixed(scaled(m_orgWidth, 0.5), scaled(m_orgHeight, 0.5), "Half Size"),
        Fixed(scaled(m_orgWidth, 2.0), scaled(m_orgHeight, 2.0), "Double Size"),
        Fixed(desktop.width(), desktop.height(), "Desktop Size"),
    };
}

// Non-numeric text and out-of-range numbers both give 0, which cannot be told apart from a typed
// "0".
int32_t ResizeArithmetic::TextToNumber(const QString& text) {
    const std::optional<double> number = ParseNumber(text);
    return number ? WholeNumber(*number).value_or(0) : 0;
}

bool ResizeArithmetic::IsNumeric(const QString& text) {
    return ParseNumber(text).has_value();
}

// The product is formed in 64 bits, where two int32 values cannot overflow. It must then fit
// int32, and the divisor must be nonzero. With an original of 800 x 600, width text "400" gives
// 400 * 600 = 240000, and 240000 / 800 = 300.
std::optional<int32_t> ResizeArithmetic::OtherSide(const QString& text, int32_t multiplier,
                                                   int32_t divisor) {
    const int64_t product = static_cast<int64_t>(TextToNumber(text)) * multiplier;
    if (product < std::numeric_limits<int32_t>::min() ||
        product > std::numeric_limits<int32_t>::max() || divisor == 0) {
        return std::nullopt;
    }
    return WholeNumber(static_cast<double>(product) / divisor);
}

std::optional<int32_t> ResizeArithmetic::HeightForWidth(const QString& widthText) const {
    return OtherSide(widthText, m_orgHeight, m_orgWidth);
}

std::optional<int32_t> ResizeArithmetic::WidthForHeight(const QString& heightText) const {
    return OtherSide(heightText, m_orgWidth, m_orgHeight);
}

// Typed texts are rounded before the range tests, so both tests see the final sides; preset sizes
// are already whole. TooLarge is tested first, so 5000 by 0 reports TooLarge. A side whose rounded
// value leaves int32 stays empty, while the verdict still follows the double.
ResizeArithmetic::Outcome ResizeArithmetic::Check(bool usePreset, const ResizePreset& preset,
                                                  const QString& widthText,
                                                  const QString& heightText) {
    Outcome outcome;
    double width = 0;
    double height = 0;
    if (usePreset) {
        width = preset.Width;
        height = preset.Height;
    } else {
        const std::optional<double> w = ParseNumber(widthText);
        const std::optional<double> h = ParseNumber(heightText);
        if (!w || !h) {
            outcome.verdict = Verdict::InvalidParameters;
            return outcome;
        }
        width = RoundHalfEven(*w);
        height = RoundHalfEven(*h);
    }
    outcome.Width = WholeNumber(width);
    outcome.Height = WholeNumber(height);
    if (width > kResizeMaxSide || height > kResizeMaxSide) {
        outcome.verdict = Verdict::TooLarge;
    } else if (width < 1 || height < 1) {
        outcome.verdict = Verdict::Zero;
    }
    return outcome;
}

QString ResizeArithmetic::Message(Verdict verdict) {
    switch (verdict) {
    case Verdict::InvalidParameters:
        return QStringLiteral("Invalid parameters!");
    case Verdict::TooLarge:
        return QStringLiteral("Image size cannot exceed 3000 x 3000 pixels");
    case Verdict::Zero:
        return QStringLiteral("Image size cannot be 0");
    case Verdict::Ok:
        break;
    }
    return {};
}

} // namespace orv::viewer
