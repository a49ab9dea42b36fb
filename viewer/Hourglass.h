#pragma once
// The busy pointer over the viewer's window for the lifetime of the object.

#include "common/ui/BusyPointer.h"

namespace orv::viewer {

using Hourglass = orv::BusyPointer;

} // namespace orv::viewer
