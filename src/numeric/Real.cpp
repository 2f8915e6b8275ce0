#include "numeric/Real.h"

#include "numeric/Fault.h"

#include <cmath>

namespace amort {

namespace {

// The smallest magnitude of a Real.
constexpr double smallestMagnitude = 0x1p-128;
// Below 2^-126 a float loses significand bits (it goes subnormal), so the rounding is done on a
// copy scaled up into the float's normal range; scaling by a power of two is exact both ways.
constexpr double smallestNormalFloat = 0x1p-126;
constexpr double tinyScaleUp = 0x1p64;
constexpr double tinyScaleDown = 0x1p-64;

} // namespace

// Zero, the magnitudes from 2^-128 to 2^-126, and everything that overflows (NaN and infinity
// handed in included) come here; the common range is rounded inline in roundToReal.
Real roundOutsideFloatRange(double exact) {
    const double magnitude = std::fabs(exact);
    if (magnitude < smallestMagnitude) {
        return Real{};
    }
    if (magnitude < smallestNormalFloat) {
        const auto scaled = static_cast<float>(exact * tinyScaleUp);
        return Real(static_cast<double>(scaled) * tinyScaleDown);
    }
    throw Fault{FaultKind::overflow};
}

Real realFromDouble(double value) {
    return roundToReal(value);
}

namespace realDetail {

void throwDivisionByZero() {
    throw Fault{FaultKind::divisionByZero};
}

} // namespace realDetail

} // namespace amort
