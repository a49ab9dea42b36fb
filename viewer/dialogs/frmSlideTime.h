#pragma once
// The slide-show delay dialog "Set Slide Show Delay": a list of 1 to 30 seconds and "OK".
// Only OK changes the interval; closing the dialog any other way leaves it as it was.

#include <QDialog>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orv::viewer {

class frmSlideTime : public QDialog {
    Q_OBJECT

public:
    // currentInterval is the slide interval in milliseconds; it selects the list entry.
    explicit frmSlideTime(int32_t currentInterval, QWidget* parent = nullptr);

    // Shows the dialog modally; the new interval in milliseconds, or nothing when it was closed
    // without OK.
    static std::optional<int32_t> Ask(QWidget* parent, int32_t currentInterval);

    // The interval chosen with OK, in milliseconds.
    std::optional<int32_t> Result() const { return m_result; }

    QComboBox* Combo1() const { return m_combo1; }
    QLabel* Label1() const { return m_label1; }
    QPushButton* Command1() const { return m_command1; }

public slots:
    void Command1_Click();

private:
    QComboBox* m_combo1 = nullptr;
    QLabel* m_label1 = nullptr;
    QPushButton* m_command1 = nullptr;
    std::optional<int32_t> m_result;
};

} // namespace orv::viewer
