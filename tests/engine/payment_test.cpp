/*
 * Checks the rounding to cents and the level payment of a loan against known values, with the
 * faults each can raise. Amounts pass through typed() or loanOf() to become Reals, and results are
 * compared exactly, as doubles or as bytes, with no tolerance. The rounding is tested first, by
 * table and against a second way of computing it, because the payment ends with it. An arithmetic
 * fault must carry the step number where it arises, so the payment's tests expect 320 when the
 * rounding inside it overflows.
 */
#include "engine/Payment.h"
#include "numeric/Step.h"
#include "support/loan_samples.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace amort {
namespace {

using test::expectFatalError;
using test::loanOf;
using test::typed;

// Both numbers are decimal and go through typed(), so the expected value is the Real nearest to
// it: 1234567.89 becomes 1234567.875, as Reals of that size lie 0.125 apart.
struct CentsCase {
    double amount;
    double expected;
};

// Ties go up, and from 83886.08 on the Real grid forces even cents. 1.005 and 2.675 lie just
// below the half cent as Reals, but 100 x lands exactly on it once rounded to a Real.
const CentsCase centsCases[] = {
    {12.344, 12.34},
    {0.125, 0.13},
    {-0.125, -0.12},
    {-12.346, -12.35},
    {0, 0},
    {1.005, 1.01},
    {2.675, 2.68},
    {99911.15, 99911.16},
    {88.846, 88.85},
    {-78.854, -78.85},
    {1234567.891, 1234567.875},
};

TEST(RoundCents, RoundsAsTheProgramDoes) {
    for (const CentsCase& sample : centsCases) {
        // Adding a half and taking the floor sends ties upward, not away from zero: -0.125 gives
        // -12.5 + 0.5 = -12, hence -0.12.
        EXPECT_EQ(roundCents(typed(sample.amount)).toDouble(), typed(sample.expected).toDouble())
            << "amount " << sample.amount;
    }
}

// roundCents takes its last step, whole cents / 100, as a product with 0.01; the plain division
// must give the same Real for every amount, at every magnitude.
Real roundCentsByDivision(Real x) {
    const Real hundred = Real::exact(100);
    return floorReal(hundred * x + Real::exact(0.5)) / hundred;
}

TEST(RoundCents, SameAsDividingByAHundred) {
#ifdef NDEBUG
    constexpr std::int64_t wholeCentsChecked = 1 << 24;
    constexpr int randomChecked = 2'000'000;
#else
    constexpr std::int64_t wholeCentsChecked = 1 << 18;
    constexpr int randomChecked = 50'000;
#endif
    // The counter runs in 128ths, so the amounts lie 0.0078125 apart and reach 131072 either way
    // with NDEBUG and 2048 without. Each is exact in a Real's 24 bits.
    for (std::int64_t cents = -wholeCentsChecked; cents <= wholeCentsChecked; ++cents) {
        const Real amount = Real::exact(static_cast<double>(cents) / 128.0);
        ASSERT_EQ(roundCents(amount).toBytes(), roundCentsByDivision(amount).toBytes())
            << static_cast<double>(cents) / 128.0;
    }
    std::mt19937_64 random(20261222);
    std::uniform_int_distribution<std::uint32_t> fraction(0, (1U << 23) - 1);
    // The bounds are the raw exponent byte. Multiplying by 100 raises it by at most 7, so 230
    // stays well below the limit of 255 and no amount overflows.
    std::uniform_int_distribution<int> exponent(100, 230);
    for (int i = 0; i < randomChecked; ++i) {
        const auto byte = [](std::uint32_t value, int shift) {
            return static_cast<std::uint8_t>(value >> shift);
        };
        const std::uint32_t bits = fraction(random);
        // The low fraction byte comes first and the exponent last. The fraction stays below 2^23,
        // which leaves the top bit of the third byte free for the sign; odd rounds are negative.
        const Real amount =
            Real::fromBytes({byte(bits, 0), byte(bits, 8),
                             static_cast<std::uint8_t>(byte(bits, 16) | (i & 1 ? 0x80 : 0)),
                             static_cast<std::uint8_t>(exponent(random))});
        ASSERT_EQ(roundCents(amount).toBytes(), roundCentsByDivision(amount).toBytes())
            << amount.toDouble();
    }
}

TEST(RoundCents, OverflowIsItsOwnStep) {
    // The largest positive Real: all fraction bits set, the sign clear and the highest exponent.
    // Multiplying it by 100 must overflow.
    const Real huge = Real::fromBytes({0xFF, 0xFF, 0x7F, 0xFF});
    expectFatalError([&] { roundCents(huge); }, FaultKind::overflow, 320);
}

struct PaymentCase {
    double amount, annualRate, termYears;
    double paymentCount, monthlyPayment;
};

// A negative term is no fault: the count is -12 and the payment comes out negative too.
const PaymentCase paymentCases[] = {
    {1000, 0.12, 1, 12, 88.85},      {10000, 0.095, 5, 60, 210.02}, {5000, 0.18, 2.5, 30, 208.20},
    {100000, 0.10, 30, 360, 877.57}, {1000, 0.12, -1, -12, -78.85},
};

TEST(ComputePayment, LevelPaymentsInWholeCents) {
    for (const PaymentCase& sample : paymentCases) {
        const Payment payment =
            computePayment(loanOf(sample.amount, sample.annualRate, sample.termYears));
        EXPECT_EQ(payment.paymentCount.toDouble(), sample.paymentCount) << sample.amount;
        EXPECT_EQ(payment.monthlyPayment.toDouble(), typed(sample.monthlyPayment).toDouble())
            << sample.amount << " " << sample.annualRate << " " << sample.termYears;
    }
}

TEST(ComputePayment, MonthlyRateIsTheRealNearestOnePercent) {
    EXPECT_EQ(computePayment(loanOf(1000, 0.12, 1)).monthlyRate.toDouble(), typed(0.01).toDouble());
}

// 2.55 years are 30.6 payments, and the count keeps its fraction. The product is taken in Reals,
// as 30.6 itself may be another Real.
TEST(ComputePayment, TermNotMadeWhole) {
    EXPECT_EQ(computePayment(loanOf(1000, 0.12, 2.55)).paymentCount.toDouble(),
              (typed(2.55) * Real::exact(12)).toDouble());
}

struct FaultCase {
    double amount, annualRate, termYears;
    FaultKind kind;
    int step;
};

// With rate 0 or term 0 the growth is 1 and the divisor 0; 1e-8 / 12 is too small to change 1 and
// ends the same way. 1.1 to the power 1200 is about 10^49.7, beyond a Real. 1e37 gives a payment
// that overflows only when rounded, hence 320. A rate of -24 makes the base -1, which has no power
// 1.2. A term of 1e38 overflows when multiplied by 12.
const FaultCase faultCases[] = {
    {1000, 0, 1, FaultKind::divisionByZero, 510},
    {1000, 0.12, 0, FaultKind::divisionByZero, 510},
    {1000, 1e-8, 1, FaultKind::divisionByZero, 510},
    {1000, 1.2, 100, FaultKind::overflow, 510},
    {1e37, 12, 1, FaultKind::overflow, 320},
    {1000, -24, 0.1, FaultKind::illegalFunctionCall, 510},
    {1000, 0.12, 1e38, FaultKind::overflow, 500},
};

TEST(ComputePayment, FaultsCarryTheirStep) {
    for (const FaultCase& sample : faultCases) {
        expectFatalError(
            [&] { computePayment(loanOf(sample.amount, sample.annualRate, sample.termYears)); },
            sample.kind, sample.step,
            std::to_string(sample.annualRate) + " " + std::to_string(sample.termYears));
    }
}

} // namespace
} // namespace amort
