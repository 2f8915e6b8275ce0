#pragma once

#include "schedule/LoanOutcome.h"
#include "schedule/RecordBuffer.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace amort {

// One payment row for a caller outside C++: each figure as the listing shows it (UTF-8, without
// the leading blanks) and as its exact value. A Real is exactly a double, so the value is the
// figure itself, not an approximation of it.
struct RecordRow {
    // number, month, year, interest, principal, balance, total_interest
    std::array<std::string, 7> texts;
    // number, interest, principal, balance, total_interest
    std::array<double, 5> values{};
};

// The summary figures of a loan as shown, and the terms and payment they come from.
struct RecordSummary {
    std::array<std::string, 4> texts; // amount, rate, term, payment
    // amount, annual rate (a fraction), term in years, monthly payment
    std::array<double, 4> values{};
};

// Why a loan has no complete schedule, in the program's own words.
struct RecordError {
    std::string kind;        // the kind's name: "refused", "too_long", "fatal", ...
    std::string message;     // "?Redo from start", "invalid month", "Division by zero", ...
    std::string description; // the one-line report: "rate: ?Redo from start"
    std::string field;       // the refused answer's name, or empty
    int beeps = 0;
    int step = 0;
    int fields = 0;
};

// A row of the schedule as a record row.
RecordRow makeRecordRow(const ScheduleRow& row);
// The summary of a loan that has one, and an error, as records carry them.
RecordSummary recordSummary(const LoanOutcome& outcome);
RecordError recordError(const LoanError& error);

// The rows of a loan listed again, one at a time, for a loan too long to hold its rows: the
// engine gives the same rows every time. The listing ends before a row that fails.
class RowListing {
public:
    explicit RowListing(const LoanOutcome& loan);
    std::optional<RecordRow> next();

private:
    std::optional<Schedule> schedule_;
};

// Everything a loan gives, formatted and converted, so that no more work is left for the caller
// than copying it: the threads of a batch do the rest.
struct LoanRecord {
    long number = 1;
    std::optional<RecordSummary> summary;
    std::vector<RecordRow> rows;
    std::optional<RecordError> error;
};

// Lists the loan's rows (forEachRow): a fatal error among them becomes the loan's error.
// `progress` is told of every row (RecordBuffer::rowDone), so that a batch can stop in a long
// loan.
LoanRecord makeLoanRecord(const LoanOutcome& outcome, RecordBuffer& progress);
inline LoanRecord makeLoanRecord(LoanOutcome&& outcome) {
    RecordBuffer progress;
    return makeLoanRecord(outcome, progress);
}

} // namespace amort
