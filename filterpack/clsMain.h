#pragma once
// The filter pack's plug-in class: its name and version, and Show, which runs the dialog on a
// picture and hands back the previewed result on OK.

#include "picturebox/document/Picture.h"

#include <QString>
#include <cstdint>

namespace orv::filterpack {

class clsMain {
public:
    QString PluginName() const { return QStringLiteral("Orv Plugin Demo"); }
    // Major, minor and revision of the library joined with ".".
    QString Version() const;
    bool CanCreate() const { return true; }
    // Runs the dialog modally on wPicture: -1 after OK (wPicture is then the previewed result at
    // full size), 0 after Cancel, or the number of an error raised on the way.
    int32_t Show(Picture& wPicture);
};

} // namespace orv::filterpack
