#pragma once
// The etched separator: two parallel one-pixel lines, a dark one (Color1) and a light one
// (Color2). The control orients itself from its proportions and forces its thickness to two
// pixels (see Line3dLayout); it draws and passes its mouse events on, nothing more.
//
// Event positions are client pixels of the control.

#include "viewer/widgets/Line3dLayout.h"

#include <QWidget>
#include <cstdint>

namespace orv {
class PropertyBag;
}

namespace orv::viewer {

class line3d : public QWidget {
    Q_OBJECT

public:
    explicit line3d(QWidget* parent = nullptr);

    // Kept and persisted only: it changes neither the drawing nor the mouse events.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // Drawing is always current, so hosts that ask for a refresh get nothing to do.
    void Refresh() {}
    // Colour values: RGB 0x00BBGGRR or a system colour 0x800000nn.
    uint32_t Color1() const { return m_color1; }
    void SetColor1(uint32_t value);
    uint32_t Color2() const { return m_color2; }
    void SetColor2(uint32_t value);
    // Runs the layout pass.
    void ReDraw();

    // ---- Persistence in the host's property bag ----
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The layout of the last pass (twips) and the surface colour.
    const Line3dLayout& Layout() const { return m_layout; }
    uint32_t BackColor() const { return m_backColor; }
    bool LinesVisible() const { return m_linesVisible; }

signals:
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt.
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);
    // A persisted property changed (its property-bag key).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LayoutPass();
    void MarkChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

    bool m_enabled = false;
    uint32_t m_color1 = 0x808080;
    uint32_t m_color2 = 0xFFFFFF;
    uint32_t m_backColor = 0x8000000Fu;
    Line3dLayout m_layout;
    bool m_linesVisible = false;
    bool m_inLayout = false;
};

} // namespace orv::viewer
