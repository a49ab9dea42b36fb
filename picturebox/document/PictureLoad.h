#pragma once
// Loading a file the way the picture control's LoadFreeImage does, without the widget: GIF,
// WMF, ICO and CUR files go to the system picture loader, everything else to FreeImage with
// the control's default load options. Errors land in the document's error properties. The
// batch converter and the print dialog load their pictures with it.

#include "picturebox/document/PictureDocument.h"

#include <QString>
#include <cstdint>

namespace orv {

// The extension with its dot, lower-cased: the text from the last dot on when that dot comes
// after the last "/"; empty otherwise.
QString LowerExtensionWithDot(const QString& path);

// True when path's extension (any case) sends it to the system loader.
bool UsesSystemLoader(const QString& path);

// Loads path into document. usedFormat receives the FreeImage format decoded with, or -1 for
// the system loader.
bool LoadLikeControl(PictureDocument& document, const QString& path, int32_t& usedFormat);

} // namespace orv
