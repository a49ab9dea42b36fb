#pragma once
// The one call through which both programs print: an ordered list of picture files (the
// current picture first) goes to the print dialog, which lets the user pick pictures, printer,
// copies, orientation and layout. Tests install a double with SetPrintService so that nothing
// modal appears and the list handed over can be checked.

#include "printing/PrintErrors.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace orv::printing {

class PrintService {
public:
    virtual ~PrintService() = default;

    // Whether printing is possible at all here.
    virtual bool Available() = 0;

    // Shows the print dialog for files and returns when the user closes it. Raises OrvError
    // when the dialog cannot be shown.
    virtual void ShowPrintDialog(const QStringList& files, QWidget* owner) = 0;
};

// The process-wide print service: the installed one, or the print dialog.
PrintService& Printing();
// Installs a service (the caller keeps ownership); nullptr restores the print dialog. Returns
// the service installed before, or nullptr when it was the default.
PrintService* SetPrintService(PrintService* service);

// Shorthands for the calls through Printing().
bool PrintingAvailable();
void ShowPrintDialog(const QStringList& files, QWidget* owner);

// The message shown when printing fails and is not available here.
inline constexpr const char* kTextNotAvailable = "This feature is only available under Windows XP!";

} // namespace orv::printing
