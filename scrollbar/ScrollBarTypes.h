#pragma once
// The scroll bar's enumerations with the numbers its interface and its stored properties use.

#include <cstdint>

namespace orv {

// Look of the arrow buttons and the thumb.
enum class Styles : int32_t { Normal = 0, Flat = 1 };

// Direction of the bar.
enum class gsbOrientation : int32_t { Vertical = 0, Horisontal = 1 };

} // namespace orv
