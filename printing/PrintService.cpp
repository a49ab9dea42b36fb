#include "printing/PrintService.h"

#include "common/Files.h"
#include "common/core/OrvError.h"
#include "printing/frmPrint.h"

#include <QApplication>
#include <algorithm>

namespace orv::printing {

namespace {

// The print dialog over Qt Print Support. Printing needs a widget application for the dialog;
// Qt Print Support itself can always print into a PDF file, so with one it is available.
class DialogPrintService final : public PrintService {
public:
    bool Available() override {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    }

    void ShowPrintDialog(const QStringList& files, QWidget* owner) override {
        if (!Available()) {
            throw OrvError(kErrPrintingUnavailable, PrintErrorText(kErrPrintingUnavailable),
                           "PrintService");
        }
        if (std::none_of(files.begin(), files.end(),
                         [](const QString& file) { return FileExistsCheck(file); })) {
            throw OrvError(kErrNothingToPrint, PrintErrorText(kErrNothingToPrint), "PrintService");
        }
        frmPrint dialog(files, owner);
        dialog.exec();
    }
};

PrintService* g_installed = nullptr;

} // namespace

PrintService& Printing() {
    static DialogPrintService dialogService;
    return g_installed != nullptr ? *g_installed : dialogService;
}

PrintService* SetPrintService(PrintService* service) {
    PrintService* previous = g_installed;
    g_installed = service;
    return previous;
}

bool PrintingAvailable() {
    return Printing().Available();
}

void ShowPrintDialog(const QStringList& files, QWidget* owner) {
    Printing().ShowPrintDialog(files, owner);
}

} // namespace orv::printing
