#pragma once

#include "numeric/Real.h"

#include <array>
#include <string_view>

namespace amort {

// The decimal form of a value, the intermediate of both number-to-text conversions: the
// magnitude is the digits read as a whole number times 10^exponent.
class DecimalForm {
public:
    // Nine digits at most, and one more while a carry runs out of the first digit.
    static constexpr int maxDigits = 10;

    bool negative = false;
    int exponent = 0;

    // 1 to 9 digits, no leading zero; "0" for zero.
    std::string_view digits() const { return {digits_.data(), static_cast<std::size_t>(count_)}; }
    int digitCount() const { return count_; }
    // The digit at 0-based `index`, "0" beyond the last one.
    char digitAt(int index) const { return index < count_ ? digits_[index] : '0'; }
    // The number of digits before the decimal point (0 or less for a magnitude below 1).
    int placesBeforePoint() const { return count_ + exponent; }
    bool isZero() const { return count_ == 1 && digits_[0] == '0'; }

    void setDigits(std::string_view digits);
    void keepFirst(int count);
    void addOneInLastPlace();
    void moveTrailingZerosToExponent();

private:
    std::array<char, maxDigits> digits_{'0'};
    int count_ = 1;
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
