/*
 * Checks LongReal products, quotients, powers of ten and the conversion to Real against stored
 * bytes written in hex. The bytes run from the lowest of the significand up to the exponent, and
 * the sign takes the place of the leading one bit, at the top of the byte before the exponent. So
 * 2.5 = 0.625 * 2^2 ends in 20 82: 82 is 128 + 2, and 20 is what 0.625 leaves without its leading
 * bit. The last test converts random doubles by longToReal and by a cast to float, and expects the
 * same bytes.
 */
#include "numeric/Fault.h"
#include "numeric/LongReal.h"
#include "numeric/real_test_support.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace amort {
namespace {

using test::faultOf;
using testing::hexBytes;
using testing::longFromHex;

LongReal whole(std::uint64_t n) {
    return LongReal::fromWhole(n);
}

enum class Operation { multiply, divide };

LongReal apply(Operation operation, const LongReal& a, const LongReal& b) {
    return operation == Operation::multiply ? multiplyLongReal(a, b) : divideLongReal(a, b);
}

// The leading bit of a 56-bit significand. Three times 2^55 + 1 needs 57 bits; halved to fit, it
// ends in 1.5, a tie that goes to the even 2. From 2^55 + 3 it ends in 4.5 and goes to 4.
constexpr std::uint64_t twoTo55 = std::uint64_t{1} << 55;
// Exponent byte 1 and no other bit set, which is 2^-128. A result below it becomes zero without a
// fault.
constexpr const char* smallest = "00 00 00 00 00 00 00 01";

struct ArithmeticCase {
    Operation operation;
    LongReal a;
    LongReal b;
    const char* expected;
    const char* what;
};

TEST(LongRealArithmeticTest, RoundsEachResultOnFiftySixBits) {
    const ArithmeticCase cases[] = {
        {Operation::divide, whole(95), whole(1000), "8F C2 F5 28 5C 8F 42 7D", "0.095"},
        {Operation::divide, whole(1), whole(3), "AB AA AA AA AA AA 2A 7F", "1/3"},
        {Operation::divide, whole(2).negated(), whole(3), "AB AA AA AA AA AA AA 80", "-2/3"},
        {Operation::divide, whole(1844505522384928768ULL), longPowerOfTen(24),
         "CE D5 A5 27 BA 90 77 6D", "19 digits over 10^24"},
        {Operation::divide, whole(0), whole(3), "00 00 00 00 00 00 00 00", "0/3"},
        {Operation::multiply, whole(123456789), longPowerOfTen(20), "E3 72 D6 C8 6C 90 1F DE",
         "123456789E20"},
        {Operation::multiply, whole(twoTo55 + 1), whole(3), "02 00 00 00 00 00 40 B9",
         "a tie to the even neighbour above"},
        {Operation::multiply, whole(twoTo55 + 3), whole(3), "04 00 00 00 00 00 40 B9",
         "a tie to the even neighbour below"},
        {Operation::multiply, whole(1).negated(), whole(13).negated(), "00 00 00 00 00 00 50 84",
         "-1 * -13"},
        {Operation::multiply, longFromHex(smallest), longFromHex("00 00 00 00 00 00 00 80"),
         "00 00 00 00 00 00 00 00", "too small is zero"},
        {Operation::divide, longFromHex(smallest), whole(2), "00 00 00 00 00 00 00 00",
         "too small is zero"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexBytes(apply(c.operation, c.a, c.b)), c.expected) << c.what;
    }
}

TEST(LongRealArithmeticTest, FailingOperationsThrowTheirFault) {
    // 10^38 still fits, but twice that passes the limit of just under 2^127, about 1.7E38.
    EXPECT_EQ(faultOf([] { multiplyLongReal(whole(2), longPowerOfTen(38)); }), FaultKind::overflow);
    EXPECT_EQ(faultOf([] { divideLongReal(longPowerOfTen(38), longFromHex(smallest)); }),
              FaultKind::overflow);
    EXPECT_EQ(faultOf([] { divideLongReal(whole(1), whole(0)); }), FaultKind::divisionByZero);
    // Zero over zero is a fault too, so a zero divisor must be noticed before a zero dividend
    // gives its plain zero.
    EXPECT_EQ(faultOf([] { divideLongReal(whole(0), whole(0)); }), FaultKind::divisionByZero);
}

struct PowerOfTenCase {
    int n;
    const char* expected;
};

TEST(LongRealArithmeticTest, PowersOfTenAreTheNearestLongReals) {
    // From 10^39 on: the nearest to 10^n * 2^-128.
    const PowerOfTenCase cases[] = {
        {0, "00 00 00 00 00 00 00 81"},  {1, "00 00 00 00 00 00 20 84"},
        {24, "A1 ED CC CE 1B C2 53 D0"}, {25, "85 14 40 61 51 59 04 D4"},
        {27, "0F 20 F4 27 8F CB 4E DA"}, {38, "89 0D B5 50 99 76 16 FF"},
        {39, "EB 50 E2 A4 3F 14 3C 82"}, {45, "F4 E4 1A 82 BF 5D 33 96"},
        {55, "07 E2 CF 50 4B CF 50 B7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexBytes(longPowerOfTen(c.n)), c.expected) << c.n;
    }
    // Up to 10^19 the powers fit in 64 bits and are exact as LongReals, since 5^19 needs 45 bits.
    // The multiplication after the last pass wraps, but its result is not used.
    std::uint64_t power = 1;
    for (int n = 0; n <= 19; ++n, power *= 10) {
        EXPECT_EQ(hexBytes(longPowerOfTen(n)), hexBytes(whole(power))) << n;
    }
    EXPECT_EQ(faultOf([] { longPowerOfTen(56); }), FaultKind::illegalFunctionCall);
}

struct ToRealCase {
    const char* value;
    const char* expected;
    const char* what;
};

// The conversion drops the four low bytes. 80 in the fourth byte with zeros before it is exactly
// half; a bit set in the first three makes it more than half.
const ToRealCase toRealCases[] = {
    {"00 00 00 00 00 00 20 82", "00 00 20 82", "2.5"},
    {"00 00 00 00 00 00 A0 82", "00 00 A0 82", "-2.5"},
    {"00 00 00 80 00 00 00 81", "00 00 00 81", "a tie to the even neighbour below"},
    {"00 00 00 80 01 00 00 81", "02 00 00 81", "a tie to the even neighbour above"},
    {"01 00 00 80 00 00 00 81", "01 00 00 81", "the sticky bit breaks the tie"},
    {"FF FF FF 7F 00 00 00 81", "00 00 00 81", "just below half"},
    {"FF FF FF FF FF FF 7F 81", "00 00 00 82", "carry into the exponent"},
    {"FF FF FF 7F FF FF 7F FF", "FF FF 7F FF", "the largest Real"},
    {smallest, "00 00 00 01", "the smallest"},
    {"00 00 00 00 00 00 00 00", "00 00 00 00", "zero"},
};

TEST(LongRealArithmeticTest, LongToRealRoundsOnTheGuardByteAndStickyBit) {
    for (const auto& c : toRealCases) {
        EXPECT_EQ(hexBytes(longToReal(longFromHex(c.value))), c.expected) << c.what;
    }
    // The dropped bytes round the largest significand up, and exponent byte FF has no room for the
    // carry.
    EXPECT_EQ(faultOf([] { longToReal(longFromHex("FF FF FF FF FF FF 7F FF")); }),
              FaultKind::overflow);
}

#ifdef NDEBUG
constexpr int conversions = 1000000;
#else
constexpr int conversions = 50000; // the sanitizer build is many times slower
#endif

// A random double in float's normal range below 2^127, with its low 29 bits (those a float
// drops) often zero or exactly half, so that exact values and ties come up.
class DoubleSource {
public:
    double next() {
        constexpr int fractionBits = 52;
        // A double has 52 fraction bits and a float 23, which leaves 29 to drop.
        constexpr std::uint64_t droppedBits = (std::uint64_t{1} << 29) - 1;
        constexpr std::uint64_t droppedHalf = std::uint64_t{1} << 28;
        std::uint64_t fraction = fractionDraw_(engine_);
        switch (shapeDraw_(engine_)) {
        case 0:
            fraction &= ~droppedBits;
            break;
        case 1:
            fraction = (fraction & ~droppedBits) | droppedHalf;
            break;
        default:
            break;
        }
        const std::uint64_t sign = signDraw_(engine_) << 63;
        return std::bit_cast<double>(sign | (fieldDraw_(engine_) << fractionBits) | fraction);
    }

private:
    // A fixed seed, so that a failure comes back on the next run of the same build.
    std::mt19937_64 engine_{19860407U};
    std::uniform_int_distribution<std::uint64_t> fractionDraw_{0, (std::uint64_t{1} << 52) - 1};
    // Below 2^-126 a float gives up bits of its fraction while a Real does not, so the two
    // conversions would differ there.
    std::uniform_int_distribution<std::uint64_t> fieldDraw_{1023 - 126, 1023 + 126};
    std::uniform_int_distribution<std::uint64_t> signDraw_{0, 1};
    std::uniform_int_distribution<int> shapeDraw_{0, 2};
};

// The LongReal holding a double exactly: its 53 bits moved up to the leading bit 55.
LongReal longRealOf(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    // The mantissa lies from 0.5 up to but not including 1, so this gives 2^55 or more and less
    // than 2^56. A double has 53 significant bits, so the cast loses nothing.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(mantissa, 56));
    return makeLongReal(value < 0.0, exponent + 128, significand);
}

TEST(LongRealArithmeticTest, LongToRealGivesTheHardwareConversion) {
    DoubleSource source;
    int mismatches = 0;
    for (int i = 0; i < conversions; ++i) {
        const double value = source.next();
        const auto expected = testing::realBytesOf(static_cast<float>(value));
        const auto actual = longToReal(longRealOf(value)).toBytes();
        // The count goes up on mismatches alone; the first five are reported in full, the rest
        // show in the total.
        if (actual != expected && ++mismatches <= 5) {
            ADD_FAILURE() << std::hexfloat << value << ": hardware " << hexBytes(expected)
                          << ", longToReal " << hexBytes(actual);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace amort
