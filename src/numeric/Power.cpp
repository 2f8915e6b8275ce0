#include "numeric/Fault.h"
#include "numeric/NumberFormat.h"
#include "numeric/Real.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace amort {

namespace {

using RealBytes = std::array<std::uint8_t, 4>;

// The coefficients of the approximations, as stored. log2 of m in [0.5, 1) is P(m) / Q(m).
constexpr std::array<RealBytes, 4> logNumeratorBytes{{
    {0x9A, 0xF7, 0x19, 0x83}, // 4.8114748
    {0x24, 0x63, 0x43, 0x83}, // 6.10585213
    {0x75, 0xCD, 0x8D, 0x84}, // -8.86266041
    {0xA9, 0x7F, 0x83, 0x82}, // -2.05466676
}};
constexpr std::array<RealBytes, 4> logDenominatorBytes{{
    {0x00, 0x00, 0x00, 0x81}, // 1
    {0xE2, 0xB0, 0x4D, 0x83}, // 6.42784214
    {0x0A, 0x72, 0x11, 0x83}, // 4.54517078
    {0xF4, 0x04, 0x35, 0x7F}, // 0.353553414
}};
// 2^f for f in [0, 1).
constexpr std::array<RealBytes, 7> expBytes{{
    {0x7C, 0x88, 0x59, 0x74}, // 0.000207455771
    {0xE0, 0x97, 0x26, 0x77}, // 0.00127100572
    {0xC4, 0x1D, 0x1E, 0x7A}, // 0.00965065137
    {0x5E, 0x50, 0x63, 0x7C}, // 0.055496566
    {0x1A, 0xFE, 0x75, 0x7E}, // 0.240227133
    {0x18, 0x72, 0x31, 0x80}, // 0.693147182
    {0x00, 0x00, 0x00, 0x81}, // 1
}};

template <std::size_t count>
std::array<Real, count> realsFromBytes(const std::array<RealBytes, count>& table) {
    std::array<Real, count> reals{};
    for (std::size_t i = 0; i < count; ++i) {
        reals[i] = Real::fromBytes(table[i]);
    }
    return reals;
}

// ((c0 * x + c1) * x + c2) * x + ..., every product and sum rounded in this order.
template <std::size_t count> Real polynomial(const std::array<Real, count>& coefficients, Real x) {
    Real sum = coefficients[0];
    for (std::size_t i = 1; i < count; ++i) {
        sum = addReal(multiplyReal(sum, x), coefficients[i]);
    }
    return sum;
}

constexpr Real one = Real::exact(1.0);
constexpr Real zero{};
constexpr int mantissaExponentByte = numberFormat::exponentBias;
using numberFormat::largestExponentByte;
constexpr double expLimit = 128.0;
constexpr double expUnitBelow = 0x1p-24;
// Powers of a magnitude below this are worked by squaring; above it only by the logarithm.
constexpr double squaringLimit = 65536.0;
// A negative base needs a whole power; from here on a Real is always whole and its parity lost.
constexpr double negativeBaseLimit = 0x1p24;

[[noreturn]] void illegalFunctionCall() {
    throw Fault{FaultKind::illegalFunctionCall};
}

bool isPositive(Real x) {
    return x.toDouble() > 0.0;
}
bool isNegative(Real x) {
    return x.toDouble() < 0.0;
}
Real magnitudeOf(Real x) {
    return Real::exact(std::fabs(x.toDouble()));
}

// x to the whole power n, by squaring from the lowest bit of n upward; the squaring stops as
// soon as no higher bit remains, so no square is formed that the result does not use.
Real wholePower(Real x, std::uint32_t n) {
    Real result = one;
    Real square = x;
    while (true) {
        if ((n & 1U) != 0) {
            result = multiplyReal(result, square);
        }
        n >>= 1U;
        if (n == 0) {
            return result;
        }
        square = multiplyReal(square, square);
    }
}

// The power for a magnitude of y below 65536: whole part by squaring, fraction by logarithm.
Real squaringPower(Real x, Real y) {
    const Real whole = truncateReal(y);
    const Real fraction = subtractReal(y, whole);
    const Real fractionPower =
        isNonZero(fraction) ? exp2Real(multiplyReal(fraction, log2Real(x))) : one;
    const auto n = static_cast<std::uint32_t>(std::fabs(whole.toDouble()));
    if (n == 0) {
        return fractionPower;
    }
    const Real wholePart = wholePower(x, n);
    if (isNegative(y)) {
        return divideReal(fractionPower, wholePart);
    }
    return isNonZero(fraction) ? multiplyReal(wholePart, fractionPower) : wholePart;
}

// The power for a magnitude of y of 65536 or more, by logarithm alone.
Real logarithmPower(Real x, Real y) {
    if (isPositive(x)) {
        return exp2Real(multiplyReal(y, log2Real(x)));
    }
    const double power = y.toDouble();
    if (std::fabs(power) >= negativeBaseLimit || std::trunc(power) != power) {
        illegalFunctionCall();
    }
    const Real result = exp2Real(multiplyReal(y, log2Real(magnitudeOf(x))));
    const bool odd = std::fmod(power, 2.0) != 0.0;
    return odd ? Real::exact(-result.toDouble()) : result;
}

} // namespace

Real powerReal(Real base, Real exponent) {
    if (!isNonZero(exponent)) {
        return one;
    }
    if (!isNonZero(base)) {
        if (isNegative(exponent)) {
            throw Fault{FaultKind::divisionByZero};
        }
        return zero;
    }
    if (std::fabs(exponent.toDouble()) < squaringLimit) {
        return squaringPower(base, exponent);
    }
    return logarithmPower(base, exponent);
}

Real log2Real(Real x) {
    static const auto numerator = realsFromBytes(logNumeratorBytes);
    static const auto denominator = realsFromBytes(logDenominatorBytes);
    if (!isPositive(x)) {
        illegalFunctionCall();
    }
    if (x == one) {
        return zero;
    }
    const int exponent = x.exponentByte();
    // x = m * 2^k with m in [0.5, 1): m is x with the exponent byte 128.
    auto mantissaBytes = x.toBytes();
    mantissaBytes[3] = mantissaExponentByte;
    const Real mantissa = Real::fromBytes(mantissaBytes);
    const Real ratio =
        divideReal(polynomial(numerator, mantissa), polynomial(denominator, mantissa));
    return addReal(ratio, wholeToReal(static_cast<std::int16_t>(exponent - mantissaExponentByte)));
}

Real exp2Real(Real z) {
    static const auto coefficients = realsFromBytes(expBytes);
    const double power = z.toDouble();
    if (std::fabs(power) >= expLimit) {
        if (power < 0.0) {
            return zero;
        }
        throw Fault{FaultKind::overflow};
    }
    if (std::fabs(power) < expUnitBelow) {
        return one;
    }
    const Real whole = floorReal(z);
    const Real fraction = subtractReal(z, whole);
    const Real fractionPower = isNonZero(fraction) ? polynomial(coefficients, fraction) : one;
    // Scaling by 2^w is adding w to the exponent byte.
    const int wholeSteps = nearestWhole(whole);
    const int exponent = fractionPower.exponentByte() + wholeSteps;
    if (exponent > largestExponentByte) {
        throw Fault{FaultKind::overflow};
    }
    if (exponent <= 0) {
        return zero;
    }
    return Real::exact(std::ldexp(fractionPower.toDouble(), wholeSteps));
}

} // namespace amort
