#pragma once
// One error as every component reports it: its number, its description and the component that
// raised it. A code of 0 means no error. Results carry it instead of separate fields, and
// OrvError carries it when the error is raised.

#include <cstdint>
#include <string>

namespace orv {

struct ErrorValue {
    int32_t code = 0;
    std::string description;
    std::string source;

    bool Ok() const noexcept { return code == 0; }
};

} // namespace orv
