// The figures written into a caller's buffer: the same characters as the Text forms, never more
// than longestFigure of them, nothing written past figureCapacity.
#include "numeric/NumberText.h"
#include "numeric/Real.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

constexpr char untouched = '\x7F';

Real nearest(double value) {
    return roundToReal(value);
}

struct FormCase {
    Real value;
    const char* amount; // formatAmount's nine-character field, or wider with its "%"
    const char* free;   // numberToText, with its sign character
};

// One value of every form: zero, below a cent, cents, the picture's edges, "%" whole and
// exponent forms, the free form's positional and exponent forms, both ends of the range.
const FormCase formCases[] = {
    {nearest(0), "     0.00", " 0"},
    {nearest(0.004), "     0.00", " .004"},
    {nearest(-0.004), "    -0.00", "-.004"},
    {nearest(0.125), "     0.13", " .125"},
    {nearest(2.675), "     2.68", " 2.675"},
    {nearest(88.85), "    88.85", " 88.85"},
    {nearest(-0.5), "    -0.50", "-.5"},
    {nearest(99999.995), " 99999.99", " 99999.99"},
    {nearest(123456.78), "123456.78", " 123456.8"},
    {nearest(-123456.78), "%-123456.78", "-123456.8"},
    {nearest(-123456789), "%-123456792.00", "-1.234568E+08"},
    {nearest(999999.99), "%1000000.00", " 1000000"},
    {nearest(1234567890), "%1234567940.00", " 1.234568E+09"},
    {nearest(1.5e10), "% 15000.00E+06", " 1.5E+10"},
    {nearest(-1e9), "%-10000.00E+05", "-1E+09"},
    {nearest(12345678), "%12345678.00", " 1.234568E+07"},
    {nearest(0.00000015), "     0.00", " 1.5E-07"},
    {nearest(-1234567), "%-1234567.00", "-1234567"},
    {divideReal(nearest(1), nearest(3)), "     0.33", " .3333333"},
    {Real::fromBytes({0xFF, 0xFF, 0x7F, 0xFF}), "% 17014.12E+34", " 1.701412E+38"},
    {Real::fromBytes({0xFF, 0xFF, 0xFF, 0xFF}), "%-17014.12E+34", "-1.701412E+38"},
    {Real::fromBytes({0x00, 0x00, 0x00, 0x01}), "     0.00", " 2.938736E-39"},
    {Real::fromBytes({0x00, 0x00, 0x80, 0x01}), "    -0.00", "-2.938736E-39"},
};

template <class Into> std::string writtenInto(Into into, Real value, std::size_t& length) {
    std::array<char, figureCapacity + 8> buffer{};
    buffer.fill(untouched);
    length = into(value, buffer.data());
    EXPECT_LE(length, longestFigure);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(figureCapacity),
                            buffer.end(), [](char c) { return c == untouched; }))
        << "written past the room of a figure";
    return {buffer.data(), std::min(length, buffer.size())};
}

TEST(FigureInto, FormatAmountIntoWritesTheCharactersOfFormatAmount) {
    std::size_t longest = 0;
    for (const FormCase& sample : formCases) {
        std::size_t length = 0;
        EXPECT_EQ(writtenInto(formatAmountInto, sample.value, length), sample.amount);
        EXPECT_EQ(formatAmount(sample.value).bytes(), sample.amount);
        longest = std::max(longest, length);
    }
    EXPECT_EQ(longest, longestFigure) << "the longest figure is as long as it says";
}

TEST(FigureInto, NumberToTextIntoWritesTheCharactersOfNumberToText) {
    for (const FormCase& sample : formCases) {
        std::size_t length = 0;
        EXPECT_EQ(writtenInto(numberToTextInto, sample.value, length), sample.free);
        EXPECT_EQ(numberToText(sample.value).bytes(), sample.free);
    }
}

} // namespace
} // namespace amort
