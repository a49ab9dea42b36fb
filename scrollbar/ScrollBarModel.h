#pragma once
// The scroll bar's value model: a position from 0 to Max with the two step sizes. Errors are
// raised as OrvError (800 "Invalid value!" for an out-of-range Value or Max, 6 for push
// arithmetic that leaves the 32-bit range); the old value stays on every failure. The Change
// notification goes to one handler, so the model stays free of toolkit types.

#include "scrollbar/ScrollBarErrors.h"

#include <cstdint>
#include <functional>

namespace orv {

class ScrollBarModel {
public:
    using ChangeHandler = std::function<void(int32_t newValue)>;

    // Called for every Change the model raises, with the new value.
    void SetChangeHandler(ChangeHandler handler) { m_onChange = std::move(handler); }

    int32_t Value() const { return m_value; }
    int32_t Max() const { return m_max; }
    int32_t LargeChange() const { return m_largeChange; }
    int32_t SmallChange() const { return m_smallChange; }
    bool SetValueCauseEvent() const { return m_setValueCauseEvent; }

    // Validated assignment: 0 <= v <= Max, else error 800. Raises Change when
    // SetValueCauseEvent is true.
    void SetValue(int32_t v);
    // Validated assignment: m >= 1, else error 800. A Value above m is first lowered to m
    // through SetValue (so Change follows its rule).
    void SetMax(int32_t m);
    // Steps are stored without a check; values below 1 are the host's business.
    void SetLargeChange(int32_t step) { m_largeChange = step; }
    void SetSmallChange(int32_t step) { m_smallChange = step; }
    void SetSetValueCauseEvent(bool on) { m_setValueCauseEvent = on; }

    // Unchecked stores for loaded properties and the thumb drag: no range check, no event.
    void StoreValue(int32_t v) { m_value = v; }
    void StoreMax(int32_t m) { m_max = m; }

    // One step up (inC true) or down, clamped to 0..Max; raises Change whenever the value
    // changes, whatever SetValueCauseEvent says. Returns whether it changed.
    bool PushSmallChange(bool inC) { return Push(m_smallChange, inC); }
    bool PushLargeChange(bool inC) { return Push(m_largeChange, inC); }

private:
    bool Push(int32_t step, bool inC);
    void RaiseChange(int32_t v) const;

    int32_t m_value = 0;
    int32_t m_max = 32767;
    int32_t m_largeChange = 1;
    int32_t m_smallChange = 1;
    bool m_setValueCauseEvent = true;
    ChangeHandler m_onChange;
};

} // namespace orv
