#pragma once
// The compression dialog "Compression options": a quality slider from 1 to 100 with "OK" and
// "Cancel". Its only output is the save quality: the slider value after OK, -1 otherwise.

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class QSlider;

namespace orv::viewer {

class frmImageQuality : public QDialog {
    Q_OBJECT

public:
    // The slider starts at saveQuality (85 for both save commands).
    explicit frmImageQuality(int32_t saveQuality = 85, QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen quality (1..100), or -1 when it was cancelled.
    static int32_t Ask(QWidget* parent, int32_t saveQuality = 85);

    // -1 until OK is pressed, then the slider value.
    int32_t SaveQuality() const { return m_saveQuality; }

    QSlider* HScroll1() const { return m_hScroll1; }
    QLabel* Label4() const { return m_label4; }          // the slider value
    QPushButton* Command1() const { return m_command1; } // "&Cancel"
    QPushButton* Command2() const { return m_command2; } // "&OK"

public slots:
    void Command2_Click();
    void Command1_Click();

private:
    QSlider* m_hScroll1 = nullptr;
    QLabel* m_label4 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    int32_t m_saveQuality = -1;
};

} // namespace orv::viewer
