#pragma once

#include "numeric/Real.h"

#include <array>
#include <cstdint>

namespace amort {

// The wide type of text-to-number conversion: the Real layout in 8 bytes, 56-bit significand,
// value (2^55 + f) * 2^(E - 184); E = 0 is zero.
class LongReal {
public:
    constexpr LongReal() = default;
    static LongReal fromBytes(const std::array<std::uint8_t, 8>& bytes);
    // The LongReal nearest to a whole number (nearest rounding on 56 bits). When `inexact` is set
    // the number stands for a larger value whose lower digits were dropped: its lowest bit counts
    // as set (sticky) before rounding.
    static LongReal fromWhole(std::uint64_t whole, bool inexact = false);

    std::array<std::uint8_t, 8> toBytes() const;
    bool isZero() const { return exponent_ == 0; }
    bool isNegative() const { return negative_; }
    int exponentByte() const { return exponent_; }
    // The 56-bit significand with its leading 1 (bit 55); 0 for zero.
    std::uint64_t significand() const { return significand_; }
    LongReal negated() const;

private:
    bool negative_ = false;
    int exponent_ = 0;              // 0..255
    std::uint64_t significand_ = 0; // bit 55 set unless zero

    friend LongReal makeLongReal(bool negative, int exponent, std::uint64_t significand);
};

// Builds a LongReal from its parts (significand normalised, bit 55 set; exponent 1..255).
LongReal makeLongReal(bool negative, int exponent, std::uint64_t significand);

// LongReal arithmetic by nearest rounding on 56 bits, for the conversions of text to number. A
// result of 2^127 or more is Fault overflow; a nonzero result below 2^-128 is zero.
LongReal multiplyLongReal(const LongReal& a, const LongReal& b);
LongReal divideLongReal(const LongReal& a, const LongReal& b);
// The LongReal nearest to 10^n for 0 <= n <= 38 (exact up to 24); for 39 <= n <= 55, where 10^n
// has no LongReal, the one nearest to 10^n * 2^-128. Any other n is Fault illegalFunctionCall.
LongReal longPowerOfTen(int n);

Order compareLongReal(const LongReal& a, const LongReal& b);

} // namespace amort
