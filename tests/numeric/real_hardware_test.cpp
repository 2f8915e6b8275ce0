// The results of the four operations against the machine's own single-precision unit, over
// many seeded random operands in the range both formats share. A Real with exponent byte E of
// 3 or more has the bits of the IEEE single with biased exponent E - 2.
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>

namespace amort {
namespace {

using testing::hexBytes;

#ifdef NDEBUG
constexpr int pairsPerOperation = 1500000;
#else
constexpr int pairsPerOperation = 60000; // the sanitizer build is many times slower
#endif

constexpr std::uint32_t largestSharedField = 253; // exponent byte 255
using testing::fractionBits;
using testing::fractionMask;
// The far-operand rule applies beyond this distance of exponent bytes; its cases have a table of
// their own.
constexpr int farDistance = 24;

using testing::RealBytes;
using testing::realBytesOf;

// The Real bytes the hardware's result stands for; none when the float lies outside the range
// both formats share (not normal, or 2^127 and above).
std::optional<RealBytes> expectedBytes(float hardware) {
    if (hardware == 0.0F) {
        return RealBytes{};
    }
    const std::uint32_t field = (std::bit_cast<std::uint32_t>(hardware) >> fractionBits) & 0xFFU;
    if (field == 0 || field > largestSharedField) {
        return std::nullopt;
    }
    return realBytesOf(hardware);
}

// Random operands: exponent fields chosen by the caller; the fraction sometimes with its low
// bits cleared, so that exact results and exact ties come up often.
class OperandSource {
public:
    float operand(std::uint32_t field) {
        constexpr std::uint32_t lowBitMasks[] = {fractionMask, fractionMask & ~0xFFFU,
                                                 fractionMask & ~0xFFFFFU};
        const std::uint32_t fraction = bitsDraw_(engine_) & lowBitMasks[maskDraw_(engine_)];
        const std::uint32_t sign = signDraw_(engine_) << 31;
        return std::bit_cast<float>(sign | (field << fractionBits) | fraction);
    }
    std::uint32_t field(std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(engine_);
    }

private:
    std::mt19937 engine_{20260412U};
    std::uniform_int_distribution<std::uint32_t> bitsDraw_{0, fractionMask};
    std::uniform_int_distribution<int> maskDraw_{0, 2};
    std::uniform_int_distribution<std::uint32_t> signDraw_{0, 1};
};

Real realOf(float value) {
    return Real::fromBytes(realBytesOf(value));
}

struct HardwareOperation {
    const char* name;
    Real (*real)(Real, Real);
    float (*hardware)(float, float);
    bool closeExponents; // sums need operands near each other, or the far-operand rule takes over
};

const HardwareOperation hardwareOperations[] = {
    {"add", addReal, [](float a, float b) { return a + b; }, true},
    {"subtract", subtractReal, [](float a, float b) { return a - b; }, true},
    {"multiply", multiplyReal, [](float a, float b) { return a * b; }, false},
    {"divide", divideReal, [](float a, float b) { return a / b; }, false},
};

std::string operationName(const ::testing::TestParamInfo<HardwareOperation>& operation) {
    return operation.param.name;
}

void PrintTo(const HardwareOperation& operation, std::ostream* out) {
    *out << operation.name;
}

class RealHardwareTest : public ::testing::TestWithParam<HardwareOperation> {};

TEST_P(RealHardwareTest, GivesExactlyTheHardwareBits) {
    const HardwareOperation& operation = GetParam();
    OperandSource source;
    int compared = 0;
    int mismatches = 0;
    for (int i = 0; i < pairsPerOperation; ++i) {
        const std::uint32_t fieldA = source.field(1, largestSharedField);
        const std::uint32_t fieldB =
            operation.closeExponents
                ? source.field(fieldA > farDistance + 1 ? fieldA - farDistance : 1,
                               std::min(fieldA + farDistance, largestSharedField))
                : source.field(1, largestSharedField);
        const float a = source.operand(fieldA);
        const float b = source.operand(fieldB);
        const auto expected = expectedBytes(operation.hardware(a, b));
        if (!expected) {
            continue;
        }
        ++compared;
        const RealBytes actual = operation.real(realOf(a), realOf(b)).toBytes();
        if (actual != *expected && ++mismatches <= 5) {
            ADD_FAILURE() << operation.name << " " << std::hexfloat << a << ", " << b
                          << ": hardware " << hexBytes(*expected) << ", Real " << hexBytes(actual);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Most pairs must have been compared, or the test proves little.
    EXPECT_GT(compared, pairsPerOperation / 3);
}

INSTANTIATE_TEST_SUITE_P(FourOperations, RealHardwareTest, ::testing::ValuesIn(hardwareOperations),
                         operationName);

// Below 2^-126 the hardware's float loses bits while a Real keeps all 24 down to 2^-128. There the
// hardware still gives the expected Real, 2^64 times larger: one operand scaled up by 2^64
// (two for a sum) puts the result into the float's normal range, and scaling is exact.
constexpr float hardwareScale = 0x1p64F;

struct SmallRangeOperation {
    const char* name;
    Real (*real)(Real, Real);
    float (*scaledHardware)(float, float);
    // The exponent fields of the operands that put the result near 2^-128.
    std::uint32_t lowFieldA;
    std::uint32_t highFieldA;
    std::uint32_t (*fieldB)(std::uint32_t fieldA, std::uint32_t nudge);
};

const SmallRangeOperation smallRangeOperations[] = {
    {"add", addReal, [](float a, float b) { return a * hardwareScale + b * hardwareScale; }, 1, 2,
     [](std::uint32_t, std::uint32_t nudge) {
         return 1 + nudge;
     }},
    {"subtract", subtractReal,
     [](float a, float b) { return a * hardwareScale - b * hardwareScale; }, 1, 2,
     [](std::uint32_t, std::uint32_t nudge) {
         return 1 + nudge;
     }},
    {"multiply", multiplyReal, [](float a, float b) { return (a * hardwareScale) * b; }, 67, 125,
     [](std::uint32_t fieldA, std::uint32_t nudge) {
         return 126 - fieldA + nudge;
     }},
    {"divide", divideReal, [](float a, float b) { return (a * hardwareScale) / b; }, 1, 120,
     [](std::uint32_t fieldA, std::uint32_t nudge) {
         return fieldA + 128 - nudge;
     }},
};

TEST(RealSmallRangeTest, BelowTheFloatRangeGivesTheScaledHardwareResult) {
    constexpr double smallestScaled = 0x1p-64;    // 2^-128, scaled
    constexpr double floatNormalScaled = 0x1p-62; // 2^-126, scaled
    for (const auto& operation : smallRangeOperations) {
        OperandSource source;
        int belowFloatRange = 0;
        int mismatches = 0;
        for (int i = 0; i < pairsPerOperation / 4; ++i) {
            const std::uint32_t fieldA = source.field(operation.lowFieldA, operation.highFieldA);
            const float a = source.operand(fieldA);
            const float b = source.operand(operation.fieldB(fieldA, source.field(0, 1)));
            const double scaled = operation.scaledHardware(a, b);
            // Exactly 2^-128 may stand for an exact result just below it, which is zero.
            if (std::fabs(scaled) == smallestScaled) {
                continue;
            }
            const double expected = std::fabs(scaled) < smallestScaled ? 0.0 : scaled / 0x1p64;
            belowFloatRange += std::fabs(scaled) < floatNormalScaled ? 1 : 0;
            const Real actual = operation.real(realOf(a), realOf(b));
            if (actual.toDouble() != expected && ++mismatches <= 5) {
                ADD_FAILURE() << operation.name << " " << std::hexfloat << a << ", " << b
                              << ": expected " << expected << ", Real " << actual.toDouble();
            }
        }
        EXPECT_EQ(mismatches, 0) << operation.name;
        EXPECT_GT(belowFloatRange, pairsPerOperation / 20) << operation.name;
    }
}

} // namespace
} // namespace amort
