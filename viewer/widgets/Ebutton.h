#pragma once
// The viewer's picture button: a normal picture, a hover picture, a disabled picture shown over
// it while the button is disabled, and a blink picture flashed a set number of times on release.
// An optional caption is printed centred under the picture. Hosts act on MouseUp.
//
// Positions (event X and Y, the hover test) are client pixels of the button.

#include "picturebox/document/Picture.h"
#include "viewer/widgets/BlinkCycle.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace orv {
class PropertyBag;
}

namespace orv::viewer {

class Ebutton : public QWidget {
    Q_OBJECT

public:
    // When the blink runs relative to the release event.
    static constexpr int32_t kBlinkBeforeEvent = 0; // blink starts, the event follows at once
    static constexpr int32_t kBlinkAfterEvent = 1;  // the event first, then the blink
    static constexpr int32_t kBlinkWaitForEnd = 2;  // the event waits until the blink has ended

    explicit Ebutton(QWidget* parent = nullptr);

    // ---- Public members ----
    bool Enabled() const;
    void SetEnabled(bool value);
    // Reading the delay also makes it the flash timer's interval.
    int16_t BlinkDelay();
    void SetBlinkDelay(int16_t value);
    int16_t BlinkTimes() const { return m_blinkTimes; }
    void SetBlinkTimes(int16_t value);
    bool BlinkEnabled() const { return m_blinkEnabled; }
    void SetBlinkEnabled(bool value);
    int32_t BlinkType() const { return m_blinkType; }
    void SetBlinkType(int32_t value);
    // Starts the flash timer when the button is enabled, whatever BlinkEnabled says.
    void Blink();
    Picture BlinkPicture() const { return m_blkPicture; }
    void SetBlinkPicture(const Picture& picture);
    Picture DisabledPicture() const { return m_disPicture; }
    void SetDisabledPicture(const Picture& picture);
    Picture OutPicture() const { return m_outPicture; }
    void SetOutPicture(const Picture& picture);
    Picture OverPicture() const { return m_overPicture; }
    void SetOverPicture(const Picture& picture);
    // Puts the normal picture back up (after a hover), raising nothing.
    void ReleaseButton();
    QString Text() const { return m_text; }
    void SetText(const QString& value);
    // Repaints the caption in colour (an RGB value 0x00BBGGRR); -1 (or any negative value)
    // means the foreground colour.
    void UpdateText(int32_t colour);
    QFont Font() const { return font(); }
    void SetControlFont(const QFont& value);
    // Colour values: RGB 0x00BBGGRR or a system colour 0x800000nn.
    uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(uint32_t value);
    uint32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(uint32_t value);
    uint32_t TextOverColor() const { return m_textOverColor; }
    void SetTextOverColor(uint32_t value);
    // Runs the release handling as if the left button had been released at (0, 0).
    void FakeMouseUp();

    // ---- Persistence in the host's property bag ----
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- State for hosts and tests ----
    // The picture the surface shows now (the normal or the hover picture).
    Picture SurfacePicture() const { return m_surface; }
    bool Pressed() const { return m_pressed; }
    // The caption colour in use (RGB 0x00BBGGRR).
    uint32_t CaptionColour() const { return m_captionColour; }
    bool DisabledPictureShown() const { return m_disShown; }
    bool BlinkPictureShown() const { return m_blkShown; }
    QTimer& Timer1() { return m_timer; }

signals:
    // True when the hover picture is put up, false each time the mouse is seen outside.
    void StageChanged(bool& Stage);
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt.
    void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    // A persisted property changed (its property-bag key).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void HandleMouseDown(int16_t button, int16_t shift, float x, float y);
    void HandleMouseUp(int16_t button, int16_t shift, float x, float y);
    void HandleMouseMove(float x, float y);
    void MouseOutside();
    void Timer1_Timer();
    void StartFlash();
    void ResizePass();
    void ApplyEnabled();
    bool BlinkOnRelease() const;
    void MarkChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

    // The four pictures. The normal or the hover picture is shown as the surface picture; the
    // disabled and the blink pictures are drawn over it at (0, 0) while their flags are set.
    Picture m_outPicture;
    Picture m_overPicture;
    Picture m_disPicture;
    Picture m_blkPicture;
    Picture m_surface;
    bool m_disShown = false;
    bool m_blkShown = false;

    QTimer m_timer;
    BlinkCycle m_cycle;
    int16_t m_blinkDelay = 50;
    int16_t m_blinkTimes = 3;
    bool m_blinkEnabled = false;
    int32_t m_blinkType = kBlinkBeforeEvent;
    QString m_text;
    uint32_t m_backColor = 0x8000000Fu;
    uint32_t m_foreColor = 0x80000012u;
    uint32_t m_textOverColor = 0xFFFF;
    uint32_t m_captionColour = 0;
    bool m_pressed = false;
    bool m_inResize = false;
};

} // namespace orv::viewer
