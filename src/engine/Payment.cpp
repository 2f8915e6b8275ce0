#include "engine/Payment.h"

#include "numeric/Step.h"

namespace amort {

namespace {

constexpr int centRoundingStep = 320;
constexpr int paymentCountStep = 500;
constexpr int paymentFormulaStep = 510;

const Real one = Real::exact(1);
const Real minusOne = Real::exact(-1);
const Real monthsPerYear = Real::exact(12);
const Real centsPerUnit = Real::exact(100);
const Real half = Real::exact(0.5);

} // namespace

Real roundCents(Real x) {
    return atStep(centRoundingStep, [x] {
        Real cents = centsPerUnit * x;
        cents = cents + half;
        cents = floorReal(cents);
        return cents / centsPerUnit;
    });
}

Payment computePayment(const LoanTerms& terms) {
    Payment payment;
    atStep(paymentCountStep, [&] {
        payment.monthlyRate = terms.annualRate / monthsPerYear;
        payment.paymentCount = monthsPerYear * terms.termYears;
    });
    // Each step rounds to a Real before the next; this order, not a rearranged formula, is
    // what fixes the cents. The one power serves numerator and denominator alike.
    const Real unrounded = atStep(paymentFormulaStep, [&] {
        const Real growth = one + payment.monthlyRate;
        const Real compounded = powerReal(growth, payment.paymentCount);
        const Real gain = compounded + minusOne;
        const Real ratio = compounded / gain;
        const Real scaled = terms.amount * ratio;
        return payment.monthlyRate * scaled;
    });
    payment.monthlyPayment = roundCents(unrounded);
    return payment;
}

} // namespace amort
