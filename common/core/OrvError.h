#pragma once
// The exception type for the run-time errors that members of this system raise: it carries the
// error value (a number, a description and the source that raised it). It never crosses a
// toolkit slot, an event handler or the plug-in boundary; each caller turns it into the
// behaviour its member defines.

#include "common/core/ErrorCodes.h"
#include "common/core/ErrorValue.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace orv {

class OrvError : public std::runtime_error {
public:
    OrvError(int32_t number, std::string description, std::string source = {})
        : OrvError(ErrorValue{number, std::move(description), std::move(source)}) {}
    explicit OrvError(ErrorValue value)
        : std::runtime_error(value.description), m_value(std::move(value)) {}

    int32_t Number() const noexcept { return m_value.code; }
    const std::string& Description() const noexcept { return m_value.description; }
    const std::string& Source() const noexcept { return m_value.source; }
    const ErrorValue& Value() const noexcept { return m_value; }

private:
    ErrorValue m_value;
};

} // namespace orv
