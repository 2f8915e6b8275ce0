#pragma once

#include "numeric/Fault.h"

#include <optional>
#include <ostream>

namespace amort {

// A failure message shows a fault kind by its message, not as a number.
inline void PrintTo(FaultKind kind, std::ostream* out) {
    *out << faultMessage(kind);
}

namespace test {

// The fault an operation throws, or none when it returns.
template <class Operation> std::optional<FaultKind> faultOf(Operation&& operation) {
    try {
        operation();
    } catch (const Fault& fault) {
        return fault.kind;
    }
    return std::nullopt;
}

} // namespace test
} // namespace amort
