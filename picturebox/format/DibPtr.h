#pragma once
// Ownership of a FreeImage bitmap: unloaded when the pointer goes, on every path out.

#include <FreeImage.h>
#include <memory>

namespace orv {

struct DibDeleter {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using DibPtr = std::unique_ptr<FIBITMAP, DibDeleter>;

} // namespace orv
