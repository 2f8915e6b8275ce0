#pragma once

#include "schedule/LoanOutcome.h"

#include <string>
#include <string_view>

namespace amort {

// Every text of a loan's error is made here: its message, its detail, its one-line report and
// the name a caller outside C++ knows its kind by.

// The text the program shows for an error: "?Redo from start", "Overflow", "invalid month",
// "Division by zero", ...
std::string_view errorText(const LoanError& error);
// The kind's name for the Python package: "refused", "too_long", "invalid_month", "fatal", ...
std::string_view errorKindName(const LoanError& error);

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
// The same appended to `out`, which alone takes memory: for the end of a record that has begun
// to go out.
void appendErrorDescription(const LoanError& error, std::string& out);
// The same without the answer's name: "?Redo from start", "invalid month (2 beeps)".
std::string describeProblem(const LoanError& error);

} // namespace amort
