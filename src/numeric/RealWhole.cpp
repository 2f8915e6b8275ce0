#include "numeric/Fault.h"
#include "numeric/Real.h"

#include <cmath>
#include <cstdint>

namespace amort {

namespace {

// nearestWhole must stay strictly inside these bounds: its result is a 16-bit whole number.
constexpr double nearestWholeBelow = -32768.5;
constexpr double nearestWholeAbove = 32767.5;

} // namespace

std::int16_t nearestWhole(Real x) {
    const double value = x.toDouble();
    if (!(value > nearestWholeBelow && value < nearestWholeAbove)) {
        throw Fault{FaultKind::overflow};
    }
    // Half away from zero, without a library call: cut the magnitude plus one half. The double
    // sum cannot round across a whole number, since a Real below 2^15 is either exactly half-way
    // or at least 2^-26 away from it, far more than the sum's rounding error.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): exact here, see above
    const auto magnitude = static_cast<std::int16_t>(std::fabs(value) + 0.5);
    return static_cast<std::int16_t>(value < 0 ? -magnitude : magnitude);
}

Real wholeToReal(std::int16_t n) {
    return Real::exact(n);
}

} // namespace amort
