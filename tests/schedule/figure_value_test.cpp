#include "numeric/Real.h"
#include "schedule/FigureValue.h"
#include "support/case_names.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace amort {
namespace {

std::string valueOf(Real x) {
    std::array<char, figureValueCapacity> text{};
    return {text.data(), figureValueInto(x, text.data())};
}

struct ValueCase {
    double value; // exactly a Real
    const char* text;
};

void PrintTo(const ValueCase& sample, std::ostream* out) {
    *out << sample.text;
}

const ValueCase valueCases[] = {
    {0.0, "0"},
    {1.0, "1"},
    {360.0, "360"},
    {100000.0, "100000"},
    {1498644.0, "1498644"},    // shown as %1498644.00
    {1851578.75, "1851578.8"}, // the nearest 24-bit value to 1851578.75 and to 1851578.8
    {-78.849998474121094, "-78.85"},
    {88.849998474121094, "88.85"},
    {0.0099999997764825821, "0.01"},
    {16777216.0, "16777216"},
    {1e20, "100000000000000000000"}, // the last power of ten written out
    {1.0000000200408773e21, "1e+21"},
    {1.0000000150474662e30, "1e+30"},
    {-1.7014117331926443e38, "-1.7014117e+38"}, // the largest magnitude of a Real
    {1.0000000116860974e-7, "0.0000001"},
    {9.9999997171806854e-9, "1e-08"},
    {0x1p-127, "5.877472e-39"}, // below a float's normal range, where a Real keeps 24 bits
    {0x1.fffffep-127, "1.1754943e-38"},
};

class FigureValue : public testing::TestWithParam<ValueCase> {};

TEST_P(FigureValue, IsTheShortestDecimalOfTheRealsValue) {
    EXPECT_EQ(valueOf(Real::exact(GetParam().value)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Figures, FigureValue, testing::ValuesIn(valueCases),
                         test::NamedBy<&ValueCase::text>{});

std::string exactOf(Real x) {
    std::array<char, figureExactCapacity> text{};
    return {text.data(), figureExactInto(x, text.data())};
}

const ValueCase exactCases[] = {
    {0.0, "0"},
    {1498644.0, "1498644"},
    {99955.7578125, "99955.7578125"}, // shown as 99955.76
    {-78.849998474121094, "-78.84999847412109375"},
    {0.0099999997764825821, "0.00999999977648258209228515625"},
    {1.0000000150474662e30, "1000000015047466219876688855040"},
    {0x1p-127, "0.00000000000000000000000000000000000000587747175411143753984368268611"
               "12283890933277838604376075437585313920862972736358642578125"},
};

class FigureExact : public testing::TestWithParam<ValueCase> {};

// Every digit to the last that is not zero: a reader of doubles takes it as exactly the value.
TEST_P(FigureExact, IsTheExactDecimalOfTheRealsValue) {
    const std::string text = exactOf(Real::exact(GetParam().value));
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Figures, FigureExact, testing::ValuesIn(exactCases),
                         test::NamedBy<&ValueCase::text>{});

// The significant digits of a written value: from its first nonzero digit to its last.
int significantDigits(const std::string& text) {
    std::string digits;
    for (const char code : text.substr(0, text.find('e'))) {
        if (code >= '0' && code <= '9') {
            digits += code;
        }
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? 0
                                      : static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

// The Real nearest to the decimal of `digits` significant digits nearest to x.
Real withDigits(Real x, int digits) {
    std::array<char, 40> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), x.toDouble(),
                                       std::chars_format::scientific, digits - 1);
    double back = 0.0;
    std::from_chars(text.data(), written.ptr, back);
    return roundToReal(back);
}

// Read back to the nearest Real, a value gives the Real it was written from, and one digit fewer
// would not: over seeded random Reals of every magnitude and cent amounts.
TEST(FigureValueRoundTrip, EveryValueReadsBackAsItsReal) {
    std::mt19937 generator(11);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_int_distribution<int> cents(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        std::array<std::uint8_t, 4> bytes{};
        const std::uint32_t random = bits(generator);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<std::uint8_t>(random >> (8 * k));
        }
        const Real x =
            (i % 2 == 0) ? Real::fromBytes(bytes) : roundToReal(cents(generator) / 100.0);
        const std::string text = valueOf(x);
        ASSERT_LE(text.size(), figureValueCapacity);
        double back = 0.0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(read.ptr, text.data() + text.size()) << text;
        ASSERT_TRUE(roundToReal(back) == x) << text << " from " << x.toDouble();
        const int digits = significantDigits(text);
        if (digits > 1) {
            ASSERT_FALSE(withDigits(x, digits - 1) == x) << text << " is not the shortest";
        }
    }
}

} // namespace
} // namespace amort
