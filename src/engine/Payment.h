#pragma once

#include "engine/LoanTerms.h"
#include "numeric/Real.h"

namespace amort {

// The values derived from a loan's terms.
struct Payment {
    Real monthlyRate;    // annualRate / 12
    Real paymentCount;   // 12 * termYears, not made whole
    Real monthlyPayment; // the level payment, in whole cents
};

// x rounded to whole cents: floor(100 * x + 0.5) / 100, every step rounded to a Real. A fault
// inside is the fatal error of step 320, whoever called it.
Real roundCents(Real x);

// The nine steps of the payment (steps 500 and 510 of the program).
Payment computePayment(const LoanTerms& terms);

} // namespace amort
