#include "numeric/TextToNumber.h"

#include "numeric/ExactInteger.h"
#include "numeric/Fault.h"
#include "numeric/NumberFormat.h"
#include "numeric/NumberSyntax.h"

#include <array>
#include <cmath>

namespace amort {

namespace {

// Decimal exponents above this overflow whatever the digits; below the other limit the value
// is zero. Between 39 and 55 places down, 10^|D| has no Real or LongReal, so both sides of the
// division are taken 2^128 times smaller.
constexpr int largestDecimalExponent = 38;
constexpr int smallestDecimalExponent = -55;
constexpr int largestDirectPower = 38;
constexpr int smallPowerScale = 128;
// Below this N is an exact Real and the Real path forms the value with one Real operation.
using numberFormat::realSignificandBits;
constexpr std::uint64_t realPathLimit = std::uint64_t{1} << realSignificandBits;

// Throws overflow for a decimal exponent above 38; true when the value is zero however it is
// formed.
bool formsZero(const ScannedNumber& number) {
    if (number.decimalExponent > largestDecimalExponent) {
        throw Fault{FaultKind::overflow};
    }
    return number.decimalExponent < smallestDecimalExponent || number.digits == 0;
}

bool needsSmallScale(int powerOfTen) {
    return powerOfTen > largestDirectPower;
}

LongReal scaledDownLong(const LongReal& x) {
    return makeLongReal(x.isNegative(), x.exponentByte() - smallPowerScale, x.significand());
}

LongReal longMagnitude(const ScannedNumber& number) {
    const LongReal whole = LongReal::fromWhole(number.digits, number.inexact);
    const int exponent = number.decimalExponent;
    if (exponent == 0) {
        return whole;
    }
    if (exponent > 0) {
        return multiplyLongReal(whole, longPowerOfTen(exponent));
    }
    const LongReal dividend = needsSmallScale(-exponent) ? scaledDownLong(whole) : whole;
    return divideLongReal(dividend, longPowerOfTen(-exponent));
}

LongReal longValue(const ScannedNumber& number) {
    if (formsZero(number)) {
        return LongReal{};
    }
    const LongReal magnitude = longMagnitude(number);
    return number.negative ? magnitude.negated() : magnitude;
}

// The Real nearest 10^n, and for n from 39 on the Real nearest 10^n * 2^-128: 10^n is 5^n * 2^n
// and 5^n fits 128 bits, so one exact rounding of 5^n to 24 bits gives it.
Real nearestRealPowerOfTen(int n) {
    const Uint128 five = powerOfFive(n);
    const int dropped = std::max(bitLength(five) - realSignificandBits, 0);
    const Uint128 significand = shiftRightToNearest(five, dropped);
    const int scale = needsSmallScale(n) ? -smallPowerScale : 0;
    return Real::exact(std::ldexp(static_cast<double>(significand), dropped + n + scale));
}

const std::array<Real, -smallestDecimalExponent + 1>& realPowersOfTen() {
    static const auto powers = [] {
        std::array<Real, -smallestDecimalExponent + 1> table{};
        for (int n = 0; n < static_cast<int>(table.size()); ++n) {
            table[static_cast<std::size_t>(n)] = nearestRealPowerOfTen(n);
        }
        return table;
    }();
    return powers;
}

Real realPowerOfTen(int n) {
    return realPowersOfTen()[static_cast<std::size_t>(n)];
}

// N below 2^24 is an exact Real, so the value is one rounded Real operation on it.
Real realMagnitudeOfSmallWhole(const ScannedNumber& number) {
    const auto whole = static_cast<double>(number.digits);
    const int exponent = number.decimalExponent;
    if (exponent == 0) {
        return Real::exact(whole);
    }
    if (exponent > 0) {
        return multiplyReal(Real::exact(whole), realPowerOfTen(exponent));
    }
    const double dividend =
        needsSmallScale(-exponent) ? std::ldexp(whole, -smallPowerScale) : whole;
    return divideReal(Real::exact(dividend), realPowerOfTen(-exponent));
}

Real realValue(const ScannedNumber& number) {
    if (number.digits >= realPathLimit) {
        return longToReal(longValue(number));
    }
    if (formsZero(number)) {
        return Real{};
    }
    const Real magnitude = realMagnitudeOfSmallWhole(number);
    return number.negative ? subtractReal(Real{}, magnitude) : magnitude;
}

} // namespace

LongReal textToNumber(const Text& t) {
    return longValue(scanNumber(t.bytes()));
}

// An overflow anywhere in the number wins over what follows it: the value is formed first, then
// the rest of the answer is looked at.
NumberAnswer answerToReal(const Text& t) {
    try {
        const ScannedNumber number = scanNumber(t.bytes());
        const Real value = realValue(number);
        if (!onlySpacingFrom(t.bytes(), number.end)) {
            return NumberAnswer{NumberAnswer::Status::refused, Real{}};
        }
        return NumberAnswer{NumberAnswer::Status::accepted, value};
    } catch (const Fault&) {
        return NumberAnswer{NumberAnswer::Status::overflow, Real{}};
    }
}

} // namespace amort
