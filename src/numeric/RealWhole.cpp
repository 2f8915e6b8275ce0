#include "numeric/Fault.h"
#include "numeric/Real.h"

#include <cmath>
#include <cstdint>

namespace amort {

namespace {

// nearestWhole must stay strictly inside these bounds: its result is a 16-bit whole number.
constexpr double nearestWholeBelow = -32768.5;
constexpr double nearestWholeAbove = 32767.5;

// A whole-number result of a Real is exactly a double (at most 24 bits), but may be -0.0,
// which is not a value the program stores.
Real wholeResult(double whole) {
    return Real::exact(whole == 0.0 ? 0.0 : whole);
}

} // namespace

Real floorReal(Real x) {
    return wholeResult(std::floor(x.toDouble()));
}

Real truncateReal(Real x) {
    return wholeResult(std::trunc(x.toDouble()));
}

std::int16_t nearestWhole(Real x) {
    const double value = x.toDouble();
    if (!(value > nearestWholeBelow && value < nearestWholeAbove)) {
        throw Fault{FaultKind::overflow};
    }
    // std::round goes away from zero at exactly one half, as required.
    return static_cast<std::int16_t>(std::round(value));
}

Real wholeToReal(std::int16_t n) {
    return Real::exact(n);
}

Order compareReal(Real a, Real b) {
    if (a.toDouble() < b.toDouble()) {
        return Order::less;
    }
    if (a.toDouble() > b.toDouble()) {
        return Order::greater;
    }
    return Order::equal;
}

bool isNonZero(Real x) {
    return x.toDouble() != 0.0;
}

} // namespace amort
