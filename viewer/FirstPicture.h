#pragma once
// The request for the picture named on the command line, sent before the main window is built
// so that the decoder works on it meanwhile. It carries the options the window's picture
// control will use, read from the same settings; the window's own request for the picture
// then takes this one over instead of starting another decode.

#include "picturebox/document/PictureLoader.h"
#include "picturebox/format/PictureDecoder.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv::viewer {

// The options of a first frame for the picture at path, of format, decoded with full options
// and shown fitted into box: JPEG pictures only, whose decoder can give a reduced picture for
// much less work, and only those whose frame header says they are at least twice the box in
// one direction, the least the decoder reduces by; none for other pictures or an empty box.
std::optional<modFreeImage::DecodeOptions>
FirstFrameOptions(const modFreeImage::DecodeOptions& full, const QString& path, int32_t format,
                  QSize box);

// The decode options the main window's control uses for path at start-up.
modFreeImage::DecodeOptions StartDecodeOptions(const QString& path);

// Sends the request when the arguments name an existing picture that the decoder process
// loads (not GIF, ICO or CUR), with a first frame fitted into the screen.
void RequestFirstPicture(PictureLoader& loader, const QStringList& arguments,
                         const QString& workingFolder);

} // namespace orv::viewer
