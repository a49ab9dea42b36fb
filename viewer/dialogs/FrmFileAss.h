#pragma once
// The dialog "OrvView - File Associations": a list with a check box for every extension the
// picture control reads, ticked where the extension is registered to this copy of the viewer.
// OK registers the ticked extensions and unregisters the others in one change of the registry
// store, then writes the desktop's associations; Cancel and Esc change nothing.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace orv {
class FormatRegistry;
}

namespace orv::viewer {

class line3d;

class FrmFileAss : public QDialog {
    Q_OBJECT

public:
    // appFolder is the program folder of this copy, ending with "/".
    FrmFileAss(const FormatRegistry& formats, const QString& appFolder, QWidget* parent = nullptr);

    static void ShowModal(QWidget* parent, const FormatRegistry& formats, const QString& appFolder);

    // The extension of each list row, without the "* " prefix.
    const QStringList& ExtList() const { return m_extList; }
    QListWidget* List1() const { return m_list1; }
    QPushButton* Command1() const { return m_command1; } // "&Cancel"
    QPushButton* Command2() const { return m_command2; } // "&OK"
    QPushButton* Command3() const { return m_command3; } // "Select All"
    QPushButton* Command4() const { return m_command4; } // "Clear All"
    QPushButton* Command5() const { return m_command5; } // "Select unhandled types only"

    void Form_Load();
    // Writes every row to the registry store as the ticks stand.
    void UpdateAssociations();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

private:
    const FormatRegistry& m_formats;
    QString m_appFolder;
    QStringList m_extList;
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
    QPushButton* m_command4 = nullptr;
    QPushButton* m_command5 = nullptr;
    line3d* m_line3d1 = nullptr;
};

} // namespace orv::viewer
