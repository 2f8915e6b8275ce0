#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>

namespace amort {

class LongReal;

// The program's one number type: 24-bit significand, exponent byte E (0 means zero), value
// (2^23 + f) * 2^(E - 152). Range 2^-128 up to just below 2^127; no infinity, no NaN, no gradual
// underflow. Every operation below rounds its exact result to a Real before returning it, so
// engine code can use the operators and still never hold an intermediate wider than a Real.
//
// Any Real is exactly a double, which is how it is held; the byte layout is a view.
class Real {
public:
    constexpr Real() = default;

    // A Real from a double that is already exactly a Real (a constant written in the code).
    // Not a rounding: use realFromDouble for arbitrary values.
    static constexpr Real exact(double value) { return Real(value); }
    static Real fromBytes(const std::array<std::uint8_t, 4>& bytes);

    std::array<std::uint8_t, 4> toBytes() const;
    constexpr double toDouble() const { return value_; }
    int exponentByte() const {
        constexpr int fieldOffset = 1022 - 128; // the double's exponent field less E
        return value_ == 0.0 ? 0 : doubleField() - fieldOffset;
    }
    // The 24-bit significand M with its leading 1, the value being M * 2^(E - 152); 0 for zero.
    std::uint32_t significand() const {
        constexpr int droppedBits = 52 - 23;
        constexpr std::uint32_t leadingOne = 1U << 23;
        const auto bits = std::bit_cast<std::uint64_t>(value_);
        return value_ == 0.0
                   ? 0
                   : (static_cast<std::uint32_t>(bits >> droppedBits) & (leadingOne - 1)) |
                         leadingOne;
    }

private:
    constexpr explicit Real(double value) : value_(value) {}
    int doubleField() const {
        return static_cast<int>((std::bit_cast<std::uint64_t>(value_) >> 52) & 0x7FF);
    }
    double value_ = 0.0;

