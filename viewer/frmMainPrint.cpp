// The Print command: the current picture and the other pictures of the folder go to the print
// dialog, which lets the user choose what to print and how.

#include "common/DialogService.h"
#include "common/ui/BusyPointer.h"
#include "picturebox/control/OrvPicture.h"
#include "printing/PrintService.h"
#include "viewer/PrintList.h"
#include "viewer/frmMain.h"

#include <QApplication>
#include <exception>

namespace orv::viewer {

void frmMain::RegisterPrintCommands() {
    m_commands.insert(QStringLiteral("mnuPrint"), [this] { mnuPrint_Click(); });
}

void frmMain::mnuPrint_Click() {
    PrintPictures(false);
}

void frmMain::PrintPictures(bool CurrentOnly) {
    QStringList files;
    {
        // The dialog is used with the normal pointer; the busy one only covers gathering the
        // list.
        const BusyPointer busy(this);
        QCoreApplication::processEvents();
        if (m_file1.ListCount() == 0) {
            return;
        }
        files = PrintFileList(CommandFile(), m_file1, CurrentOnly);
    }
    try {
        printing::ShowPrintDialog(files, this);
    } catch (const std::exception&) {
        // When printing works here, the dialog's refusal needs no message of its own.
        if (!printing::PrintingAvailable()) {
            MsgBox(QString::fromLatin1(printing::kTextNotAvailable), kMbExclamation);
        }
    }
}

} // namespace orv::viewer
