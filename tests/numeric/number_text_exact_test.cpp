// formatAmount and numberToText against a reference written apart from the program's digit code:
// the exact decimal value of the Real from its bytes, then the two roundings the figures are made
// of, in plain integer arithmetic.
#include "numeric/NumberText.h"
#include "numeric/Real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace amort {
namespace {

__extension__ using Wide = unsigned __int128;

#ifdef NDEBUG
constexpr int randomRealCount = 1'000'000;
constexpr int centStride = 1;
#else
constexpr int randomRealCount = 20'000; // the sanitizer builds run the same checks, fewer of them
constexpr int centStride = 97;
#endif

Wide power(unsigned base, int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

Wide divideHalfEven(Wide numerator, Wide denominator) {
    Wide quotient = numerator / denominator;
    const Wide twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

// The first digits of a Real with E from 120 to 156: its exact value M * 2^e scaled by 10^t
// into [2^24, 10^9), rounded half-even, with t the smallest scale that reaches 2^24 from the
// bottom of the Real's binade.
struct ReferenceDigits {
    bool negative;
    std::uint64_t digits; // N
    int scale;            // t: the value is about N * 10^-t
};

// From the bottom of the binade, 2^(E - 129): the smallest t that brings it to 2^24 or more,
// that is 10^t >= 2^(153 - E), or 5^t >= 2^(153 - E - t).
int scaleOf(int exponentByte) {
    int scale = 0;
    const auto below = [&](int t) { // 5^t < 2^(153 - E - t), where 5^t < 2^128
        const int bits = 153 - exponentByte - t;
        return bits > 0 && (bits >= 128 || power(5, t) < (Wide{1} << bits));
    };
    while (below(scale)) {
        ++scale;
    }
    while (exponentByte - 153 > 0 && power(10, 1 - scale) <= (Wide{1} << (exponentByte - 153))) {
        --scale;
    }
    return scale;
}

ReferenceDigits referenceDigits(Real x) {
    const auto bytes = x.toBytes();
    const std::uint32_t significand = 0x800000U | (std::uint32_t{bytes[2] & 0x7FU} << 16) |
                                      (std::uint32_t{bytes[1]} << 8) | bytes[0];
    const int exponentByte = bytes[3];
    const int binaryExponent = exponentByte - 152;
    const int scale = scaleOf(exponentByte);
    // The exact value as X * 10^decimalExponent.
    Wide exact = significand;
    int decimalExponent = 0;
    if (binaryExponent >= 0) {
        exact <<= binaryExponent;
    } else {
        exact *= power(5, -binaryExponent);
        decimalExponent = binaryExponent;
    }
    const int shift = decimalExponent + scale;
    const Wide scaled =
        shift >= 0 ? exact * power(10, shift) : divideHalfEven(exact, power(10, -shift));
    return {(bytes[2] & 0x80U) != 0, static_cast<std::uint64_t>(scaled), scale};
}

std::string twoDigits(std::uint64_t value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "######.##" for a whole number of cents: right-aligned in nine characters, or whole behind
// "%" when longer. Written from the right, digit by digit.
std::string centsPicture(bool negative, std::uint64_t cents) {
    std::array<char, 24> chars{};
    std::size_t first = chars.size();
    const auto put = [&](char c) {
        chars[--first] = c;
    };
    put(static_cast<char>('0' + cents % 10));
    put(static_cast<char>('0' + cents / 10 % 10));
    put('.');
    std::uint64_t whole = cents / 100;
    do {
        put(static_cast<char>('0' + whole % 10));
        whole /= 10;
    } while (whole != 0);
    if (negative) {
        put('-');
    }
    const std::size_t length = chars.size() - first;
    if (length > 9) {
        put('%');
    }
    while (chars.size() - first < 9) {
        put(' ');
    }
    return {chars.data() + first, chars.size() - first};
}

std::string referenceAmount(Real x) {
    const ReferenceDigits d = referenceDigits(x);
    std::uint64_t cents = 0;
    if (d.scale >= 3) {
        const auto unit = static_cast<std::uint64_t>(power(10, d.scale - 2));
        cents = (d.digits + unit / 2) / unit; // the first digit dropped decides
    } else {
        cents = d.digits * static_cast<std::uint64_t>(power(10, 2 - d.scale));
    }
    return centsPicture(d.negative, cents);
}

std::string referenceFreeForm(const ReferenceDigits& d) {
    const int digitCount = static_cast<int>(std::to_string(d.digits).size());
    const auto unit = static_cast<std::uint64_t>(power(10, digitCount - 7));
    std::uint64_t kept = (d.digits + unit / 2) / unit;
    int exponent = digitCount - 7 - d.scale; // the value is kept * 10^exponent
    while (kept % 10 == 0) {
        kept /= 10;
        ++exponent;
    }
    const std::string digits = std::to_string(kept);
    const int before = static_cast<int>(digits.size()) + exponent;
    std::string text(1, d.negative ? '-' : ' ');
    if (exponent < -7 || before > 7) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        const int shown = before - 1;
        text += std::string("E") + (shown < 0 ? "-" : "+") + twoDigits(shown < 0 ? -shown : shown);
    } else if (before <= 0) {
        text += "." + std::string(-before, '0') + digits;
    } else if (exponent >= 0) {
        text += digits + std::string(exponent, '0');
    } else {
        text += digits.substr(0, before) + "." + digits.substr(before);
    }
    return text;
}

std::string referenceFreeForm(Real x) {
    return referenceFreeForm(referenceDigits(x));
}

Real randomReal(std::mt19937_64& random, int firstExponentByte, int lastExponentByte) {
    const auto bits = static_cast<std::uint32_t>(random());
    const auto exponentByte = static_cast<std::uint8_t>(
        std::uniform_int_distribution<int>(firstExponentByte, lastExponentByte)(random));
    return Real::fromBytes({static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                            static_cast<std::uint8_t>(bits >> 16), exponentByte});
}

TEST(NumberTextExact, RandomRealsOfExactScaleMatchTheExactDecimalReference) {
    std::mt19937_64 random(19860407);
    int mismatches = 0;
    for (int i = 0; i < randomRealCount && mismatches < 10; ++i) {
        const Real x = randomReal(random, 120, 156); // scales 10 down to 0
        const std::string amount = formatAmount(x).bytes();
        const std::string free = numberToText(x).bytes();
        if (amount != referenceAmount(x) || free != referenceFreeForm(x)) {
            ++mismatches;
            ADD_FAILURE() << x.toDouble() << ": \"" << amount << "\" \"" << free
                          << "\", expected \"" << referenceAmount(x) << "\" \""
                          << referenceFreeForm(x) << '"';
        }
    }
}

// Outside the exact scales (below 2^-9 and from 2^28 up) the first digits are those of the
// product with the power of ten cut to its first 32 significant bits: 10^t = cut * 2^q plus a
// rest below 2^q, cut from 2^31 to 2^32 - 1.
ReferenceDigits cutReferenceDigits(Real x) {
    const auto bytes = x.toBytes();
    const std::uint32_t significand = 0x800000U | (std::uint32_t{bytes[2] & 0x7FU} << 16) |
                                      (std::uint32_t{bytes[1]} << 8) | bytes[0];
    const int binaryExponent = bytes[3] - 152;
    const ReferenceDigits exact{(bytes[2] & 0x80U) != 0, 0, scaleOf(bytes[3])};
    Wide cut = 0;
    int q = 0;
    if (exact.scale >= 0) {
        // 10^t = 5^t * 2^t, and 5^46 still fits
        cut = power(5, exact.scale);
        q = exact.scale;
        while (cut >= (Wide{1} << 32)) {
            cut >>= 1;
            ++q;
        }
        while (cut < (Wide{1} << 31)) {
            cut <<= 1;
            --q;
        }
    } else {
        // 10^t = 2^t / 5^|t| = floor(2^s / 5^|t|) * 2^(t - s) plus a rest, 32 bits
        const Wide divisor = power(5, -exact.scale);
        int s = 0;
        while ((Wide{1} << s) / divisor < (Wide{1} << 31)) {
            ++s;
        }
        cut = (Wide{1} << s) / divisor;
        q = exact.scale - s;
    }
    // N = M * cut * 2^(e + q), rounded half-even; the shift is always to the right here.
    const int shift = -(binaryExponent + q);
    const Wide product = Wide{significand} * cut;
    return {exact.negative, static_cast<std::uint64_t>(divideHalfEven(product, Wide{1} << shift)),
            exact.scale};
}

std::uint64_t unitsApart(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : b - a;
}

// The far scales of both ends: the free form from the digits of the cut product, which are at
// most one unit away from the exactly rounded ones, and that only now and then.
TEST(NumberTextExact, FarRealsShowTheDigitsOfTheCutPowerOfTen) {
    std::mt19937_64 random(1987);
    const int count = randomRealCount / 10;
    int offByOne = 0;
    int mismatches = 0;
    for (int i = 0; i < count && mismatches < 10; ++i) {
        const Real x = i % 2 == 0 ? randomReal(random, 157, 255) : randomReal(random, 1, 119);
        const ReferenceDigits cut = cutReferenceDigits(x);
        // The exact reference reaches its products from the exponent byte 120 up.
        if (x.exponentByte() >= 120) {
            const std::uint64_t apart = unitsApart(cut.digits, referenceDigits(x).digits);
            EXPECT_LE(apart, 1U) << x.toDouble();
            offByOne += apart == 1 ? 1 : 0;
        }
        const std::string free = numberToText(x).bytes();
        if (free != referenceFreeForm(cut)) {
            ++mismatches;
            ADD_FAILURE() << x.toDouble() << ": \"" << free << "\", expected \""
                          << referenceFreeForm(cut) << '"';
        }
    }
    EXPECT_GT(offByOne, 0) << "the cut power of ten must be the one used";
    EXPECT_LT(offByOne, count / 2 / 20) << "one unit off only now and then";
}

// The Real nearest cents / 100, by integer division: 25 quotient bits and the remainder decide
// the 24th bit, ties to even.
Real nearestRealOfCents(std::uint64_t cents) {
    if (cents == 0) {
        return Real{};
    }
    // The smallest shift that gives 25 quotient bits: cents * 2^shift reaches 100 * 2^24.
    constexpr std::uint64_t leastDividend = std::uint64_t{100} << 24;
    int shift = std::max(0, static_cast<int>(std::bit_width(leastDividend)) - 1 -
                                static_cast<int>(std::bit_width(cents)));
    while ((cents << shift) < leastDividend) {
        ++shift;
    }
    const std::uint64_t quotient = (cents << shift) / 100;
    const bool sticky = (cents << shift) % 100 != 0;
    std::uint64_t significand = quotient >> 1;
    if ((quotient & 1U) != 0 && (sticky || (significand & 1U) != 0)) {
        ++significand;
    }
    return Real::exact(std::ldexp(static_cast<double>(significand), 1 - shift));
}

TEST(NumberTextExact, EveryCentAmountShowsItsOwnCents) {
    constexpr std::uint64_t lastCents = 9'999'999; // 99999.99
    int mismatches = 0;
    for (std::uint64_t cents = 0; cents <= lastCents && mismatches < 10; cents += centStride) {
        const std::string expected = centsPicture(false, cents);
        const std::string shown = formatAmount(nearestRealOfCents(cents)).bytes();
        if (shown != expected) {
            ++mismatches;
            ADD_FAILURE() << cents << " cents show as \"" << shown << '"';
        }
    }
    EXPECT_EQ(formatAmount(nearestRealOfCents(lastCents)).bytes(), " 99999.99");
}

} // namespace
} // namespace amort
