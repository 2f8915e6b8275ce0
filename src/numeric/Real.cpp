#include "numeric/Real.h"

#include "numeric/Fault.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace amort {

namespace {

// The range of a Real: from 2^-128 up to just below 2^127.
constexpr double smallestMagnitude = 0x1p-128;
constexpr double overflowMagnitude = 0x1p127;
// Below this a float loses significand bits (it goes subnormal), so the rounding is done on a
// copy scaled up into the float's normal range; scaling by a power of two is exact both ways.
constexpr double smallestNormalFloat = 0x1p-126;
constexpr double tinyScaleUp = 0x1p64;
constexpr double tinyScaleDown = 0x1p-64;

// Rule S applies when the exponent bytes of the operands differ by more than this.
constexpr int farExponentDistance = 24;

[[noreturn]] void throwOverflow() {
    throw Fault{FaultKind::overflow};
}

// The rounding of a magnitude between 2^-128 and 2^-126, kept out of the common path.
[[gnu::noinline]] double roundTiny(double exact) {
    const auto scaled = static_cast<float>(exact * tinyScaleUp);
    return static_cast<double>(scaled) * tinyScaleDown;
}

// The biased exponent field of the double holding a Real. It differs from the exponent byte by
// a constant for every nonzero Real, and is 0 for zero, which is far from every nonzero Real;
// the sum with a zero is the other operand either way, so rule S may treat zero as far.
int doubleExponentField(Real x) {
    constexpr int fieldShift = 52;
    constexpr std::uint64_t fieldMask = 0x7FF;
    return static_cast<int>((std::bit_cast<std::uint64_t>(x.toDouble()) >> fieldShift) & fieldMask);
}

bool areFar(Real a, Real b) {
    const int distance = doubleExponentField(a) - doubleExponentField(b);
    return distance > farExponentDistance || distance < -farExponentDistance;
}

// Rule S: of two far operands the one of larger magnitude stands unchanged.
Real largerOfFar(Real a, Real b) {
    return doubleExponentField(a) > doubleExponentField(b) ? a : b;
}

Real negate(Real x) {
    return Real::exact(x.toDouble() == 0.0 ? 0.0 : -x.toDouble());
}

} // namespace

// The exact double -> float conversion of the hardware (SSE on x86-64, to nearest, ties to
// even) is rule R for every magnitude from 2^-126 up. The callers hand in exact values (a sum
// of at most 49 bits, a product of 48 bits) or a double quotient, whose single rounding to 53
// bits cannot change the rounding to 24 bits that follows (53 >= 2 * 24 + 2).
Real roundToReal(double exact) {
    const double magnitude = std::fabs(exact);
    if (magnitude < smallestMagnitude) {
        return Real{};
    }
    double rounded = 0.0;
    if (magnitude >= smallestNormalFloat) {
        rounded = static_cast<double>(static_cast<float>(exact));
    } else {
        rounded = roundTiny(exact);
    }
    // Written so that a NaN or an infinity handed in also counts as overflow.
    if (!(std::fabs(rounded) < overflowMagnitude)) {
        throwOverflow();
    }
    return Real(rounded);
}

Real realFromDouble(double value) {
    return roundToReal(value);
}

Real addReal(Real a, Real b) {
    if (areFar(a, b)) {
        return largerOfFar(a, b);
    }
    return roundToReal(a.toDouble() + b.toDouble());
}

Real subtractReal(Real a, Real b) {
    if (areFar(a, b)) {
        return largerOfFar(a, negate(b));
    }
    return roundToReal(a.toDouble() - b.toDouble());
}

Real multiplyReal(Real a, Real b) {
    return roundToReal(a.toDouble() * b.toDouble());
}

Real divideReal(Real a, Real b) {
    if (b.toDouble() == 0.0) {
        throw Fault{FaultKind::divisionByZero};
    }
    return roundToReal(a.toDouble() / b.toDouble());
}

} // namespace amort
