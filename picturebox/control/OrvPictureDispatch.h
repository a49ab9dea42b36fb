#pragma once
// The control's late-bound interface: every member in the order of its declaration with its
// dispatch identifier (DISPID), through the shared mechanism of common/Dispatch.h. Optional
// arguments left out take their defaults; arguments the member passes by reference (a path a
// dialog chose, a filter index) are written back into the list.

#include "common/Dispatch.h"

namespace orv {

class OrvPicture;

using DispatchMember = LateBoundMember<OrvPicture>;

class OrvPictureDispatch : public DispatchInterface<OrvPicture, OrvPictureDispatch> {
private:
    friend class DispatchInterface<OrvPicture, OrvPictureDispatch>;
    static constexpr const char* kSource = "OrvPicture";
    static std::vector<DispatchMember> BuildMembers();
    static std::vector<DispatchEvent> BuildEvents();
};

} // namespace orv
