#pragma once

#include "numeric/Real.h"
#include "numeric/Text.h"

namespace amort {

// The values of one loan as entered. Amount, rate and term are taken as typed: no range or sign
// test is made on them anywhere.
struct LoanTerms {
    Real amount;
    Real annualRate; // a fraction: 0.10 for 10 per cent
    Real termYears;
    Text monthAnswer;   // on the name path cut to its first three characters
    Real firstMonth;    // 1..12, not made whole on the number path (2.5 stays 2.5)
    Real monthPosition; // 1, 4, ..., 34: where the month's letters stand in MONTH_NAMES
    Text yearAnswer;    // four characters
    Real firstYear;
};

// The month names in calendar order; month k has its letters at position 3k - 2.
inline const Text MONTH_NAMES = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
// Payment rows on a printed page.
inline constexpr Real paymentsPerPage = Real::exact(54);

} // namespace amort
