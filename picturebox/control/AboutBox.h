#pragma once
// The control's About box: the host's title, the library version, a description, a disclaimer,
// a link to the project's site, "OK" and "&System Info...".

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace orv {

// Version of the control library.
inline constexpr int kOrvPictureBoxMajor = 1;
inline constexpr int kOrvPictureBoxMinor = 0;
inline constexpr int kOrvPictureBoxRevision = 0;

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(const QString& hostTitle, QWidget* parent = nullptr);

    QString TitleText() const;
    QString VersionText() const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* SystemInfoButton() const { return m_systemInfo; }

    // Desktop system-information programs, in the order they are looked for on PATH.
    static QStringList SystemInfoPrograms();
    // Starts the first one found; otherwise, or when it cannot be started, shows "System
    // Information Is Unavailable At This Time". True when a program was started.
    static bool StartSystemInfo();

private:
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_systemInfo = nullptr;
};

} // namespace orv
