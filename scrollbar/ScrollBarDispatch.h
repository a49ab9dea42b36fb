#pragma once
// The scroll bar's late-bound interface: each member with its dispatch identifier (DISPID) and
// the events with the identifiers of the event interface, through the shared mechanism of
// common/Dispatch.h. A member's own errors (800, 6) pass through unchanged.

#include "common/Dispatch.h"

namespace orv {

class ScrollBar;

class ScrollBarDispatch : public DispatchInterface<ScrollBar, ScrollBarDispatch> {
private:
    friend class DispatchInterface<ScrollBar, ScrollBarDispatch>;
    static constexpr const char* kSource = "ScrollBar";
    static std::vector<Member> BuildMembers();
    static std::vector<Event> BuildEvents();
};

} // namespace orv
