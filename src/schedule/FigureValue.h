#pragma once

#include "numeric/Real.h"

#include <cstddef>

namespace amort {

// The longest text figureValueInto writes: "-1.2345678e-39", or twenty-one digits and a sign.
constexpr std::size_t figureValueCapacity = 24;

// A figure as the value behind it: the decimal with the fewest significant digits whose nearest
// 24-bit value is `x` ("1498644", "88.85", "0.1"), written to `out`, which must have room for
// figureValueCapacity characters; no terminating zero. Plain decimal notation from 1e-7 up to
// below 1e21, an exponent outside ("1e+30"), so that a spreadsheet and a JSON reader take it as
// the number it is. Returns the number of characters written.
std::size_t figureValueInto(Real x, char* out);

// The longest text figureExactInto writes: a sign, "0." and the 151 decimals of the smallest
// fraction a Real holds, or 39 digits of the largest whole number.
constexpr std::size_t figureExactCapacity = 160;

// A figure as the exact decimal of the value held ("99955.7578125"): every binary fraction has a
// finite decimal, and a reader of doubles takes this one as exactly the value, where the
// shortest decimal ("99955.76") is another double. Plain notation, no exponent; `out` must have
// room for figureExactCapacity characters. Returns the number of characters written.
std::size_t figureExactInto(Real x, char* out);

} // namespace amort
