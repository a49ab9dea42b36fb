#include "scrollbar/ScrollBarModel.h"

#include "common/core/OrvError.h"

namespace orv {

namespace {

[[noreturn]] void ThrowInvalidValue() {
    throw OrvError(kErrInvalidValue, ScrollBarErrorText(kErrInvalidValue), "ScrollBar");
}

} // namespace

void ScrollBarModel::SetValue(int32_t v) {
    if (v < 0 || v > m_max) {
        ThrowInvalidValue();
    }
    m_value = v;
    if (m_setValueCauseEvent) {
        RaiseChange(v);
    }
}

void ScrollBarModel::SetMax(int32_t m) {
    if (m < 1) {
        ThrowInvalidValue();
    }
    if (m < m_value) {
        SetValue(m);
    }
    m_max = m;
}

bool ScrollBarModel::Push(int32_t step, bool inC) {
    // The sum is worked out in 64 bits so that a result outside the Long range is reported as
    // an overflow instead of wrapping.
    int64_t n = inC ? int64_t{m_value} + step : int64_t{m_value} - step;
    if (n < INT32_MIN || n > INT32_MAX) {
        throw OrvError(kErrOverflow, ScrollBarErrorText(kErrOverflow), "ScrollBar");
    }
    if (inC && n > m_max) {
        n = m_max;
    } else if (!inC && n < 0) {
        n = 0;
    }
    if (n == m_value) {
        return false;
    }
    m_value = static_cast<int32_t>(n);
    RaiseChange(m_value);
    return true;
}

void ScrollBarModel::RaiseChange(int32_t v) const {
    if (m_onChange) {
        m_onChange(v);
    }
}

} // namespace orv
