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
    return realFromDouble(value);
}

// One value of every form: zero, below a cent, cents, the picture's edges, "%" whole and
// exponent forms, the free form's positional and exponent forms, both ends of the range.
const Real formCases[] = {
    nearest(0),
    nearest(0.004),
    nearest(-0.004),
    nearest(0.125),
    nearest(2.675),
    nearest(88.85),
    nearest(-0.5),
    nearest(99999.995),
    nearest(123456.78),
    nearest(-123456.78),
    nearest(-123456789),
    nearest(999999.99),
    nearest(1234567890),
    nearest(1.5e10),
    nearest(-1e9),
    nearest(12345678),
    nearest(0.00000015),
    nearest(-1234567),
    divideReal(nearest(1), nearest(3)),
    Real::fromBytes({0xFF, 0xFF, 0x7F, 0xFF}),
    Real::fromBytes({0xFF, 0xFF, 0xFF, 0xFF}),
    Real::fromBytes({0x00, 0x00, 0x00, 0x01}),
    Real::fromBytes({0x00, 0x00, 0x80, 0x01}),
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
    for (const Real value : formCases) {
        std::size_t length = 0;
        EXPECT_EQ(writtenInto(formatAmountInto, value, length), formatAmount(value).bytes());
        longest = std::max(longest, length);
    }
    EXPECT_EQ(longest, longestFigure) << "the longest figure is as long as it says";
}

TEST(FigureInto, NumberToTextIntoWritesTheCharactersOfNumberToText) {
    for (const Real value : formCases) {
        std::size_t length = 0;
        EXPECT_EQ(writtenInto(numberToTextInto, value, length), numberToText(value).bytes());
    }
}

} // namespace
} // namespace amort
