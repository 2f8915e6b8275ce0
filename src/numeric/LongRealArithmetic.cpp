#include "numeric/Fault.h"
#include "numeric/LongReal.h"
#include "numeric/NumberFormat.h"

#include <array>
#include <bit>
#include <cstdint>

namespace amort {

namespace {

// A full 112-bit product.
using Wide = numberFormat::Uint128;

constexpr int leadingBit = numberFormat::longSignificandBits - 1;
constexpr int wordBits = 64;
constexpr int significandScale = numberFormat::longSignificandScale;
using numberFormat::largestExponentByte;
constexpr std::uint64_t significandCarry = std::uint64_t{1} << (leadingBit + 1);
// The quotient of two 56-bit significands is formed with this many extra bits (58 or 59 bits
// in all), the remainder supplying the sticky bit.
constexpr int quotientExtraBits = 58;
// 10^55 has 183 bits.
constexpr int powerWords = 3;
constexpr int largestPowerOfTen = 55;
constexpr int largestDirectPowerOfTen = 38;
constexpr int smallPowerScale = 128;

int highestBit(Wide wide) {
    const auto high = static_cast<std::uint64_t>(wide >> wordBits);
    if (high != 0) {
        return 2 * wordBits - 1 - std::countl_zero(high);
    }
    return wordBits - 1 - std::countl_zero(static_cast<std::uint64_t>(wide));
}

// Nearest rounding on 56 bits for the exact value (wide + a little, when sticky) * 2^scale, wide
// nonzero. Too small (judged before rounding) is zero; 2^127 or more after rounding is overflow.
LongReal roundToLong(bool negative, Wide wide, int scale, bool sticky) {
    const int shift = highestBit(wide) - leadingBit;
    int exponent = scale + shift + significandScale;
    if (exponent < 1) {
        return LongReal{};
    }
    std::uint64_t significand = 0;
    if (shift <= 0) {
        significand = static_cast<std::uint64_t>(wide << -shift);
    } else {
        const Wide half = Wide{1} << (shift - 1);
        const Wide dropped = wide & ((Wide{1} << shift) - 1);
        significand = static_cast<std::uint64_t>(wide >> shift);
        if (numberFormat::roundsUp(dropped >= half, sticky || dropped != half,
                                   (significand & 1U) != 0)) {
            ++significand;
        }
    }
    if (significand == significandCarry) {
        significand >>= 1U;
        ++exponent;
    }
    if (exponent > largestExponentByte) {
        throw Fault{FaultKind::overflow};
    }
    return makeLongReal(negative, exponent, significand);
}

int unbiased(const LongReal& x) {
    return x.exponentByte() - significandScale;
}

// A whole number of up to 192 bits, enough for the powers of ten a LongReal is made from.
using PowerWords = std::array<std::uint64_t, powerWords>;

PowerWords exactPowerOfTen(int n) {
    constexpr std::uint64_t ten = 10;
    PowerWords words{1, 0, 0};
    for (int step = 0; step < n; ++step) {
        Wide carry = 0;
        for (auto& word : words) {
            const Wide product = Wide{word} * ten + carry;
            word = static_cast<std::uint64_t>(product);
            carry = product >> wordBits;
        }
    }
    return words;
}

// Rounds a multi-word whole number by its top 64 bits, the bits below them only sticky.
LongReal roundPowerWords(const PowerWords& words, int scale) {
    int top = powerWords - 1;
    while (top > 0 && words[top] == 0) {
        --top;
    }
    if (top == 0) {
        return roundToLong(false, words[0], scale, false);
    }
    const int lead = std::countl_zero(words[top]);
    const Wide pair = (Wide{words[top]} << wordBits) | words[top - 1];
    const auto window = static_cast<std::uint64_t>((pair << lead) >> wordBits);
    bool sticky = static_cast<std::uint64_t>(words[top - 1] << lead) != 0;
    for (int i = top - 2; i >= 0; --i) {
        sticky = sticky || words[i] != 0;
    }
    return roundToLong(false, window, scale + (top - 1) * wordBits + wordBits - lead, sticky);
}

LongReal computePowerOfTen(int n) {
    const int scale = n > largestDirectPowerOfTen ? -smallPowerScale : 0;
    return roundPowerWords(exactPowerOfTen(n), scale);
}

std::array<LongReal, largestPowerOfTen + 1> powersOfTen() {
    std::array<LongReal, largestPowerOfTen + 1> powers{};
    for (int n = 0; n <= largestPowerOfTen; ++n) {
        powers[n] = computePowerOfTen(n);
    }
    return powers;
}

} // namespace

LongReal LongReal::fromWhole(std::uint64_t whole, bool inexact) {
    // Dropped digits make the lowest bit count as set, so that a tie is no longer a tie.
    const std::uint64_t rounded = inexact ? (whole | 1U) : whole;
    if (rounded == 0) {
        return LongReal{};
    }
    return roundToLong(false, rounded, 0, false);
}

LongReal multiplyLongReal(const LongReal& a, const LongReal& b) {
    if (a.isZero() || b.isZero()) {
        return LongReal{};
    }
    const Wide product = Wide{a.significand()} * b.significand();
    return roundToLong(a.isNegative() != b.isNegative(), product, unbiased(a) + unbiased(b), false);
}

LongReal divideLongReal(const LongReal& a, const LongReal& b) {
    if (b.isZero()) {
        throw Fault{FaultKind::divisionByZero};
    }
    if (a.isZero()) {
        return LongReal{};
    }
    const Wide dividend = Wide{a.significand()} << quotientExtraBits;
    const Wide quotient = dividend / b.significand();
    const bool sticky = dividend % b.significand() != 0;
    return roundToLong(a.isNegative() != b.isNegative(), quotient,
                       a.exponentByte() - b.exponentByte() - quotientExtraBits, sticky);
}

LongReal longPowerOfTen(int n) {
    static const auto powers = powersOfTen();
    if (n < 0 || n > largestPowerOfTen) {
        throw Fault{FaultKind::illegalFunctionCall};
    }
    return powers[n];
}

} // namespace amort
