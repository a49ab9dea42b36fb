#pragma once
// Pictures across the plug-in boundary: the viewer's picture object (a Format_RGB32 QImage) to
// and from the contract's plain pixel buffer. Host and plug-ins both use these, so that the
// buffer rules of the contract are written down in code once.

#include "picturebox/document/Picture.h"
#include "picturebox/plugin/OrvPluginApi.h"

namespace orv::plugin {

// A buffer over the pixels of picture, which it does not own (release NULL). The picture is
// detached first, so writing through the buffer changes no other copy; it must stay alive and
// unchanged while the buffer is in use. A null picture gives the empty buffer.
OrvPixelBuffer BorrowPixels(Picture& picture);

// A buffer that owns a copy of picture's pixels; its release function frees them.
OrvPixelBuffer CopyToOwnedBuffer(const Picture& picture);

// A picture holding a copy of the buffer's pixels (the unused byte set to 0xFF). The empty
// buffer gives a null picture. A description that cannot be trusted (unknown format, negative
// or half-empty size, no data, stride shorter than a row, rows reaching past the buffer's
// length) raises error 481 "Invalid picture"; a picture too large to allocate raises error 7
// "Out of memory". A buffer of a version 1 plug-in (abiVersion 1) carries no length: its rows
// are copied by a read that fails instead of faulting on memory that is not there, which also
// raises error 481.
Picture PictureFromBuffer(const OrvPixelBuffer& buffer,
                          uint32_t abiVersion = ORV_PLUGIN_ABI_VERSION);

// Calls the buffer's release function, if it has one, and leaves the buffer empty.
void ReleaseBuffer(OrvPixelBuffer& buffer);

} // namespace orv::plugin
