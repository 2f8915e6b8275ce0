#pragma once

#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "numeric/Real.h"
#include "numeric/Step.h"

#include <gtest/gtest.h>
#include <string>

namespace amort::test {

// The Real a user gets for a typed decimal such as .12 (all the samples are far from a tie).
inline Real typed(double value) {
    return roundToReal(value);
}

// A loan as the entry leaves it, first payment in January 1986 unless said otherwise.
inline LoanTerms loanOf(double amount, double annualRate, double termYears) {
    LoanTerms terms;
    terms.amount = typed(amount);
    terms.annualRate = typed(annualRate);
    terms.termYears = typed(termYears);
    terms.monthAnswer = "1";
    terms.firstMonth = Real::exact(1);
    terms.monthPosition = Real::exact(1);
    terms.yearAnswer = "1986";
    terms.firstYear = Real::exact(1986);
    return terms;
}

// The whole cents of a figure that roundCents made.
inline long long centsOf(Real figure) {
    const double scaled = figure.toDouble() * 100.0;
    return static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// Runs `step` and expects it to end with the fatal error `kind` at step `stepNumber`.
template <class Step>
void expectFatalError(Step&& step, FaultKind kind, int stepNumber, const std::string& what = {}) {
    try {
        step();
        ADD_FAILURE() << "no fault " << what;
    } catch (const FatalError& error) {
        EXPECT_EQ(error.kind, kind) << what;
        EXPECT_EQ(error.step, stepNumber) << what;
    }
}

} // namespace amort::test
