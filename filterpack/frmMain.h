#pragma once
// The filter pack's dialog: a preview picture control showing one effect at a time, applied
// to the picture handed in (never to the previous effect's result), with OK and Cancel.

#include "common/ui/BusyPointer.h"
#include "picturebox/control/OrvPicture.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace orv::filterpack {

class frmMain : public QDialog {
public:
    // Builds the dialog and runs its load: the preview shows the first effect at once.
    explicit frmMain(QWidget* owner);

    orv::OrvPicture* OrvPicture1() const { return m_orvPicture1; }
    QCheckBox* Check1() const { return m_check1; }
    QPushButton* Command1() const { return m_command1; }
    QPushButton* Command2() const { return m_command2; }
    QPushButton* Command3() const { return m_command3; }
    QRadioButton* OptEffect(int index) const { return m_optEffect.at(index); }

    // Rebuilds the preview from the picture handed in with the selected effect.
    void Update();
    // Applies effect FilterType (0..4) to the preview.
    void DoFilter(int32_t FilterType);
    // The number of an error raised while the preview was built (it closes the dialog); 0 none.
    int32_t ErrorNumber() const { return m_errorNumber; }

private:
    void Form_Load();
    void ProcessInit();
    void ProcessComplete();

    orv::OrvPicture* m_orvPicture1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
    std::array<QRadioButton*, 5> m_optEffect{};
    int32_t m_errorNumber = 0;
    // The busy pointer of an effect pass, from its start to its completion.
    std::optional<BusyPointer> m_passPointer;
};

} // namespace orv::filterpack
