#pragma once

#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "engine/Schedule.h"
#include "numeric/Fault.h"
#include "numeric/Step.h"
#include "numeric/Text.h"
#include "reports/Figures.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace amort {

// The five answers of one loan as a user would type them at the prompts.
struct LoanAnswers {
    std::string amount;
    std::string rate;
    std::string term;
    std::string month;
    std::string year; // empty: the current year
    std::string id;   // the loan's own name in a batch, echoed in its record; may be empty
};

// Why a loan has no complete schedule: one kind each, with only what that kind knows. An
// answer's `field` is the prompt's answer ("amount", "rate", "term", "month", "year") or a
// batch line's own column ("id", "line").
struct RefusedAnswer { // "?Redo from start" at a prompt
    std::string_view field;
};
struct OverflowAnswer { // "Overflow", then "?Redo from start"
    std::string_view field;
};
struct TooLongAnswer { // more than the line editor takes
    std::string_view field;
};
struct InvalidMonth { // one or two beeps
    int beeps = 0;
};
struct FatalFault { // a fault of a numbered step: "Division by zero in line 510"
    FaultKind fault = FaultKind::overflow;
    int step = 0;
};
struct FieldCount { // a batch line without the five answers
    int fields = 0;
};
struct EndlessSchedule {}; // payment numbers that can no longer reach the count

using LoanError = std::variant<RefusedAnswer, OverflowAnswer, TooLongAnswer, InvalidMonth,
                               FatalFault, FieldCount, EndlessSchedule>;

// The name of the answer an input error is about: an invalid month is always the month's. Empty
// for the program's own ends of a loan and for a line without its five answers.
std::string_view errorField(const LoanError& error);

// One loan from its answers: the terms as the entry leaves them, the payment, the summary
// figures, and the error that stopped it, if any. The rows are not held: they are listed by
// forEachRow as the engine makes them, so that a loan of any length takes the same memory. A
// fatal error while listing becomes the loan's error and keeps the rows before it, as the screen
// does.
struct LoanOutcome {
    long number = 1; // the loan's line in a batch, counted from 1
    std::string id;  // as the answers gave it
    LoanTerms terms;
    std::optional<Payment> payment;
    std::optional<SummaryFigures> summary;
    std::optional<LoanError> error;
    // Which answer was refused, and what was typed there: for the one-line message.
    std::string refusedText;
};

LoanError fatalLoanError(const FatalError& fatal);

// Hands each row of the loan's schedule to `row` as the engine makes it; nothing for a loan that
// already has its error. Returns the error the loan ends with: its own, or a fatal error of a
// row, which ends the listing after the rows before it. The loan itself is not changed, so that
// one outcome may be listed more than once.
template <class RowSink>
[[nodiscard]] std::optional<LoanError> forEachRow(const LoanOutcome& loan, RowSink&& row) {
    if (loan.error || !loan.payment) {
        return loan.error;
    }
    try {
        Schedule schedule(loan.terms, *loan.payment);
        while (const std::optional<ScheduleRow> next = schedule.nextRow()) {
            row(*next);
        }
    } catch (const FatalError& fatal) {
        return fatalLoanError(fatal);
    }
    return std::nullopt;
}

// Input errors are the user's to correct; the others are the program's own ends of a loan.
bool isInputError(const LoanError& error);

// Converts the answers exactly as the prompts convert them and computes the loan up to its
// rows. `todayText` gives the current year for an empty or short year answer.
LoanOutcome computeLoan(const LoanAnswers& answers, const Text& todayText, long number = 1);

} // namespace amort
