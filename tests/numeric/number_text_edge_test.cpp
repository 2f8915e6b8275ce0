#include "numeric/DecimalDigits.h"
#include "numeric/NumberText.h"
#include "numeric/Real.h"

#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

struct TextCase {
    Real value;
    std::string expected;
};

Real nearest(double value) {
    return roundToReal(value);
}
Real fromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return Real::fromBytes({b0, b1, b2, b3});
}

TEST(NumberToText, WritesTheSignThenUpToSevenSignificantDigits) {
    const TextCase cases[] = {
        {nearest(0), " 0"},
        {nearest(9.5), " 9.5"},
        {nearest(30), " 30"},
        {nearest(1986), " 1986"},
        {nearest(0.095), " .095"},
        {nearest(-0.5), "-.5"},
        {divideReal(nearest(1), nearest(3)), " .3333333"},
        {divideReal(nearest(2), nearest(3)), " .6666667"},
        {nearest(1234567.5), " 1234568"},
        {nearest(10000000), " 1E+07"},
        {nearest(12345678), " 1.234568E+07"},
        {nearest(0.0000001), " .0000001"},
        {nearest(0.00000015), " 1.5E-07"},
        {fromBytes(0xFF, 0xFF, 0x7F, 0xFF), " 1.701412E+38"},
        {fromBytes(0x00, 0x00, 0x00, 0x01), " 2.938736E-39"},
        {fromBytes(0x00, 0x00, 0x80, 0x01), "-2.938736E-39"},
        {nearest(-1234567), "-1234567"},
        {nearest(9999999.5), " 1E+07"}, // the carry out of the first digit
        {nearest(100), " 100"},
        {nearest(-0.000123), "-.000123"},
        {nearest(1.5e20), " 1.5E+20"},
        {nearest(0x1p100), " 1.267651E+30"},  // 1.2676506002e30, scaled exactly
        {nearest(0x1p-100), " 7.888609E-31"}, // 7.8886090522e-31
        // Far from the exact scales the power of ten enters cut to 32 bits, which leaves the
        // first digits of these two one unit below the exact ones, 54596025 and 4143056450...:
        // the exactly rounded figures would end in 3 and 7.
        {fromBytes(0x9A, 0xCC, 0x6D, 0x01), " 5.459602E-39"},
        {nearest(4143056450224128.0), " 4.143056E+15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberToText(c.value).bytes(), c.expected) << c.expected;
    }
}

TEST(FormatAmount, FillsThePictureOfSixPlacesAndTwoDecimals) {
    const TextCase cases[] = {
        {nearest(0), "     0.00"},
        {nearest(0.5), "     0.50"},
        {nearest(-0.5), "    -0.50"},
        {nearest(88.85), "    88.85"},
        {nearest(123456.78), "123456.78"},
        {nearest(-123456.78), "%-123456.78"},
        {nearest(999999.99), "%1000000.00"},
        {nearest(1234567890), "%1234567940.00"},
        {nearest(0.004), "     0.00"},
        {nearest(-0.004), "    -0.00"},
        {nearest(0.125), "     0.13"},
        {nearest(2.675), "     2.68"},
        {nearest(0.015), "     0.01"},
        {nearest(0.055), "     0.06"},
        {nearest(99999.995), " 99999.99"},
        {nearest(1.5e10), "% 15000.00E+06"},
        {nearest(-1e9), "%-10000.00E+05"},
        {nearest(0.006), "     0.01"},  // K = 0 rounds up to the digit 1 above the first
        {nearest(0.005), "     0.00"},  // the Real is 0.0049999998...
        {nearest(0.0001), "     0.00"}, // far below a cent: the digits stay as they are
        {nearest(-99999.99), "-99999.99"},
        {nearest(1e38), "% 10000.00E+34"},
        {nearest(0x1p100), "% 12676.51E+26"},
        {fromBytes(0xFF, 0xFF, 0x7F, 0xFF), "% 17014.12E+34"}, // both ends of the range
        {fromBytes(0xFF, 0xFF, 0xFF, 0xFF), "%-17014.12E+34"},
        {fromBytes(0x00, 0x00, 0x00, 0x01), "     0.00"},
        {fromBytes(0x00, 0x00, 0x80, 0x01), "    -0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatAmount(c.value).bytes(), c.expected) << c.expected;
    }
}

TEST(DecimalScale, BringsEveryBinadeToEightOrNineDigits) {
    struct ScaleCase {
        int firstExponentByte;
        int lastExponentByte;
        int scale;
    };
    const ScaleCase cases[] = {
        {1, 1, 46},    {119, 119, 11}, {120, 123, 10}, {124, 126, 9},  {127, 129, 8},
        {130, 133, 7}, {134, 136, 6},  {137, 139, 5},  {140, 143, 4},  {144, 146, 3},
        {147, 149, 2}, {150, 152, 1},  {153, 156, 0},  {157, 159, -1}, {255, 255, -30},
    };
    for (const auto& c : cases) {
        for (int e = c.firstExponentByte; e <= c.lastExponentByte; ++e) {
            EXPECT_EQ(decimalScale(e), c.scale) << "exponent byte " << e;
        }
    }
}

} // namespace
} // namespace amort
