#pragma once

#include "numeric/NumberFormat.h"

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
// Two rules make every result, and the code names them:
//   - nearest rounding: the exact result of the operation on its operands becomes the nearest
//     Real; of two equally near, the one whose lowest significand bit is 0 (ties to even). A carry
//     out of the significand raises the exponent byte. LongReal rounds the same way on 56 bits.
//   - the far-operand rule, which comes first in sums and differences: when the operands'
//     exponent bytes differ by more than 24, the result is the operand of larger magnitude,
//     unchanged. It differs from nearest rounding only when the larger operand is a power of two,
//     the magnitudes are subtracted and the smaller lies strictly between a quarter and a half of
//     the larger's last-place unit: 1 - 0.75 * 2^-24 is 1, not 1 - 2^-24.
//
// Held as the bits of a float. For E from 3 to 255 they are the IEEE single of the same value,
// so the operations run on the hardware; the two binades below (E = 2 and 1, magnitudes from
// 2^-128 to 2^-126) take the float's two top exponent fields, 254 and 255, which no value of
// the Real's range uses otherwise. Zero is +0.
class Real {
public:
    constexpr Real() = default;

    // A Real from a double that is already exactly a Real (a constant written in the code).
    // Not a rounding: use roundToReal for arbitrary values.
    static constexpr Real exact(double value);
    static Real fromBytes(const std::array<std::uint8_t, 4>& bytes);

    std::array<std::uint8_t, 4> toBytes() const;
    constexpr double toDouble() const;
    constexpr int exponentByte() const;
    // The 24-bit significand M with its leading 1, the value being M * 2^(E - 152); 0 for zero.
    constexpr std::uint32_t significand() const;

    // The float the Real is held as, and the Real held as a float's bits; no check.
    constexpr float held() const { return value_; }
    static constexpr Real holding(float value) { return Real(value); }

private:
    constexpr explicit Real(float value) : value_(value) {}
    float value_ = 0.0F;
};

// The one rounding step: the Real nearest to `value` (ties to even), zero for a nonzero magnitude
// below 2^-128, Fault overflow from 2^127 up. As the last step of an operation, `value` must be
// the operation's exact result, or one already rounded only in ways that keep the nearest
// rounding (see the class); any other double gets the Real nearest to it.
Real roundToReal(double value);

Real powerReal(Real base, Real exponent);
Real log2Real(Real x);
Real exp2Real(Real z);
std::int16_t nearestWhole(Real x);
Real wholeToReal(std::int16_t n);
Real longToReal(const LongReal& value);

enum class Order { less, equal, greater };

