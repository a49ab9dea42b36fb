#pragma once
// The copier bar: a horizontal progress bar with the block copier of FileCopyEngine built in.
// The bar is drawn onto its own surface (Picture1): the background, the centred percentage text
// and then the filled part with the "pen OR NOT destination" mix, so that with the default
// black fill the part of the text under the bar shows in inverse colours. After every block it
// redraws, lets the interface run (a Cancel button stays usable) and raises Info.

#include "viewer/widgets/FileCopyEngine.h"

#include <QImage>
#include <QWidget>
#include <cstdint>

namespace orv {
class PropertyBag;
}

namespace orv::viewer {

class FileCopier : public QWidget {
    Q_OBJECT

public:
    explicit FileCopier(QWidget* parent = nullptr);

    // Draws the bar at sValue per cent with the text "<sValue>%" (plus " " + AddText), shows it
    // and lets pending interface events run once.
    void UpdateDisplay(int16_t sValue, const QString& AddText = {});

    // Result codes as FileCopyEngine (CopyOk .. CopyDiskError).
    int32_t xCopyFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                      bool OvrWrite);
    int32_t xMoveFile(const QString& Src, const QString& Dst, int32_t BufferSizeInBytes,
                      bool OvrWrite);
    // Stops the copy after the block in progress.
    void CancelCopy() { m_engine.Cancel(); }

    // The engine, for hosts and tests that replace its clock or free-space figure.
    FileCopyEngine& Engine() { return m_engine; }
    // The drawing surface as last drawn, and the percentage it shows.
    const QImage& Picture1() const { return m_picture1; }
    int16_t Value() const { return m_value; }

    // ---- Persisted properties (colours 0x00BBGGRR or system colours 0x800000nn) ----
    int16_t BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int16_t value);
    uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(uint32_t value);
    uint32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(uint32_t value);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool value);
    uint32_t FillColor() const { return m_fillColor; }
    void SetFillColor(uint32_t value);
    void SetTextFont(const QFont& value);

    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Info(QString& TimeLeft, QString& ElapsedTime, QString& KBPerSecond, double& cSizeTotal,
              QString& SizeTotal, double& cSizeLeft, QString& SizeLeft, double& cSizeDone,
              QString& SizeDone);
    // A persisted property changed (its property-bag key).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Changed(const char* name);
    // Picture1 takes the control's inner size and shows the current value again.
    void ResizeSurface();
    void Draw(int16_t value, const QString& addText);

    FileCopyEngine m_engine;
    QImage m_picture1;
    int16_t m_value = 0;
    int16_t m_borderStyle = 0;
    uint32_t m_backColor = 0xFFFFFF;
    uint32_t m_foreColor = 0x8000000D;
    bool m_showText = true;
    uint32_t m_fillColor = 0;
};

} // namespace orv::viewer
