#pragma once
// The modal hue picker that the control's Colourise shows: a strip of fully saturated hues at
// lightness 0.5, 241 pixel columns from magenta (hue -1, column 0) through red (column 40),
// yellow, green, cyan and blue to magenta (hue 5, column 240), 40 columns to a sextant. A press
// or a left-button drag inside the strip picks the hue of the column under the pointer; OK
// closes with the pick, Cancel or closing the window leaves Cancelled set.

#include <QColor>
#include <QDialog>
#include <cstdint>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

inline constexpr int32_t kHueStripColumns = 241;

// The hue of a strip column: (column - 40) / 40.
float HueOfColumn(int32_t column);

// The hue picked at (x, y), in pixels of a strip of width x height: the hue of the whole column
// under the pointer when the point lies strictly inside (0 < x < width, 0 < y < height), nothing
// otherwise. Columns past 240 still map to hues above 5.
std::optional<float> PickHue(double x, double y, int32_t width, int32_t height);

// The saturated colour of a hue: HLSToRGB(hue, 1.0, 0.5).
QColor HueColour(float hue);

class frmColourise : public QDialog {
    Q_OBJECT

public:
    explicit frmColourise(QWidget* parent = nullptr);

    // True unless the dialog was closed with OK.
    bool Cancelled() const { return m_cancelled; }
    // The hue last picked; 0 (red) until a pick.
    float Hue() const { return m_hue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PickAt(double x, double y);

    QLabel* m_lblInfo = nullptr;
    QLabel* m_picHue = nullptr;
    QLabel* m_lblSelected = nullptr;
    QFrame* m_picSelected = nullptr;
    QFrame* m_fraSep = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    bool m_cancelled = true;
    float m_hue = 0.0f;
};

} // namespace orv
