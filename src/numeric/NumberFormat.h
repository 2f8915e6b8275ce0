#pragma once

// The number format in one place, for the numeric files only: the layout constants of Real and
// LongReal, the wide integer their exact steps use, and the one round-half-even decision. Below
// them, checked when compiling, the hardware assumptions the Real's fast operations rest on.

#include <cfloat>
#include <cstdint>
#include <limits>

namespace amort::numberFormat {

// The compilers we build with have a 128-bit whole number; it holds a full 112-bit product.
__extension__ using Uint128 = unsigned __int128;

constexpr int byteBits = 8;
constexpr std::uint8_t signBit = 0x80;

// The exponent byte E: 0 is zero, 1 to 255 scale the significand. A value with E = 128 lies in
// [0.5, 1): it is 0.1bbb...b (binary) * 2^(E - exponentBias).
constexpr int largestExponentByte = 255;
constexpr int exponentBias = 128;

// Real: 24 significand bits, 23 of them stored, value (2^23 + f) * 2^(E - realSignificandScale).
constexpr int realSignificandBits = 24;
constexpr int realStoredBits = realSignificandBits - 1;
constexpr int realSignificandScale = exponentBias + realSignificandBits;

// LongReal: 56 significand bits, value (2^55 + f) * 2^(E - longSignificandScale).
constexpr int longSignificandBits = 56;
constexpr int longSignificandScale = exponentBias + longSignificandBits;

// From E = 3 up, the IEEE single of the same value has the same sign and stored bits and the
// biased exponent E - ieeeExponentOffset; E = 1 and 2 lie below the single's normal range.
constexpr int ieeeExponentOffset = 2;

// Rounding to nearest, ties to even, from what lies below the kept part: whether it is at least
// one half, whether it is other than exactly one half, and whether the kept part is odd.
constexpr bool roundsUp(bool halfOrMore, bool notExactlyHalf, bool keptIsOdd) {
    return halfOrMore && (notExactlyHalf || keptIsOdd);
}

// A Real is exactly a float (from E = 3) and exactly a double, and the fast operations are the
// hardware's own: they hold only for IEEE binary32 and binary64 rounding to nearest, evaluated in
// their own precision (no wider intermediate, as the x87 unit would keep).
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be IEEE binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE binary64");
static_assert(std::numeric_limits<float>::round_style == std::round_to_nearest,
              "float arithmetic must round to nearest");
static_assert(FLT_EVAL_METHOD == 0, "float and double must be evaluated in their own precision");
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "float and double of 4 and 8 bytes");
// The single's normal binades are those of the exponent bytes 3 to 255 and one more, the one
// from 2^127 up, which lies beyond the Real's range.
static_assert(std::numeric_limits<float>::max_exponent - std::numeric_limits<float>::min_exponent ==
                  largestExponentByte - ieeeExponentOffset,
              "the single's normal range must match the exponent bytes 3 to 255");
static_assert(std::numeric_limits<float>::min_exponent == ieeeExponentOffset + 1 - exponentBias,
              "the single's smallest normal binade must be that of the exponent byte 3");

} // namespace amort::numberFormat
