/*
 * Checks add, subtract, multiply, divide and the conversion from double at the edges of Real:
 * ties, operands far apart, results too small and results too large. Table rows give operands as
 * doubles, which hold the 24 significant bits of a Real exactly, so the rounding under test is
 * that of the operation itself. apply picks the operation for both the result table and the fault
 * table; results are compared as bytes and failures as fault kinds.
 */
#include "numeric/Fault.h"
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace amort {
namespace {

using test::faultOf;
using testing::hexBytes;

enum class Operation { add, subtract, multiply, divide };

Real apply(Operation operation, Real a, Real b) {
    switch (operation) {
    case Operation::add:
        return addReal(a, b);
    case Operation::subtract:
        return subtractReal(a, b);
    case Operation::multiply:
        return multiplyReal(a, b);
    case Operation::divide:
        return divideReal(a, b);
    }
    // Reached only if operation holds none of the four enumerators; the function must still return
    // a value.
    return Real{};
}

// All 24 significand bits are set, so the last unit is 2^103. Half of it, 2^102, is the least
// addend that overflows, as the tie goes up to 2^127; adding 2^101 changes nothing.
constexpr double largest = 0x1.fffffep126; // bytes FF FF 7F FF
constexpr double smallest = 0x1p-128;      // bytes 00 00 00 01
// The Real nearest 0.1, significand CCCCCD. Three times that is 40265319, which needs two bits
// fewer: 10066329.75 rounds to 10066330, or 99999A, the bytes expected for three tenths.
constexpr double nearestTenth = 0x1.99999ap-4;

struct ArithmeticCase {
    const char* name;
    Operation operation;
    double a;
    double b;
    const char* expected;
};

// The last unit of 1 is 2^-23 above it and 2^-24 below it, so the half-way points lie at 2^-24 and
// 2^-25. 0x3p-25 is 1.5 * 2^-24, 24 binary places below 1, and still rounds the sum up; 0.75 *
// 2^-24 is 1.5 * 2^-25, 25 places below, and has no effect. Results under 2^-128 become zero
// without a fault.
const ArithmeticCase arithmeticCases[] = {
    {"half-way above 1 goes to the even 1", Operation::add, 1.0, 0x1p-24, "00 00 00 81"},
    {"above half-way rounds up", Operation::add, 1.0, 0x3p-25, "01 00 00 81"},
    {"half-way to the even neighbour above", Operation::add, 1.0 + 0x1p-23, 0x1p-24, "02 00 00 81"},
    {"half-way below 1 goes to the even 1", Operation::subtract, 1.0, 0x1p-25, "00 00 00 81"},
    {"far operand leaves 1 unchanged (nearest rounding would give FF FF 7F 80)",
     Operation::subtract, 1.0, 0.75 * 0x1p-24, "00 00 00 81"},
    {"far larger second operand of a subtraction changes sign", Operation::subtract, 0.75 * 0x1p-24,
     1.0, "00 00 80 81"},
    {"far larger negative operand keeps its sign", Operation::add, 0x1p-30, -1.0, "00 00 80 81"},
    {"adding zero", Operation::add, 0.0, 54.0, "00 00 58 86"},
    {"subtracting from zero", Operation::subtract, 0.0, 1.0, "00 00 80 81"},
    {"a difference of zero is the one zero", Operation::subtract, 12.0, 12.0, "00 00 00 00"},
    {"a negative product of zero is the one zero", Operation::multiply, -1.0, 0.0, "00 00 00 00"},
    {"three tenths", Operation::multiply, nearestTenth, 3.0, "9A 99 19 7F"},
    {"one third", Operation::divide, 1.0, 3.0, "AB AA 2A 7F"},
    {"zero divided", Operation::divide, 0.0, 5.0, "00 00 00 00"},
    {"the largest Real plus less than half its last unit", Operation::add, largest, 0x1p101,
     "FF FF 7F FF"},
    {"too small a product is zero", Operation::multiply, 0x1p-127, 0x1p-2, "00 00 00 00"},
    // Below 2^-126 a float would have lost bits; a Real still has all 24.
    {"small product keeps every bit", Operation::multiply, 1.0 + 0x1p-23, smallest, "01 00 00 01"},
    {"small product ties to even", Operation::multiply, (1.0 + 0x1p-23) * smallest, 1.5,
     "02 00 40 01"},
    {"small quotient rounds on 24 bits", Operation::divide, 0x1p-126, 3.0, "AB AA 2A 01"},
    // Just below 2^-128 before rounding, although rounding would reach 2^-128.
    {"judged too small before rounding", Operation::multiply, 1.0 - 0x1p-24, smallest,
     "00 00 00 00"},
    {"small difference below the range", Operation::subtract, smallest*(1.0 + 0x1p-23), smallest,
     "00 00 00 00"},
};

TEST(RealArithmeticTest, RoundsEachResultAsTheTableSays) {
    for (const auto& c : arithmeticCases) {
        EXPECT_EQ(hexBytes(apply(c.operation, Real::exact(c.a), Real::exact(c.b))), c.expected)
            << c.name;
    }
}

TEST(RealArithmeticTest, OneThirdTimesThreeIsExactlyOne) {
    // The third is rounded up to 11184811 * 2^-25. Times 3 that is 33554433 * 2^-25, or 1 + 2^-25,
    // a quarter of a last unit above 1, so the product rounds back to 1.
    const Real third = divideReal(Real::exact(1.0), Real::exact(3.0));
    EXPECT_EQ(hexBytes(multiplyReal(third, Real::exact(3.0))), "00 00 00 81");
}

struct FaultCase {
    const char* name;
    Operation operation;
    double a;
    double b;
    FaultKind expected;
};

// Overflow is judged after rounding, as the tie row shows, and the sign makes no difference. A
// zero divisor gives its own fault even when the dividend is zero.
const FaultCase faultCases[] = {
    {"the largest Real doubled", Operation::add, largest, largest, FaultKind::overflow},
    {"the largest Real times two", Operation::multiply, largest, 2.0, FaultKind::overflow},
    {"half a last unit ties up to 2^127", Operation::add, largest, 0x1p102, FaultKind::overflow},
    {"negative overflow", Operation::subtract, -largest, largest, FaultKind::overflow},
    {"quotient too large", Operation::divide, largest, 0.5, FaultKind::overflow},
    {"division by zero", Operation::divide, 1.0, 0.0, FaultKind::divisionByZero},
    {"zero divided by zero", Operation::divide, 0.0, 0.0, FaultKind::divisionByZero},
};

TEST(RealArithmeticTest, FailingOperationsThrowTheirFault) {
    for (const auto& c : faultCases) {
        EXPECT_EQ(faultOf([&c] { apply(c.operation, Real::exact(c.a), Real::exact(c.b)); }),
                  c.expected)
            << c.name;
    }
}

struct RoundingCase {
    double value;
    const char* expected;
};

TEST(RealArithmeticTest, RealFromDoubleRoundsToNearestAndKeepsTheRange) {
    // These doubles need not fit a Real, so they go through roundToReal instead of Real::exact. In
    // the last row 0x1.000003 is 1 plus one and a half last units, and the tie goes to two units,
    // hence the low byte 02.
    const RoundingCase cases[] = {
        {0.095, "5C 8F 42 7D"},
        {0.1, "CD CC 4C 7D"},
        {-0.0, "00 00 00 00"},
        {0x1p-129, "00 00 00 00"},
        {0x1.000003p-127, "02 00 00 02"}, // a tie below float's normal range, to even
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexBytes(roundToReal(c.value)), c.expected) << c.value;
    }
    EXPECT_EQ(faultOf([] { roundToReal(0x1p127); }), FaultKind::overflow);
    // NaN has no Real to stand for it and is reported as overflow.
    EXPECT_EQ(faultOf([] { roundToReal(std::nan("")); }), FaultKind::overflow);
}

} // namespace
} // namespace amort
