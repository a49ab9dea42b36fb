#pragma once
// The exception type for the run-time errors that members of this system raise: a number, a
// description and the source that raised it. It never crosses a toolkit slot, an event handler
// or the plug-in boundary; each caller turns it into the behaviour its member defines.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace orv {

// Run-time error numbers shared by several components.
inline constexpr int32_t kErrOverflow = 6;
inline constexpr int32_t kErrSubscriptOutOfRange = 9;
inline constexpr int32_t kErrInvalidProcedureCall = 5;

class OrvError : public std::runtime_error {
public:
    OrvError(int32_t number, std::string description, std::string source = {})
        : std::runtime_error(description), m_number(number), m_description(std::move(description)),
          m_source(std::move(source)) {}

    int32_t Number() const noexcept { return m_number; }
    const std::string& Description() const noexcept { return m_description; }
    const std::string& Source() const noexcept { return m_source; }

private:
    int32_t m_number;
    std::string m_description;
    std::string m_source;
};

} // namespace orv
