#pragma once

#include <array>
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
    int exponentByte() const;

private:
    constexpr explicit Real(double value) : value_(value) {}
    double value_ = 0.0;

    friend Real roundToReal(double exact);
};

// The one rounding step: the Real nearest to `exact` (ties to even), zero for a nonzero magnitude
// below 2^-128, Fault overflow from 2^127 up. `exact` must be the exact result of an operation or
// a value already rounded only in ways that keep rule R (see Real.cpp).
Real roundToReal(double exact);
// The Real nearest to an arbitrary double, by the same rules.
Real realFromDouble(double value);

Real addReal(Real a, Real b);
Real subtractReal(Real a, Real b);
Real multiplyReal(Real a, Real b);
Real divideReal(Real a, Real b);
Real powerReal(Real base, Real exponent);
Real log2Real(Real x);
Real exp2Real(Real z);
Real floorReal(Real x);
Real truncateReal(Real x);
std::int16_t nearestWhole(Real x);
Real wholeToReal(std::int16_t n);
Real longToReal(const LongReal& value);

enum class Order { less, equal, greater };
Order compareReal(Real a, Real b);
bool isNonZero(Real x);

inline Real operator+(Real a, Real b) { return addReal(a, b); }
inline Real operator-(Real a, Real b) { return subtractReal(a, b); }
inline Real operator*(Real a, Real b) { return multiplyReal(a, b); }
inline Real operator/(Real a, Real b) { return divideReal(a, b); }
inline bool operator==(Real a, Real b) { return compareReal(a, b) == Order::equal; }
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