namespace realDetail {

constexpr int fieldShift = numberFormat::realStoredBits;
constexpr std::uint32_t fieldMask = 0xFF;
constexpr std::uint32_t storedMask = (std::uint32_t{1} << fieldShift) - 1;
constexpr std::uint32_t signMask = 0x80000000;
constexpr std::uint32_t magnitudeMask = ~signMask;
// The float fields of the two lowest binades, and where the ordinary ones end.
constexpr std::uint32_t secondBinadeField = 254; // E = 2
constexpr std::uint32_t firstBinadeField = 255;  // E = 1
// Magnitude bits from here up are the two lowest binades: no ordinary Real reaches them.
constexpr std::uint32_t firstLowBinadeBits = secondBinadeField << fieldShift;

constexpr std::uint32_t bitsOf(Real x) {
    return std::bit_cast<std::uint32_t>(x.held());
}
constexpr std::uint32_t magnitudeBits(Real x) {
    return bitsOf(x) & magnitudeMask;
}
constexpr std::uint32_t fieldOf(std::uint32_t bits) {
    return (bits >> fieldShift) & fieldMask;
}

// The checks of the fast operations work on the floats themselves, so that the values stay in
// the floating-point registers. As float magnitudes the two lowest binades are held from 2^127 up
// or as NaN, which no ordinary Real reaches and which fails every comparison below.
constexpr float lowBinadesHeldFrom = 0x1p127F;
constexpr float smallestNormalFloat = 0x1p-126F;

inline bool areOrdinary(float a, float b) {
    return std::fabs(a) < lowBinadesHeldFrom && std::fabs(b) < lowBinadesHeldFrom;
}

// The hardware's result is a normal float above 2^-126 and below 2^127. Zero, a result of
// exactly 2^-126 (which a float may have rounded up from below, with fewer bits), anything beyond
// the range and the infinity or NaN of a division by zero fail it.
inline bool isOrdinaryResult(float result) {
    const float magnitude = std::fabs(result);
    return magnitude > smallestNormalFloat && magnitude < lowBinadesHeldFrom;
}

// Of two operands whose exponent bytes differ by more than 24 the sum is the operand of larger
// magnitude, unchanged (the far-operand rule); such sums take the slow path. Operands within a
// factor of 2^24 of each other are never that far apart (the larger would need an exponent 25 above
// the other's, and so at least 2^24 times its magnitude); the few just beyond the factor and every
// zero operand take the detour too, where the exact path gives them the same result.
inline bool areNear(float a, float b) {
    constexpr float nearFactor = 0x1p24F;
    const float aMagnitude = std::fabs(a);
    const float bMagnitude = std::fabs(b);
    return aMagnitude * nearFactor > bMagnitude && bMagnitude * nearFactor > aMagnitude;
}

// The operations by the exact path: operands as doubles, the exact result (or a quotient
// rounded once to 53 bits) rounded to a Real, with the far-operand rule, the range limits and the
// faults.
Real slowAdd(Real a, Real b);
Real slowSubtract(Real a, Real b);
Real slowMultiply(Real a, Real b);
Real slowDivide(Real a, Real b);
Real slowTruncate(Real x);
Real slowFloor(Real x);
Order slowCompare(Real a, Real b);
// The rounding of the magnitudes the float conversion does not round to nearest: zero, those
// below 2^-126 and overflow.
Real roundOutsideFloatRange(double exact);

// The values of the two lowest binades: M * 2^(E - 152) with E = 2 or 1.
constexpr double secondBinadeUnit = 0x1p-150;
constexpr double firstBinadeUnit = 0x1p-151;
constexpr double secondBinadeStart = 0x1p-127;

constexpr double lowBinadeValue(std::uint32_t bits) {
    const double magnitude =
        static_cast<double>((bits & storedMask) | (storedMask + 1)) *
        (fieldOf(bits) == secondBinadeField ? secondBinadeUnit : firstBinadeUnit);
    return (bits & signMask) != 0 ? -magnitude : magnitude;
}

// `exact` is a Real of one of those binades.
constexpr Real lowBinadeReal(double exact) {
    const double magnitude = exact < 0 ? -exact : exact;
    const bool second = magnitude >= secondBinadeStart;
    const auto significand =
        static_cast<std::uint32_t>(magnitude / (second ? secondBinadeUnit : firstBinadeUnit));
    const std::uint32_t field = second ? secondBinadeField : firstBinadeField;
    return Real::holding(std::bit_cast<float>((exact < 0 ? signMask : 0) | (field << fieldShift) |
                                              (significand & storedMask)));
}

// From 2^23 up every Real is a whole number; below, its whole part fits a 32-bit integer.
constexpr std::uint32_t firstAlwaysWholeBits = 0x4B000000; // 2^23

} // namespace realDetail

constexpr Real Real::exact(double value) {
    constexpr double smallestNormalFloat = 0x1p-126;
    const double magnitude = value < 0 ? -value : value;
    if (magnitude == 0.0) {
        return Real{};
    }
    if (magnitude >= smallestNormalFloat) {
        return Real(static_cast<float>(value));
    }
    return realDetail::lowBinadeReal(value);
}

constexpr double Real::toDouble() const {
    if (realDetail::magnitudeBits(*this) < realDetail::firstLowBinadeBits) {
        return static_cast<double>(value_);
    }
    return realDetail::lowBinadeValue(realDetail::bitsOf(*this));
}

constexpr int Real::exponentByte() const {
    constexpr int ordinaryOffset = numberFormat::ieeeExponentOffset;
    const auto field = static_cast<int>(realDetail::fieldOf(realDetail::bitsOf(*this)));
    if (field == 0) {
        return 0;
    }
    return field < static_cast<int>(realDetail::secondBinadeField)
               ? field + ordinaryOffset
               : static_cast<int>(realDetail::firstBinadeField) + 1 - field;
}

