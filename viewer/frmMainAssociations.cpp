// The main window's door to the file association dialog.

#include "picturebox/control/OrvPicture.h"
#include "viewer/dialogs/FrmFileAss.h"
#include "viewer/frmMain.h"

namespace orv::viewer {

void frmMain::RegisterAssociationCommands() {
    m_commands.insert(QStringLiteral("mnuSetFileAss"), [this] {
        FrmFileAss::ShowModal(this, m_picture->Formats(), m_env.programFolder);
    });
}

} // namespace orv::viewer
