#pragma once
// The main window's progress strip (PicProc): hidden normally, it shows the control's progress
// events as a centred text such as "Blur 45.30%" over a bar drawn in the highlight colour with
// the merge-pen-not raster operation (destination OR NOT highlight), so the text stays readable
// where the bar covers it.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace orv::viewer {

class ProgressStrip : public QWidget {
    Q_OBJECT

public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    void SetMax(int32_t max);
    int32_t Max() const { return m_max; }
    void SetValue(int32_t value);
    int32_t Value() const { return m_value; }
    // The description the text starts with.
    void SetText(const QString& description);
    // The text shown now ("" while cleared).
    QString Text() const;

    // The picture control's progress events: ProcessInit remembers Max and shows the strip,
    // Process shows Value, ProcessComplete clears and hides it.
    void ProcessInit(int32_t Max, const QString& Description);
    void Process(int32_t Value, const QString& Description);
    void ProcessComplete(const QString& Description);

    // The strip as drawn (client pixels).
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_max = 0;
    int32_t m_value = 0;
    QString m_description;
    bool m_cleared = true;
};

} // namespace orv::viewer
