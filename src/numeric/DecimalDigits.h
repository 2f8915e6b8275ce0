#pragma once

#include "numeric/Real.h"

#include <string>

namespace amort {

// The decimal form of a value, the intermediate of both number-to-text conversions: the
// magnitude is `digits` read as a whole number times 10^exponent.
struct DecimalForm {
    bool negative = false;
    std::string digits = "0"; // 1 to 9 digits, no leading zero; "0" for zero
    int exponent = 0;

    int digitCount() const { return static_cast<int>(digits.size()); }
    // The number of digits before the decimal point (0 or less for a magnitude below 1).
    int placesBeforePoint() const { return digitCount() + exponent; }
    bool isZero() const { return digits == "0"; }
};

// The first digit step: the magnitude scaled by 10^t into 2^24 .. about 3.3e8 and rounded to a
// whole number (ties to even), t chosen from the exponent byte alone. Eight or nine digits.
DecimalForm decimalDigits(Real x);
// The scale t of the first digit step for an exponent byte from 1 to 255.
int decimalScale(int exponentByte);

// The second digit step: the digits rounded to `keep` significant digits (keep >= 0), the first
// dropped digit deciding (5 or more goes up, carrying leftward), then trailing zeros moved into
// the exponent.
DecimalForm roundToDigits(DecimalForm form, int keep);

} // namespace amort
