#pragma once

#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "numeric/Real.h"
#include "numeric/Text.h"

#include <optional>

namespace amort {

struct ScheduleRow {
    Real paymentNumber;
    Text monthName; // three letters from MONTH_NAMES
    Text yearText;  // four characters as a rule
    Real interest;
    Real principal;
    Real balance;
    Real totalInterest;
    bool isLast = false; // paymentNumber == paymentCount, exactly
};

// The state of one loan's schedule; rows come one at a time, in payment order.
class Schedule {
public:
    // The schedule before its first payment, due in the loan's first month and year.
    Schedule(const LoanTerms& terms, const Payment& payment);
    // The next row, or nothing once the next payment number exceeds paymentCount.
    std::optional<ScheduleRow> nextRow();

private:
    void advanceDueDate();

    Payment payment_;
    Real balance_;
    Real totalInterest_;
    Real nextNumber_;
    Real dueMonth_;
    Real monthPosition_;
    Real dueYear_;
    Text yearText_;
};

} // namespace amort
