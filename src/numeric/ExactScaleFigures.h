#pragma once

#include "numeric/Real.h"

#include <cstddef>

namespace amort {

// The figures of the Reals whose decimal scale t lies from 0 to 10 (exponent bytes 120 to 156,
// magnitudes from 2^-9 up to 2^28): there 10^t is exact, so the first digit step is a product of
// whole numbers and one rounding shift, and the second a division by a power of ten, done as a
// multiplication by its reciprocal. Money figures all lie here. Same characters as the general
// conversions, for these values only.
constexpr int firstExactScaleByte = 120;
constexpr int lastExactScaleByte = 156;

inline bool hasExactScale(Real x) {
    const int exponentByte = x.exponentByte();
    return exponentByte >= firstExactScaleByte && exponentByte <= lastExactScaleByte;
}

// For hasExactScale(x) only; `out` has room for figureCapacity characters.
std::size_t formatAmountOfExactScale(Real x, char* out);
std::size_t numberToTextOfExactScale(Real x, char* out);

} // namespace amort
