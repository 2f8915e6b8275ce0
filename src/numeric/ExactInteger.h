#pragma once

#include "numeric/NumberFormat.h"

#include <cstdint>

namespace amort {

// Whole numbers of up to 128 bits, for the conversions that must form a product or a power of
// ten exactly before their one rounding.
using numberFormat::Uint128;

// 5^n for 0 <= n <= 55, the largest power of five below 2^128.
Uint128 powerOfFive(int n);
constexpr int largestPowerOfFive = 55;

// value / 2^shift rounded to the nearest whole number, ties to even. `stickyBelow` says that the
// exact value has further nonzero bits below the lowest bit of `value` (it was already cut).
// shift is from 0 to 127.
Uint128 shiftRightToNearest(Uint128 value, int shift, bool stickyBelow = false);

// The number of significant bits of value (0 for 0).
int bitLength(Uint128 value);

} // namespace amort
