/*
 * Table-driven checks of the steps between Reals and whole numbers, and of the order of Reals.
 * Inputs that 24 bits hold go in through Real::exact; tables with decimals such as 1.4999999 go
 * through roundToReal first.
 */
#include "numeric/Fault.h"
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace amort {
namespace {

using test::faultOf;
using testing::hexBytes;

struct WholePartCase {
    double value;
    double floor;
    double truncated;
};

// 8388607.5 is 2^23 - 0.5, the largest Real with a fraction; the floor of its negative carries
// into the next power of two.
const WholePartCase wholePartCases[] = {
    {-2.5, -3.0, -2.0},
    {-0.25, -1.0, 0.0},
    {2.75, 2.0, 2.0},
    {-3.5, -4.0, -3.0},
    {7.0, 7.0, 7.0},
    {0.0, 0.0, 0.0},
    {8388607.5, 8388607.0, 8388607.0},
    {-8388607.5, -8388608.0, -8388607.0},
    {0x1p100, 0x1p100, 0x1p100},
    {-0x1p-128, -1.0, 0.0},
};

TEST(RealWholeTest, FloorAndTruncateDropTheFraction) {
    for (const auto& c : wholePartCases) {
        EXPECT_EQ(floorReal(Real::exact(c.value)).toDouble(), c.floor) << c.value;
        EXPECT_EQ(truncateReal(Real::exact(c.value)).toDouble(), c.truncated) << c.value;
    }
}

TEST(RealWholeTest, TruncatingANegativeFractionGivesTheOneZero) {
    // Compared as bytes, because a negative zero would equal 0.0 as a double.
    EXPECT_EQ(hexBytes(truncateReal(Real::exact(-0.25))), "00 00 00 00");
}

struct NearestCase {
    double value;
    int expected;
};

// 0x1.fffffep-2 is the last Real below one half: adding 0.5 in 24 bits would round up to 1, so a
// plain add-and-floor would fail here.
const NearestCase nearestCases[] = {
    {0.5, 1},         {2.5, 3},           {-2.5, -3},          {0x1.fffffep-2, 0}, // 0.49999997
    {-0.49999997, 0}, {1.4999999, 1},     {-32768.49, -32768}, {32767.49, 32767},
    {0.0, 0},         {-32768.0, -32768},
};

TEST(RealWholeTest, NearestWholeGoesAwayFromZeroAtHalf) {
    for (const auto& c : nearestCases) {
        EXPECT_EQ(nearestWhole(roundToReal(c.value)), c.expected) << c.value;
    }
}

TEST(RealWholeTest, NearestWholeOutsideSixteenBitsIsOverflow) {
    // The limit applies after rounding: -32768.49 still gives -32768, while -32768.5 goes to
    // -32769 and 32767.5 to 32768, both out of range.
    for (const double value : {32767.5, -32768.5, 40000.0, -1e10, 0x1p126}) {
        EXPECT_EQ(faultOf([value] { nearestWhole(Real::exact(value)); }), FaultKind::overflow)
            << value;
    }
}

TEST(RealWholeTest, WholeToRealIsExact) {
    for (const int n : {-32768, -1, 0, 1, 12, 32767}) {
        EXPECT_EQ(wholeToReal(static_cast<std::int16_t>(n)).toDouble(), n);
    }
    // -2^15 has a clear fraction, the sign bit 0x80 and exponent byte 0x81 + 15 = 0x90.
    EXPECT_EQ(hexBytes(wholeToReal(-32768)), "00 00 80 90");
}

struct CompareCase {
    double a;
    double b;
    Order expected;
};

// Among negatives the larger magnitude is the lesser; -0.5 and -0.75 share an exponent byte, so
// the fraction decides.
const CompareCase compareCases[] = {
    {0.0, 1e-38, Order::less},  {0.0, -1e-38, Order::greater}, {-1.0, 1.0, Order::less},
    {2.0, 1.5, Order::greater}, {-2.0, -1.5, Order::less},     {-0.5, -0.75, Order::greater},
    {54.0, 54.0, Order::equal}, {0.0, -0.0, Order::equal},     {1.0 + 0x1p-23, 1.0, Order::greater},
};

TEST(RealWholeTest, CompareGivesTheExactOrder) {
    for (const auto& c : compareCases) {
        const Real a = roundToReal(c.a);
        const Real b = roundToReal(c.b);
        EXPECT_EQ(compareReal(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(isNonZero(a), c.a != 0.0) << c.a;
    }
}

} // namespace
} // namespace amort
