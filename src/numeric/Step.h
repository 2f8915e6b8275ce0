#pragma once

#include "numeric/Fault.h"

#include <utility>

namespace amort {

// A fault at a numbered step of the program: "Division by zero in line 510".
struct FatalError {
    FaultKind kind;
    int step;
};

// Runs one numbered step of the program: a Fault thrown below becomes the fatal error of that
// step. A shared routine that runs its own body inside atStep reports its own number, whoever
// called it, since a FatalError passes through the caller's atStep unchanged.
template <class Step> decltype(auto) atStep(int stepNumber, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const Fault& fault) {
        throw FatalError{fault.kind, stepNumber};
    }
}

} // namespace amort
