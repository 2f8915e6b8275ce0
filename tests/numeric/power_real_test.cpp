/*
 * Checks powerReal, and log2Real and exp2Real on their own, against fixed results. Powers are
 * compared as the four bytes of a Real, lowest significand byte first, so the expected values
 * include the error that rounding builds up on the way and are not always the Real nearest the
 * exact power. Failing calls run inside faultOf, which hands back the fault kind to compare.
 */
#include "numeric/Fault.h"
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <gtest/gtest.h>

namespace amort {
namespace {

using test::faultOf;
using testing::hexBytes;
using testing::realFromHex;

// The monthly growth factor of a 9.5% loan: 1 + 0.095 / 12.
constexpr const char* growthBytes = "6A 03 01 81";

TEST(PowerRealTest, GrowthFactorOfTheExampleLoan) {
    const Real rate = realFromHex("5C 8F 42 7D"); // the Real nearest 0.095
    EXPECT_EQ(hexBytes(addReal(Real::exact(1.0), divideReal(rate, Real::exact(12.0)))),
              growthBytes);
}

struct PowerCase {
    const char* base;
    const char* exponent;
    const char* expected;
    const char* what;
};

// Exponents are Reals too: 00 00 34 89 is 0.703125 * 2^9 = 360, and B4 in place of 34 sets the
// sign bit. 360 is 256 + 64 + 32 + 8, so the order in which these factors are multiplied and
// rounded shows in the last bytes. A change that makes a power more accurate still breaks these
// rows.
const PowerCase powerCases[] = {
    // Every squaring rounded, in order from the lowest bit: the exact power is 17.094998.
    {growthBytes, "00 00 34 89", "D6 C2 08 85", "growth^360 is 17.095135"},
    {growthBytes, "00 00 B4 89", "B0 99 6F 7C", "growth^-360 is 1 / (growth^360)"},
    {"00 00 00 82", "00 00 00 80", "F3 04 35 81", "2^0.5"},
    {"00 00 20 84", "00 00 20 82", "28 1D 1E 89", "10^2.5 is 316.22778"},
    {"00 00 80 82", "00 00 40 82", "00 00 80 84", "(-2)^3 is -8"},
    {"00 00 00 82", "00 00 80 82", "00 00 00 7F", "2^-2 is 0.25"},
    {"00 00 40 82", "00 00 80 82", "39 8E 63 7D", "3^-2 is the Real nearest 1/9"},
    {"00 00 00 00", "00 00 00 00", "00 00 00 81", "0^0 is 1"},
    {"00 00 40 82", "00 00 00 00", "00 00 00 81", "3^0 is 1"},
    {"00 00 00 00", "00 00 20 83", "00 00 00 00", "0^5 is 0"},
    {"00 00 20 84", "00 00 18 86", "9A 76 16 FF", "10^38, not the Real nearest 10^38"},
    {"00 00 80 81", "80 00 00 91", "00 00 80 81", "(-1)^65537 is -1"},
    {"00 00 80 81", "00 00 00 91", "00 00 00 81", "(-1)^65536 is 1"},
    {"00 00 00 80", "00 50 43 91", "00 00 00 00", "0.5^100000 is too small"},
};

TEST(PowerRealTest, PowersFollowTheSquaringAndTheApproximations) {
    for (const auto& c : powerCases) {
        EXPECT_EQ(hexBytes(powerReal(realFromHex(c.base), realFromHex(c.exponent))), c.expected)
            << c.what;
    }
}

struct PowerFaultCase {
    const char* base;
    const char* exponent;
    FaultKind expected;
    const char* what;
};

// A negative base needs a whole exponent, and even a whole one is refused at 2^24, while 65537 is
// accepted above. Both large-exponent rows expect the illegal call, although the magnitudes would
// also overflow.
const PowerFaultCase powerFaultCases[] = {
    {"00 00 00 00", "00 00 80 81", FaultKind::divisionByZero, "0^-1"},
    {"00 00 80 82", "00 00 00 80", FaultKind::illegalFunctionCall, "(-2)^0.5"},
    {"00 00 20 84", "00 00 1C 86", FaultKind::overflow, "10^39"},
    {"00 00 00 82", "00 50 43 91", FaultKind::overflow, "2^100000"},
    {"00 00 80 82", "40 00 00 91", FaultKind::illegalFunctionCall, "(-2)^65536.5"},
    {"00 00 80 82", "00 00 00 99", FaultKind::illegalFunctionCall, "(-2)^(2^24)"},
};

TEST(PowerRealTest, FailingPowersThrowTheirFault) {
    for (const auto& c : powerFaultCases) {
        EXPECT_EQ(faultOf([&c] { powerReal(realFromHex(c.base), realFromHex(c.exponent)); }),
                  c.expected)
            << c.what;
    }
}

TEST(PowerRealTest, LogarithmOfOneIsZeroAndOfNoPositiveValueIllegal) {
    EXPECT_EQ(hexBytes(log2Real(Real::exact(1.0))), "00 00 00 00");
    // The last value is the negative Real closest to zero, so the sign alone must be enough to
    // refuse it.
    for (const double x : {0.0, -1.0, -0x1p-128}) {
        EXPECT_EQ(faultOf([x] { log2Real(Real::exact(x)); }), FaultKind::illegalFunctionCall) << x;
    }
}

struct ExpCase {
    double z;
    double expected;
};

TEST(PowerRealTest, ExpOfWholeAndTinyArguments) {
    // 2^(2^-25) differs from 1 by less than half a last unit, so it rounds to 1. At the low end
    // the result becomes zero from -128 on, without a fault, while -127 still gives its exact
    // power.
    const ExpCase cases[] = {
        {3.0, 8.0},    {-1.0, 0.5},   {0x1p-25, 1.0},     {-0x1p-25, 1.0},
        {-128.0, 0.0}, {-200.0, 0.0}, {-127.0, 0x1p-127}, {126.0, 0x1p126},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exp2Real(Real::exact(c.z)).toDouble(), c.expected) << c.z;
    }
    for (const double z : {128.0, 127.5, 0x1p100}) {
        EXPECT_EQ(faultOf([z] { exp2Real(Real::exact(z)); }), FaultKind::overflow) << z;
    }
}

} // namespace
} // namespace amort
