#include "numeric/DecimalDigits.h"

#include "numeric/ExactInteger.h"
#include "numeric/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace amort {

namespace {

constexpr double log10Of2 = 0.301029995663981195;
// A Real with exponent byte E and 24-bit significand M is M * 2^(E - significandBias).
using numberFormat::exponentBias;
constexpr int significandBias = numberFormat::realSignificandScale;
constexpr double significandScale = 0x1p24;
// A product M * 5^t shifted down by this many bits or more no longer fits 128 bits whole; its
// lower half is folded into the sticky bit first.
constexpr int halfWidth = 64;

// M * 10^t * 2^e = M * 5^t * 2^(e + t), rounded to a whole number, for t >= 0.
Uint128 scaleUp(std::uint32_t significand, int binaryExponent, int scale) {
    const Uint128 five = powerOfFive(scale);
    const int shift = binaryExponent + scale;
    if (shift >= 0) {
        return (Uint128{significand} * five) << shift;
    }
    if (-shift < halfWidth) {
        // The result is below 2^29, so the product is below 2^(29 + 63): it fits.
        return shiftRightToNearest(Uint128{significand} * five, -shift);
    }
    const Uint128 lowProduct = Uint128{significand} * static_cast<std::uint64_t>(five);
    const Uint128 highProduct =
        Uint128{significand} * static_cast<std::uint64_t>(five >> halfWidth) +
        (lowProduct >> halfWidth);
    const bool lowBitsSet = static_cast<std::uint64_t>(lowProduct) != 0;
    return shiftRightToNearest(highProduct, -shift - halfWidth, lowBitsSet);
}

// M * 2^e / 10^|t| = M * 2^(e - |t|) / 5^|t| rounded to a whole number, for t < 0, where
// e - |t| is never negative and the numerator stays below 2^97.
Uint128 scaleDown(std::uint32_t significand, int binaryExponent, int scale) {
    return divideToNearest(Uint128{significand} << (binaryExponent + scale), powerOfFive(-scale));
}

} // namespace

int decimalScale(int exponentByte) {
    // The smallest t with 2^(E - 129) * 10^t >= 2^24, that is 10^t >= 2^(153 - E). No power of
    // two but 1 is a power of ten, so the product is never within rounding of a whole number.
    return static_cast<int>(std::ceil((significandBias + 1 - exponentByte) * log10Of2));
}

// The scale is formed exactly for every exponent byte. For scales within 0 to 10 this is the
// product of the exact power of ten; beyond them a power of ten cut to 32 bits would leave the
// last digit one unit off for some values, and exact integer arithmetic costs no more here, so
// every figure is the correctly rounded one.
DecimalForm decimalDigits(Real x) {
    const double value = x.toDouble();
    DecimalForm form;
    if (value == 0.0) {
        return form;
    }
    form.negative = value < 0.0;
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    const auto significand = static_cast<std::uint32_t>(fraction * significandScale);
    const int exponentByte = binaryExponent + exponentBias;
    const int scale = decimalScale(exponentByte);
    const int exponentOfSignificand = exponentByte - significandBias;
    const Uint128 scaled = scale >= 0 ? scaleUp(significand, exponentOfSignificand, scale)
                                      : scaleDown(significand, exponentOfSignificand, scale);
    std::array<char, DecimalForm::maxDigits> text{};
    const auto written =
        std::to_chars(text.begin(), text.end(), static_cast<std::uint64_t>(scaled));
    form.setDigits({text.data(), static_cast<std::size_t>(written.ptr - text.data())});
    form.exponent = -scale;
    return form;
}

void DecimalForm::setDigits(std::string_view digits) {
    count_ = static_cast<int>(std::min(digits.size(), digits_.size()));
    std::copy_n(digits.begin(), count_, digits_.begin());
}

void DecimalForm::keepFirst(int count) {
    count_ = std::clamp(count, 0, count_);
}

// A carry out of the first digit puts a 1 in front, so the form then briefly holds one digit
// more than it was given.
void DecimalForm::addOneInLastPlace() {
    for (int place = count_ - 1; place >= 0; --place) {
        if (digits_[place] != '9') {
            ++digits_[place];
            return;
        }
        digits_[place] = '0';
    }
    std::copy_backward(digits_.begin(), digits_.begin() + count_, digits_.begin() + count_ + 1);
    digits_[0] = '1';
    ++count_;
}

void DecimalForm::moveTrailingZerosToExponent() {
    while (count_ > 1 && digits_[count_ - 1] == '0') {
        --count_;
        ++exponent;
    }
}

DecimalForm roundToDigits(DecimalForm form, int keep) {
    const int dropped = form.digitCount() - keep;
    if (dropped > 0) {
        const bool goesUp = form.digitAt(keep) >= '5';
        form.keepFirst(keep);
        form.exponent += dropped;
        if (goesUp) {
            form.addOneInLastPlace();
        } else if (form.digitCount() == 0) {
            const bool negative = form.negative;
            form = DecimalForm{};
            form.negative = negative;
        }
    }
    form.moveTrailingZerosToExponent();
    return form;
}

} // namespace amort
