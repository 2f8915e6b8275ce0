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
// Rule S applies beyond this distance of exponent bytes; its cases have a table of their own.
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
    bool closeExponents; // sums need operands near each other, or rule S takes over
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

} // namespace
} // namespace amort
