/*
 * Shows the effects dialog on the caller's picture, passing the picture in and out through
 * subComm's shared fields. It turns the dialog's outcome into the plug-in result code.
 */
#include "filterpack/clsMain.h"

#include "common/core/OrvError.h"
#include "filterpack/frmMain.h"
#include "filterpack/subComm.h"

#include <QApplication>
#include <new>

#ifndef ORV_FILTERPACK_VERSION
// Used when the build defines no version.
#define ORV_FILTERPACK_VERSION "0.0.0"
#endif

namespace orv::filterpack {

QString clsMain::Version() const {
    return QStringLiteral(ORV_FILTERPACK_VERSION);
}

int32_t clsMain::Show(Picture& wPicture) {
    try {
        subComm::PluginPicture = wPicture;
        // A fresh dialog for every use: first effect selected, "Actual size" ticked.
        frmMain form(QApplication::activeWindow());
        // The constructor already runs the first effect. If that failed, the dialog is not shown
        // and its error is returned.
        if (form.ErrorNumber() == 0) {
            form.exec();
        }
        if (form.ErrorNumber() != 0) {
            return form.ErrorNumber();
        }
        // Form_Load cleared this flag, so only the OK button's handler can set it for this dialog.
        if (!subComm::PluginAccepted) {
            return 0;
        }
        wPicture = subComm::PluginPicture;
        return -1;
    } catch (const OrvError& error) {
        return error.Number();
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
}

} // namespace orv::filterpack
