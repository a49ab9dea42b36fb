#pragma once
// The progress dialog "Copying File...": shows the source and target, copies the file with its
// FileCopier bar in 16384-byte blocks once the dialog is on screen, reports remaining and
// elapsed time and speed, and closes itself when the copy has ended. Cancel (and Esc, and the
// window's close button) asks before it stops the copy.

#include <QDialog>
#include <QTimer>
#include <cstdint>

class QLabel;
class QPushButton;

namespace orv::viewer {

class FileCopier;

class frmCopyTo : public QDialog {
    Q_OBJECT

public:
    frmCopyTo(const QString& CopySourcePath, const QString& CopyTargetPath,
              QWidget* parent = nullptr);

    // Block size of the copy.
    static constexpr int32_t kBlockSize = 16384;

    // The copy with its messages; runs from StartTimer and closes the dialog at the end.
    void StartTimer_Timer();
    // Asks "Cancel copy?" and stops the copy after the block in progress on OK.
    void Command1_Click();

    // The copier's result of the last attempt (-1 before the copy ran).
    int32_t Result() const { return m_result; }

    FileCopier* FileCopier1() const { return m_fileCopier1; }
    QTimer& StartTimer() { return m_startTimer; }
    QLabel* lbFrom() const { return m_lbFrom; }
    QLabel* lbTo() const { return m_lbTo; }
    QLabel* lbRemain() const { return m_lbRemain; }
    QLabel* lbElapsed() const { return m_lbElapsed; }
    QLabel* lbSpeed() const { return m_lbSpeed; }
    QPushButton* Command1() const { return m_command1; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_source;
    QString m_target;
    FileCopier* m_fileCopier1 = nullptr;
    QLabel* m_lbFrom = nullptr;
    QLabel* m_lbTo = nullptr;
    QLabel* m_lbRemain = nullptr;
    QLabel* m_lbElapsed = nullptr;
    QLabel* m_lbSpeed = nullptr;
    QPushButton* m_command1 = nullptr;
    QTimer m_startTimer;
    bool m_copying = false;
    int32_t m_result = -1;
};

} // namespace orv::viewer
