#pragma once
// --fast: when the first operation scales the picture down (--fit or --resample), the picture is
// decoded at the smallest of the decoder's reduced sizes (a JPEG at 1/2, 1/4 or 1/8) that is
// still at least the size it is scaled to, and the scaling starts from there. The target size
// is the one the full picture gives, so the output has the same size as without --fast.

#include "convert/Options.h"
#include "picturebox/document/PictureDocument.h"

#include <QString>
#include <optional>

namespace orv::sandbox {
class DecoderProcess;
}

namespace orv::convert {

// Loads path into document as LoadLikeControl does, but for the first step's scaling when
// first is --fit or --resample. On success, when the picture came out reduced, scaled holds
// the first step as a --resample to the size the full picture gives (to be applied instead of
// first); otherwise it is empty and the picture is the full one.
bool LoadForFirstStep(PictureDocument& document, const QString& path, const Step& first,
                      sandbox::DecoderProcess& decoder, int32_t& usedFormat,
                      std::optional<Step>& scaled);

} // namespace orv::convert
