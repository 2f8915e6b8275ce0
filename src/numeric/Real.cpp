#include "numeric/Real.h"

#include "numeric/Fault.h"

#include <cmath>

namespace amort {

namespace {

// The smallest magnitude of a Real.
constexpr double smallestMagnitude = 0x1p-128;
// Below 2^-126 (realDetail::smallestNormalFloat) a float loses significand bits (it goes
// subnormal), so the rounding is done on a copy scaled up into the float's normal range; scaling
// by a power of two is exact both ways.
constexpr double overflowMagnitude = 0x1p127;
constexpr double tinyScaleUp = 0x1p64;
constexpr double tinyScaleDown = 0x1p-64;
// The far-operand rule (Real.h): operands whose exponent bytes are further apart than this are not
// added.
constexpr int farExponentDistance = 24;

Real negate(Real x) {
    return Real::exact(-x.toDouble());
}

// The sum of a and b by the far-operand rule and nearest rounding; the exponent byte of zero is 0,
// far from most values, and the sum with a zero is the other operand either way.
Real exactSum(Real a, Real b) {
    const int distance = a.exponentByte() - b.exponentByte();
    if (distance > farExponentDistance) {
        return a;
    }
    if (distance < -farExponentDistance) {
        return b;
    }
    return roundToReal(a.toDouble() + b.toDouble());
}

} // namespace

namespace realDetail {

// Everything the inline conversion leaves: zero, magnitudes up to 2^-126, results the float
// rounds to 2^127 and beyond, and NaN or infinity handed in (overflow).
Real roundOutsideFloatRange(double exact) {
    const double magnitude = std::fabs(exact);
    if (magnitude < smallestMagnitude) {
        return Real{};
    }
    if (magnitude < smallestNormalFloat) {
        const auto scaled = static_cast<float>(exact * tinyScaleUp);
        return Real::exact(static_cast<double>(scaled) * tinyScaleDown);
    }
    if (magnitude < overflowMagnitude) {
        const auto rounded = static_cast<double>(static_cast<float>(exact));
        if (std::fabs(rounded) < overflowMagnitude) {
            return Real::exact(rounded);
        }
    }
    throw Fault{FaultKind::overflow};
}

// The exact path of the operations, for whatever the inline check sends here. Each operand is
// exactly a double; a sum of operands at most 24 places apart has at most 49 bits and a product
// 48, both exact in a double; a double quotient, rounded once to 53 bits, cannot change the
// rounding to 24 bits that follows (53 >= 2 * 24 + 2).
Real slowAdd(Real a, Real b) {
    return exactSum(a, b);
}

Real slowSubtract(Real a, Real b) {
    return exactSum(a, negate(b));
}

Real slowMultiply(Real a, Real b) {
    return roundToReal(a.toDouble() * b.toDouble());
}

Real slowDivide(Real a, Real b) {
    if (!isNonZero(b)) {
        throw Fault{FaultKind::divisionByZero};
    }
    return roundToReal(a.toDouble() / b.toDouble());
}

// Only the two lowest binades come here: magnitudes below 1.
Real slowTruncate(Real /*x*/) {
    return Real{};
}

Real slowFloor(Real x) {
    return x.toDouble() < 0 ? Real::exact(-1) : Real{};
}

Order slowCompare(Real a, Real b) {
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (x < y) {
        return Order::less;
    }
    return x > y ? Order::greater : Order::equal;
}

} // namespace realDetail

} // namespace amort
