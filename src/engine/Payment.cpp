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

// The last step of the cent rounding, a whole number of cents divided by 100, as a product with
// the double nearest 0.01, which is several times quicker than a division on the hot path of
// every schedule row. It gives the same Real: the product lies within 2^-51 of the quotient
// (relative), while a quotient of a whole Real by 100 is never closer than 2^-32 to a point
// half-way between two Reals without being one, and is never exactly half-way either (its
// significand would need the 29 bits of 25 times an odd 25-bit number). A rounding to the
// nearest Real therefore cannot tell the two apart.
Real wholeCentsToUnits(Real cents) {
    constexpr double hundredth = 0.01;
    return roundToReal(cents.toDouble() * hundredth);
}

} // namespace

Real roundCents(Real x) {
    return atStep(centRoundingStep, [x] {
        Real cents = centsPerUnit * x;
        cents = cents + half;
        cents = floorReal(cents);
        return wholeCentsToUnits(cents);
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
