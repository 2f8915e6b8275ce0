#include "numeric/DecimalDigits.h"

#include "numeric/ExactInteger.h"
#include "numeric/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace amort {

namespace {

constexpr double log10Of2 = 0.301029995663981195;
// A Real with exponent byte E and 24-bit significand M is M * 2^(E - significandBias).
constexpr int significandBias = numberFormat::realSignificandScale;

// The scales of the exponent bytes 1 to 255.
constexpr int smallestScale = -30;
constexpr int largestScale = 46;
constexpr int cutBits = 32;

// A power of ten cut to its first 32 significant bits: 10^t is at least cut * 2^exponent and
// less than (cut + 1) * 2^exponent, with cut from 2^31 to 2^32 - 1.
struct CutPower {
    std::uint64_t cut;
    int exponent;
};

// 10^t = 5^t * 2^t: for t >= 0 the top 32 bits of 5^t (all of them up to 5^13), for t < 0 the
// first 32 bits of the quotient 2^s / 5^|t|, with s chosen to give exactly 32 bits.
CutPower cutPowerOfTen(int scale) {
    if (scale >= 0) {
        const Uint128 five = powerOfFive(scale);
        const int shift = bitLength(five) - cutBits;
        const Uint128 cut = shift >= 0 ? five >> shift : five << -shift;
        return {static_cast<std::uint64_t>(cut), scale + shift};
    }
    // 5^|t| lies in [2^(L - 1), 2^L), so 2^(31 + L) / 5^|t| lies in (2^31, 2^32).
    const Uint128 five = powerOfFive(-scale);
    const int shift = cutBits - 1 + bitLength(five);
    return {static_cast<std::uint64_t>((Uint128{1} << shift) / five), scale - shift};
}

const std::array<CutPower, largestScale - smallestScale + 1>& cutPowersOfTen() {
    static const auto powers = [] {
        std::array<CutPower, largestScale - smallestScale + 1> table{};
        for (int scale = smallestScale; scale <= largestScale; ++scale) {
            table.at(scale - smallestScale) = cutPowerOfTen(scale);
        }
        return table;
    }();
    return powers;
}

} // namespace

int decimalScale(int exponentByte) {
    // The smallest t with 2^(E - 129) * 10^t >= 2^24, that is 10^t >= 2^(153 - E). No power of
    // two but 1 is a power of ten, so the product is never within rounding of a whole number.
    return static_cast<int>(std::ceil((significandBias + 1 - exponentByte) * log10Of2));
}

// N = M * 2^e * 10^t rounded to a whole number, ties to even, with 10^t cut to 32 significant
// bits. For the scales 0 to 13 that power is exact, and so is N; beyond them N can be one unit
// away from the exactly rounded product in its last digit.
// The product of 24 and 32 bits is exact, and the result below 2^29 leaves at least 25 bits to
// shift away.
DecimalForm decimalDigits(Real x) {
    const double value = x.toDouble();
    DecimalForm form;
    if (value == 0.0) {
        return form;
    }
    form.negative = value < 0.0;
    const int exponentByte = x.exponentByte();
    const int scale = decimalScale(exponentByte);
    const CutPower& power = cutPowersOfTen()[scale - smallestScale];
    const int shift = significandBias - exponentByte - power.exponent;
    const Uint128 scaled = shiftRightToNearest(Uint128{x.significand()} * power.cut, shift);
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
