#pragma once
// The About box "About OrvView": the program's name and version, a few words about it, a button
// that opens the picture control's own About box, and "Close".

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace orv {
class OrvPicture;
}

namespace orv::viewer {

class frmAbout : public QDialog {
    Q_OBJECT

public:
    // title is the program title ("Orv View"), version the program version as
    // major.minor.revision; showControlAbout opens the picture control's About box.
    frmAbout(const QString& title, const QString& version, std::function<void()> showControlAbout,
             QWidget* parent = nullptr);

    // Shows the dialog modally for the main window, whose picture control's About box the
    // button opens; the title is the program title, the version the build's.
    static void ShowModal(QWidget* parent, OrvPicture* picture);

    // The build's version as major.minor.revision.
    static QString ProgramVersion();
    // A version text with missing parts as 0 and parts after the third dropped: "1.2" ->
    // "1.2.0", "1.0.94.3" -> "1.0.94".
    static QString VersionText(const QString& version);

    QLabel* Label1() const { return m_label1; }          // name and version
    QLabel* Label2() const { return m_label2; }          // description
    QPushButton* Command1() const { return m_command1; } // the control's About box
    QPushButton* Command2() const { return m_command2; } // "Close"

public slots:
    void Command1_Click();
    void Command2_Click();

private:
    std::function<void()> m_showControlAbout;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};

} // namespace orv::viewer
