/*
 * Pins the byte layout, rounding and ordering of LongReal by comparing results with hex strings of
 * its eight bytes, significand from the lowest byte up and exponent byte last. Tables feed
 * fromWhole and compareLongReal, while longFromHex and hexBytes translate between strings and
 * values. Since bytes are compared, a result one unit off in the last place fails.
 */
#include "numeric/LongReal.h"
#include "numeric/real_test_support.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace amort {
namespace {

using testing::hexBytes;
using testing::longFromHex;

constexpr std::uint64_t bit(int n) {
    return std::uint64_t{1} << n;
}

struct WholeCase {
    std::uint64_t whole;
    // Set when nonzero digits below whole were dropped: the true value then lies slightly above
    // whole, so an apparent tie must round up.
    bool inexact;
    const char* expected;
    const char* what;
};

// A number of n bits gets exponent byte 0x80 + n, so 2^56 + 3, with 57 bits, gets B9. Its last
// unit is 2, which puts it half-way between 2^56 + 2 and 2^56 + 4; the latter has the even
// significand, hence low byte 02.
const WholeCase wholeCases[] = {
    {0, false, "00 00 00 00 00 00 00 00", "zero"},
    {1, false, "00 00 00 00 00 00 00 81", "one"},
    {13, false, "00 00 00 00 00 00 50 84", "thirteen"},
    {123456789, false, "00 00 00 A0 A2 79 6B 9B", "nine digits, exact"},
    {bit(56) - 1, false, "FF FF FF FF FF FF 7F B8", "56 bits, exact"},
    {bit(56) + 1, false, "00 00 00 00 00 00 00 B9", "a tie to the even neighbour below"},
    {bit(56) + 3, false, "02 00 00 00 00 00 00 B9", "a tie to the even neighbour above"},
    {bit(60) + bit(4), false, "00 00 00 00 00 00 00 BD", "a tie on 61 bits"},
    {bit(60) + bit(4), true, "01 00 00 00 00 00 00 BD", "dropped digits break the tie"},
    {1844505522384928769ULL, false, "00 00 00 00 00 C8 4C BD", "the largest digits taken in"},
    {~std::uint64_t{0}, false, "00 00 00 00 00 00 00 C1", "carry into a new exponent"},
};

TEST(LongRealTest, FromWholeRoundsToFiftySixBits) {
    for (const auto& c : wholeCases) {
        EXPECT_EQ(hexBytes(LongReal::fromWhole(c.whole, c.inexact)), c.expected) << c.what;
    }
}

TEST(LongRealTest, BytesRoundTripAndExponentZeroIsZero) {
    const char* values[] = {"00 00 00 00 00 00 00 81", "00 00 00 00 00 00 50 84",
                            "12 34 56 78 9A BC DE 01", "FF FF FF FF FF FF FF FF"};
    for (const char* bytes : values) {
        EXPECT_EQ(hexBytes(longFromHex(bytes)), bytes);
    }
    const LongReal junkZero = longFromHex("12 34 56 78 9A BC DE 00");
    EXPECT_TRUE(junkZero.isZero());
    EXPECT_EQ(hexBytes(junkZero), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(compareLongReal(junkZero, LongReal{}), Order::equal);
}

TEST(LongRealTest, PartsOfThirteen) {
    const LongReal thirteen = LongReal::fromWhole(13);
    EXPECT_EQ(thirteen.exponentByte(), 0x84);
    // 13 is binary 1101, and the shift by 52 puts its top bit at bit 55, the highest of 56. In the
    // bytes the sign takes the place of that bit, giving 50 for plus and D0 for minus.
    EXPECT_EQ(thirteen.significand(), std::uint64_t{13} << 52);
    EXPECT_FALSE(thirteen.isNegative());
    EXPECT_EQ(hexBytes(thirteen.negated()), "00 00 00 00 00 00 D0 84");
    EXPECT_EQ(hexBytes(makeLongReal(true, 0x84, std::uint64_t{13} << 52)),
              "00 00 00 00 00 00 D0 84");
    EXPECT_TRUE(LongReal{}.negated().isZero());
}

struct CompareCase {
    const char* a;
    const char* b;
    Order expected;
};

// Between two negative values the larger magnitude is the lesser, so the rows with one last bit
// set appear once for each sign.
const CompareCase compareCases[] = {
    {"00 00 00 00 00 00 00 81", "00 00 00 00 00 00 50 84", Order::less},    // 1 < 13
    {"00 00 00 00 00 00 50 84", "00 00 00 00 00 00 00 81", Order::greater}, // 13 > 1
    {"00 00 00 00 00 00 80 81", "00 00 00 00 00 00 00 00", Order::less},    // -1 < 0
    {"00 00 00 00 00 00 00 00", "00 00 00 00 00 00 80 81", Order::greater}, // 0 > -1
    {"00 00 00 00 00 00 D0 84", "00 00 00 00 00 00 80 81", Order::less},    // -13 < -1
    {"01 00 00 00 00 00 00 81", "00 00 00 00 00 00 00 81", Order::greater}, // last bit
    {"01 00 00 00 00 00 80 81", "00 00 00 00 00 00 80 81", Order::less},
    {"00 00 00 00 00 00 50 84", "00 00 00 00 00 00 50 84", Order::equal},
};

TEST(LongRealTest, CompareGivesTheExactOrder) {
    for (const auto& c : compareCases) {
        EXPECT_EQ(compareLongReal(longFromHex(c.a), longFromHex(c.b)), c.expected)
            << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace amort
