#pragma once
// The values the plug-in object and its dialog share. They live as long as the library, but
// each Show and each dialog load resets them.

#include "picturebox/document/Picture.h"

namespace orv::filterpack::subComm {

// The picture being edited: the one handed in, replaced by the result on OK.
inline Picture PluginPicture;
// True only after OK.
inline bool PluginAccepted = false;

} // namespace orv::filterpack::subComm
