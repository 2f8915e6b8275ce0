#pragma once

#include "schedule/LoanOutcome.h"

#include <string>
#include <string_view>

namespace amort {

// The detail that goes with an error in a CSV or JSON record: which answer, how many beeps,
// which step, how many fields.
struct ErrorDetail {
    std::string_view key; // empty when there is none
    std::string value;
    bool isNumber = false;
};
ErrorDetail errorDetail(const LoanError& error);

// The error of a loan in one line, as the table shows it: "rate: ?Redo from start",
// "Division by zero in line 510".
std::string describeError(const LoanError& error);
// The same without the answer's name: "?Redo from start", "invalid month (2 beeps)".
std::string describeProblem(const LoanError& error);

} // namespace amort
