#pragma once
// The full-screen info bar: a black strip along the bottom edge that shows one line of text
// in light grey, centred.

#include <QWidget>

namespace orv::viewer {

class InfoBar : public QWidget {
public:
    // The strip's height: 255 twips at 15 twips a pixel.
    static constexpr int kHeight = 17;

    explicit InfoBar(QWidget* parent = nullptr);
    // Clears the strip and prints the line centred in it.
    void SetLine(const QString& line);
    const QString& Line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_line;
};

} // namespace orv::viewer
