#pragma once

#include "numeric/Fault.h"

#include <utility>

namespace amort {

// A fault at a numbered step of the program: "Division by zero in line 510".
struct FatalError {
    FaultKind kind;
    int step;
};

// The number of the innermost step running on this thread, 0 outside every step: the step a
// Fault thrown now would be reported at. A printer that takes bytes some time after they were
// sent uses it to report a failed byte at the step that sent it.
inline thread_local int runningStep = 0;

// Runs one numbered step of the program: a Fault thrown below becomes the fatal error of that
// step. A shared routine that runs its own body inside atStep reports its own number, whoever
// called it, since a FatalError passes through the caller's atStep unchanged.
template <class Step> decltype(auto) atStep(int stepNumber, Step&& step) {
    struct Running {
        int outer;
        explicit Running(int number) : outer(std::exchange(runningStep, number)) {}
        ~Running() { runningStep = outer; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(stepNumber);
    try {
        return std::forward<Step>(step)();
    } catch (const Fault& fault) {
        throw FatalError{fault.kind, stepNumber};
    }
}

// The fault `kind` as the step `stepNumber` reports it (a bare Fault outside every step).
[[noreturn]] inline void throwAtStep(FaultKind kind, int stepNumber) {
    if (stepNumber == 0) {
        throw Fault{kind};
    }
    throw FatalError{kind, stepNumber};
}

} // namespace amort
