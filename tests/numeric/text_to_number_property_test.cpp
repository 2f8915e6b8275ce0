// Where the digits and the exponent make every step exact but the last, the conversions give the
// binary value nearest the decimal one. The reference rounds the exact ratio with integer
// arithmetic of its own.
#include "numeric/LongReal.h"
#include "numeric/TextToNumber.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace amort {
namespace {

__extension__ using Wide = unsigned __int128;

#ifdef NDEBUG
constexpr int sampleCount = 200'000;
#else
constexpr int sampleCount = 10'000;
#endif

// A binary value significand * 2^exponent with the significand of exactly `bits` bits.
struct Binary {
    std::uint64_t significand;
    int exponent;
};

Wide powerOfFive(int n) {
    Wide power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 5;
    }
    return power;
}

// The nearest `bits`-bit value to numerator / denominator (numerator nonzero), ties to even.
Binary nearestOfRatio(Wide numerator, Wide denominator, int bits) {
    int exponent = 0;
    bool sticky = false;
    const Wide top = Wide{1} << (bits + 1);
    while (numerator / denominator >= top) {
        sticky = sticky || (numerator & 1) != 0;
        numerator >>= 1;
        ++exponent;
    }
    while (numerator / denominator < top / 2) {
        numerator <<= 1;
        --exponent;
    }
    // bits + 1 quotient bits: the lowest is the guard bit.
    const Wide quotient = numerator / denominator;
    sticky = sticky || numerator % denominator != 0;
    auto significand = static_cast<std::uint64_t>(quotient >> 1);
    if ((quotient & 1) != 0 && (sticky || (significand & 1U) != 0)) {
        ++significand;
    }
    if (significand == std::uint64_t{1} << bits) {
        significand >>= 1;
        ++exponent;
    }
    return {significand, exponent + 1};
}

// digits * 10^decimalExponent = digits * 5^e * 2^e: the power of two goes into the exponent.
Binary nearestOfDecimal(std::uint64_t digits, int decimalExponent, int bits) {
    const int magnitude = std::abs(decimalExponent);
    Binary nearest = decimalExponent >= 0
                         ? nearestOfRatio(Wide{digits} * powerOfFive(magnitude), 1, bits)
                         : nearestOfRatio(digits, powerOfFive(magnitude), bits);
    nearest.exponent += decimalExponent;
    return nearest;
}

// The digits written with the point at a random place and the exponent that makes up for it,
// lower- or upper-case E or D, and random blanks: every text reads as digits * 10^exponent.
std::string numberText(std::mt19937_64& random, bool negative, std::uint64_t digits, int exponent) {
    std::string mantissa = std::to_string(digits);
    const int point =
        std::uniform_int_distribution<int>(0, static_cast<int>(mantissa.size()))(random);
    const int shownExponent = exponent + static_cast<int>(mantissa.size()) - point;
    mantissa.insert(static_cast<std::size_t>(point), 1, '.');
    const char* letters[] = {"E", "e", "D", "d"};
    const char* letter = letters[random() % 4];
    std::string text = (negative ? "-" : "") + mantissa + letter + std::to_string(shownExponent);
    if (random() % 2 == 0) {
        text.insert(random() % (text.size() + 1), 1, ' ');
    }
    return text;
}

struct Sample {
    bool negative;
    std::uint64_t digits;
    int exponent;
    std::string text;
};

// Below 2^126, so that no rounding can reach the overflow at 2^127.
bool withinRange(std::uint64_t digits, int exponent) {
    return exponent <= 0 || Wide{digits} * powerOfFive(exponent) < Wide{1} << (126 - exponent);
}

Sample randomSample(std::mt19937_64& random, std::uint64_t digitLimit, int exponentLimit) {
    Sample sample{};
    sample.negative = random() % 2 == 0;
    do {
        sample.digits = std::uniform_int_distribution<std::uint64_t>(1, digitLimit - 1)(random);
        sample.exponent = std::uniform_int_distribution<int>(-exponentLimit, exponentLimit)(random);
    } while (!withinRange(sample.digits, sample.exponent));
    sample.text = numberText(random, sample.negative, sample.digits, sample.exponent);
    return sample;
}

TEST(TextToNumberProperty, LongValueIsTheNearestOfTheDecimal) {
    std::mt19937_64 random(1986);
    constexpr std::uint64_t digitLimit = std::uint64_t{1} << 56;
    constexpr int exponentLimit = 24;
    constexpr int longBits = 56;
    constexpr int longBias = 184;
    int failures = 0;
    for (int i = 0; i < sampleCount && failures < 10; ++i) {
        const Sample s = randomSample(random, digitLimit, exponentLimit);
        const LongReal value = textToNumber(Text(s.text));
        const Binary expected = nearestOfDecimal(s.digits, s.exponent, longBits);
        if (value.significand() != expected.significand ||
            value.exponentByte() - longBias != expected.exponent ||
            value.isNegative() != s.negative) {
            ++failures;
            ADD_FAILURE() << '"' << s.text << "\" is not the nearest LongReal";
        }
    }
}

TEST(TextToNumberProperty, AnswerIsTheNearestRealOfTheDecimal) {
    std::mt19937_64 random(407);
    constexpr std::uint64_t digitLimit = std::uint64_t{1} << 24;
    constexpr int exponentLimit = 10;
    constexpr int realBits = 24;
    int failures = 0;
    for (int i = 0; i < sampleCount && failures < 10; ++i) {
        const Sample s = randomSample(random, digitLimit, exponentLimit);
        const NumberAnswer answer = answerToReal(Text(s.text));
        const Binary expected = nearestOfDecimal(s.digits, s.exponent, realBits);
        const double magnitude =
            std::ldexp(static_cast<double>(expected.significand), expected.exponent);
        if (answer.status != NumberAnswer::Status::accepted ||
            answer.value.toDouble() != (s.negative ? -magnitude : magnitude)) {
            ++failures;
            ADD_FAILURE() << '"' << s.text << "\" is not the nearest Real";
        }
    }
}

} // namespace
} // namespace amort
