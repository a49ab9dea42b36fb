#pragma once
// The request for the picture named on the command line, sent before the main window is built
// so that the decoder works on it meanwhile. It carries the options the window's picture
// control will use, read from the same settings; the window's own request for the picture
// then takes this one over instead of starting another decode.

#include "picturebox/control/PictureLoader.h"
#include "picturebox/format/PictureDecoder.h"

#include <QString>
#include <QStringList>

namespace orv::viewer {

// The decode options the main window's control uses for path at start-up.
modFreeImage::DecodeOptions StartDecodeOptions(const QString& path);

// Sends the request when the arguments name an existing picture that the decoder process
// loads (not GIF, ICO or CUR).
void RequestFirstPicture(PictureLoader& loader, const QStringList& arguments,
                         const QString& workingFolder);

} // namespace orv::viewer