    friend Real roundToReal(double exact);
    friend Real roundOutsideFloatRange(double exact);
};

// The one rounding step: the Real nearest to `exact` (ties to even), zero for a nonzero magnitude
// below 2^-128, Fault overflow from 2^127 up. `exact` must be the exact result of an operation or
// a value already rounded only in ways that keep rule R (see below).
Real roundToReal(double exact);
// The rounding of the magnitudes a float cannot round by itself: zero, those below 2^-126, and
// overflow (see Real.cpp).
Real roundOutsideFloatRange(double exact);
// The Real nearest to an arbitrary double, by the same rules.
Real realFromDouble(double value);

Real powerReal(Real base, Real exponent);
Real log2Real(Real x);
Real exp2Real(Real z);
std::int16_t nearestWhole(Real x);
Real wholeToReal(std::int16_t n);
Real longToReal(const LongReal& value);

enum class Order { less, equal, greater };

// The operations of the engine's inner loops are defined here, so that they inline there: a
// schedule spends most of its time in them.

// The exact double -> float conversion of the hardware (SSE on x86-64, to nearest, ties to even)
// is rule R for every magnitude from 2^-126 up. The callers hand in exact values (a sum of at
// most 49 bits, a product of 48 bits) or a double quotient, whose single rounding to 53 bits
// cannot change the rounding to 24 bits that follows (53 >= 2 * 24 + 2).
inline Real roundToReal(double exact) {
    constexpr double smallestNormalFloat = 0x1p-126;
    constexpr double overflowMagnitude = 0x1p127;
    // Only magnitudes a float can hold are converted: converting a larger one is undefined.
    const double magnitude = std::fabs(exact);
    if (magnitude >= smallestNormalFloat && magnitude < overflowMagnitude) {
        const double rounded = static_cast<double>(static_cast<float>(exact));
        if (std::fabs(rounded) < overflowMagnitude) {
            return Real(rounded);
        }
    }
    return roundOutsideFloatRange(exact);
}

namespace realDetail {

// The biased exponent field of the double holding a Real. It differs from the exponent byte by a
// constant for every nonzero Real, and is 0 for zero, which is far from every nonzero Real; the
// sum with a zero is the other operand either way, so the far-operand rule may treat zero as far.
inline int exponentField(Real x) {
    constexpr int fieldShift = 52;
    constexpr std::uint64_t fieldMask = 0x7FF;
    return static_cast<int>((std::bit_cast<std::uint64_t>(x.toDouble()) >> fieldShift) & fieldMask);
}

// Of two operands whose exponent bytes differ by more than 24 the sum is the operand of larger
// magnitude, unchanged: the far smaller one is dropped before any rounding.
inline bool areFar(Real a, Real b) {
    constexpr int farExponentDistance = 24;
    const int distance = exponentField(a) - exponentField(b);
    return distance > farExponentDistance || distance < -farExponentDistance;
}

inline Real largerOfFar(Real a, Real b) {
    return exponentField(a) > exponentField(b) ? a : b;
}

inline Real negate(Real x) {
    return Real::exact(x.toDouble() == 0.0 ? 0.0 : -x.toDouble());
}

[[noreturn]] void throwDivisionByZero();

// A whole-number result is exactly a double, but may be -0.0, which is not a value the program
// stores.
inline Real wholeResult(double whole) {
    return Real::exact(whole == 0.0 ? 0.0 : whole);
}

// From 2^23 up every Real is a whole number; below, its whole part fits any 64-bit integer.
constexpr double firstAlwaysWhole = 0x1p23;

} // namespace realDetail

inline Real addReal(Real a, Real b) {
    if (realDetail::areFar(a, b)) {
        return realDetail::largerOfFar(a, b);
    }
    return roundToReal(a.toDouble() + b.toDouble());
}

inline Real subtractReal(Real a, Real b) {
    if (realDetail::areFar(a, b)) {
        return realDetail::largerOfFar(a, realDetail::negate(b));
    }
    return roundToReal(a.toDouble() - b.toDouble());
}

inline Real multiplyReal(Real a, Real b) {
    return roundToReal(a.toDouble() * b.toDouble());
}

inline Real divideReal(Real a, Real b) {
    if (b.toDouble() == 0.0) {
        realDetail::throwDivisionByZero();
    }
    return roundToReal(a.toDouble() / b.toDouble());
}

// Cut through a 64-bit integer rather than std::trunc / std::floor, which are library calls on
// the baseline x86-64 instruction set.
inline Real truncateReal(Real x) {
    const double value = x.toDouble();
    if (!(std::fabs(value) < realDetail::firstAlwaysWhole)) {
        return x;
    }
    return realDetail::wholeResult(static_cast<double>(static_cast<std::int64_t>(value)));
}

inline Real floorReal(Real x) {
    const double value = x.toDouble();
    if (!(std::fabs(value) < realDetail::firstAlwaysWhole)) {
        return x;
    }
    double whole = static_cast<double>(static_cast<std::int64_t>(value));
    if (whole > value) {
        whole -= 1.0;
    }
    return realDetail::wholeResult(whole);
}

inline Order compareReal(Real a, Real b) {
    if (a.toDouble() < b.toDouble()) {
        return Order::less;
    }
    if (a.toDouble() > b.toDouble()) {
        return Order::greater;
    }
    return Order::equal;
}

inline bool isNonZero(Real x) {
    return x.toDouble() != 0.0;
}

inline Real operator+(Real a, Real b) {
    return addReal(a, b);
}
inline Real operator-(Real a, Real b) {
    return subtractReal(a, b);
}
inline Real operator*(Real a, Real b) {
    return multiplyReal(a, b);
}
inline Real operator/(Real a, Real b) {
    return divideReal(a, b);
}
inline bool operator==(Real a, Real b) {
    return compareReal(a, b) == Order::equal;
}
inline std::partial_ordering operator<=>(Real a, Real b) {
    switch (compareReal(a, b)) {
    case Order::less:
        return std::partial_ordering::less;
    case Order::equal:
        return std::partial_ordering::equivalent;
    case Order::greater:
        return std::partial_ordering::greater;
    }
    return std::partial_ordering::unordered;
}

} // namespace amort
