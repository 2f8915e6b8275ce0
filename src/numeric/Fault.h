#pragma once

#include <string_view>

namespace amort {

// Every way an operation of the program can fail. Each kind has one fixed message, shown in the
// run-time error report.
enum class FaultKind {
    illegalFunctionCall,
    overflow,
    divisionByZero,
    deviceTimeout,
    deviceFault,
    outOfPaper,
    deviceUnavailable,
};

// Thrown by a failing operation. It carries no step number: the step that ran the operation adds
// that (see console/RunEnd.h, atStep).
struct Fault {
    FaultKind kind;
};

// The exact message of a fault kind: "Overflow", "Division by zero", ...
std::string_view faultMessage(FaultKind kind);

} // namespace amort