constexpr std::uint32_t Real::significand() const {
    const std::uint32_t bits = realDetail::bitsOf(*this);
    if ((bits & realDetail::magnitudeMask) == 0) {
        return 0;
    }
    return (bits & realDetail::storedMask) | (realDetail::storedMask + 1);
}

// The operations of the engine's inner loops are defined here, so that they inline there: a
// schedule spends most of its time in them. Each runs on the hardware, whose IEEE single
// arithmetic (to nearest, ties to even) is nearest rounding for every ordinary operand and result,
// and sends the rest to the exact path with one check.

inline Real addReal(Real a, Real b) {
    const float sum = a.held() + b.held();
    if (realDetail::areOrdinary(a.held(), b.held()) && realDetail::isOrdinaryResult(sum) &&
        realDetail::areNear(a.held(), b.held())) {
        return Real::holding(sum);
    }
    return realDetail::slowAdd(a, b);
}

inline Real subtractReal(Real a, Real b) {
    const float difference = a.held() - b.held();
    if (realDetail::areOrdinary(a.held(), b.held()) && realDetail::isOrdinaryResult(difference) &&
        realDetail::areNear(a.held(), b.held())) {
        return Real::holding(difference);
    }
    return realDetail::slowSubtract(a, b);
}

inline Real multiplyReal(Real a, Real b) {
    const float product = a.held() * b.held();
    if (realDetail::areOrdinary(a.held(), b.held()) && realDetail::isOrdinaryResult(product)) {
        return Real::holding(product);
    }
    return realDetail::slowMultiply(a, b);
}

// A zero divisor gives an infinity or a NaN, which fails the check: the exact path raises the
// fault.
inline Real divideReal(Real a, Real b) {
    const float quotient = a.held() / b.held();
    if (realDetail::areOrdinary(a.held(), b.held()) && realDetail::isOrdinaryResult(quotient)) {
        return Real::holding(quotient);
    }
    return realDetail::slowDivide(a, b);
}

// Cut through a 32-bit integer rather than std::trunc / std::floor, which are library calls on
// the baseline x86-64 instruction set; a whole part of zero converts to +0, never -0. Whole
// numbers from 2^23 up are their own whole part; the two lowest binades take the slow path.
inline Real truncateReal(Real x) {
    const std::uint32_t bits = realDetail::magnitudeBits(x);
    if (bits < realDetail::firstAlwaysWholeBits) {
        return Real::holding(static_cast<float>(static_cast<std::int32_t>(x.held())));
    }
    return bits < realDetail::firstLowBinadeBits ? x : realDetail::slowTruncate(x);
}

inline Real floorReal(Real x) {
    const std::uint32_t bits = realDetail::magnitudeBits(x);
    if (bits < realDetail::firstAlwaysWholeBits) {
        const auto whole = static_cast<float>(static_cast<std::int32_t>(x.held()));
        return Real::holding(whole > x.held() ? whole - 1.0F : whole);
    }
    return bits < realDetail::firstLowBinadeBits ? x : realDetail::slowFloor(x);
}

inline Order compareReal(Real a, Real b) {
    if (!realDetail::areOrdinary(a.held(), b.held())) {
        return realDetail::slowCompare(a, b);
    }
    if (a.held() < b.held()) {
        return Order::less;
    }
    return a.held() > b.held() ? Order::greater : Order::equal;
}

inline bool isNonZero(Real x) {
    return realDetail::magnitudeBits(x) != 0;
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

// The Real nearest a double: the hardware's double -> float conversion (to nearest, ties
// to even) is nearest rounding from 2^-126 up; the rest takes the exact path.
inline Real roundToReal(double value) {
    constexpr double smallestNormalFloat = 0x1p-126;
    constexpr double overflowMagnitude = 0x1p127;
    const double magnitude = value < 0 ? -value : value;
    // Only magnitudes a float can hold are converted: converting a larger one is undefined.
    if (magnitude > smallestNormalFloat && magnitude < overflowMagnitude) {
        const auto rounded = static_cast<float>(value);
        if (realDetail::isOrdinaryResult(rounded)) {
            return Real::holding(rounded);
        }
    }
    return realDetail::roundOutsideFloatRange(value);
}

} // namespace amort
