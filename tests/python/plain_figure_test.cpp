/*
 * Holds plainFigure against std::to_chars in fixed notation, which serves as the reference for
 * every digit, sign and rounding. A table fixes the expected texts of chosen values, and random
 * draws then compare the two over a wide range of sizes. Both helpers return strings of their own,
 * so nothing refers to their local buffers afterwards.
 */
#include "numeric/Real.h"
#include "python/PlainFigure.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace amort {
namespace {

std::string toCharsForm(double value, int decimals) {
    std::array<char, plainFigureCapacity> room{};
    const auto written = std::to_chars(room.data(), room.data() + room.size(), value,
                                       std::chars_format::fixed, decimals);
    // Also shows that plainFigureCapacity is enough for the value: to_chars reports an error when
    // the room is too small.
    EXPECT_EQ(written.ec, std::errc{});
    return {room.data(), written.ptr};
}

std::string plainOf(double value, int decimals) {
    PlainFigureRoom room{};
    return std::string(plainFigure(value, decimals, room));
}

struct PlainCase {
    double value;
    int decimals;
    const char* text;
};

// Ties go to even as to_chars has them; signs stay where the value rounds to zero.
const PlainCase plainCases[] = {
    {833.3300170898438, 2, "833.33"},
    {99955.7578125, 2, "99955.76"},
    {0.125, 2, "0.12"},
    {0.375, 2, "0.38"},
    {2.5, 0, "2"},
    {-0.0, 2, "-0.00"},
    {-0.001, 2, "-0.00"},
    {0.0, 0, "0"},
    {12345.0, 0, "12345"},
    {-4602089.0, 2, "-4602089.00"},
    {std::numeric_limits<double>::denorm_min(), 2, "0.00"},
};

TEST(PlainFigure, WritesAValueAsToCharsWritesItFixed) {
    for (const PlainCase& plain : plainCases) {
        EXPECT_EQ(plainOf(plain.value, plain.decimals), plain.text) << plain.value;
        EXPECT_EQ(plainOf(plain.value, plain.decimals), toCharsForm(plain.value, plain.decimals));
    }
}

// Reals of every size, the cents of the listings among them, and doubles of more bits, which
// take to_chars' own way.
TEST(PlainFigure, IsToCharsFormForAnyRealOrDouble) {
    // A fixed seed, so that a run can be repeated.
    std::mt19937_64 pick(19);
    std::uniform_real_distribution<double> magnitude(-12, 37);
    std::uniform_int_distribution<long> cents(-100000000, 100000000);
    for (int draw = 0; draw < 200000; ++draw) {
        const double wide = std::pow(10.0, magnitude(pick)) * (draw % 2 == 0 ? 1 : -1);
        // Whole cents from -1000000.00 to 1000000.00.
        const double cent = static_cast<double>(cents(pick)) / 100;
        // Four values a draw, each to 0 and 2 decimals: the wide and the cent value, both first
        // rounded to a Real and then with the double's full bits.
        for (const double value :
             {roundToReal(wide).toDouble(), roundToReal(cent).toDouble(), wide, cent}) {
            for (const int decimals : {0, 2}) {
                ASSERT_EQ(plainOf(value, decimals), toCharsForm(value, decimals))
                    << value << " to " << decimals;
            }
        }
    }
}

} // namespace
} // namespace amort
