// The operations on the hardware against the exact path they fall back to, bit for bit and fault
// for fault, over tens of millions of operand pairs of the kinds where the two could part:
// random bits of the whole range, exponents close together, the edges of the range, the
// powers of two of the far-operand rule, and money values.
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace amort {
namespace {

using test::faultOf;
using testing::hexBytes;

#ifdef NDEBUG
constexpr int pairsPerKind = 2'500'000;
#else
constexpr int pairsPerKind = 50'000; // the sanitizer build samples
#endif

Real realOfParts(bool negative, int exponentByte, std::uint32_t stored) {
    return Real::fromBytes(
        {static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8),
         static_cast<std::uint8_t>((negative ? 0x80U : 0U) | (stored >> 16 & 0x7FU)),
         static_cast<std::uint8_t>(exponentByte)});
}

// Operand pairs of one kind, drawn from a seeded engine.
class Operands {
public:
    explicit Operands(std::uint32_t seed) : engine_(seed) {}

    // Any bits at all, the zero exponent byte included.
    std::pair<Real, Real> randomBits() { return {anyReal(draw(0, 255)), anyReal(draw(0, 255))}; }
    // Exponent bytes at most 26 apart, low fraction bits often clear, so that ties and exact
    // results come up.
    std::pair<Real, Real> closeExponents() {
        const int e = draw(1, 255);
        return {anyReal(e), anyReal(std::clamp(e + draw(-26, 26), 1, 255))};
    }
    // The lowest and highest exponent bytes, with fractions at their ends.
    std::pair<Real, Real> rangeEdges() {
        const auto edgeByte = [this] {
            return draw(0, 1) == 0 ? draw(1, 6) : draw(250, 255);
        };
        const auto edgeByteOrMiddle = [&] {
            return draw(0, 3) == 0 ? draw(120, 136) : edgeByte();
        };
        return {edgeReal(edgeByte()), edgeReal(edgeByteOrMiddle())};
    }
    // A power of two and an operand 23 to 27 exponent bytes below it: the far-operand rule and its
    // neighbours.
    std::pair<Real, Real> farPowersOfTwo() {
        const int e = draw(28, 255);
        const Real power = realOfParts(draw(0, 1) == 1, e, 0);
        const Real other = anyReal(e - draw(23, 27));
        return draw(0, 1) == 0 ? std::pair{power, other} : std::pair{other, power};
    }
    // Amounts, rates, payments and their cents as a schedule has them.
    std::pair<Real, Real> moneyValues() { return {money(), money()}; }

private:
    int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    std::uint32_t storedBits() {
        constexpr std::array<std::uint32_t, 3> masks{0x7FFFFF, 0x7FF000, 0x700000};
        return static_cast<std::uint32_t>(engine_()) & masks[draw(0, 2)];
    }
    Real anyReal(int exponentByte) {
        return realOfParts(draw(0, 1) == 1, exponentByte, storedBits());
    }
    Real edgeReal(int exponentByte) {
        constexpr std::array<std::uint32_t, 4> fractions{0, 1, 0x7FFFFE, 0x7FFFFF};
        const std::uint32_t stored = draw(0, 1) == 0
                                         ? fractions[draw(0, 3)]
                                         : static_cast<std::uint32_t>(engine_()) & 0x7FFFFF;
        return realOfParts(draw(0, 1) == 1, exponentByte, stored);
    }
    Real money() {
        switch (draw(0, 3)) {
        case 0:
            return roundToReal(draw(0, 99'999'999) / 100.0); // an amount to the cent
        case 1:
            return roundToReal(draw(1, 250) / 12'000.0); // a monthly rate
        case 2:
            return roundToReal(draw(0, 1'000'000'000) / 1000.0); // a product before rounding
        default:
            return roundToReal(static_cast<double>(draw(0, 100'000'000)) + 0.5);
        }
    }

    std::mt19937_64 engine_;
};

using Operation = Real (*)(Real, Real);

// The result's bytes, or the fault it raised.
std::string outcome(Operation operation, Real a, Real b) {
    Real result;
    const auto fault = faultOf([&] { result = operation(a, b); });
    return fault ? "fault " + std::to_string(static_cast<int>(*fault)) : hexBytes(result);
}

struct OperationPair {
    const char* name;
    Operation fast;
    Operation exact;
};

const OperationPair operations[] = {
    {"add", addReal, realDetail::slowAdd},
    {"subtract", subtractReal, realDetail::slowSubtract},
    {"multiply", multiplyReal, realDetail::slowMultiply},
    {"divide", divideReal, realDetail::slowDivide},
};

struct Kind {
    const char* name;
    std::pair<Real, Real> (Operands::*draw)();
};

const Kind kinds[] = {
    {"random bits", &Operands::randomBits},   {"close exponents", &Operands::closeExponents},
    {"range edges", &Operands::rangeEdges},   {"far powers of two", &Operands::farPowersOfTwo},
    {"money values", &Operands::moneyValues},
};

// Both paths agree only in the bytes when no fault comes; comparing those first keeps the run
// quick, the fault of a pair is compared when either raises one.
bool sameOutcome(const OperationPair& operation, Real a, Real b) {
    try {
        const Real fast = operation.fast(a, b);
        const Real exact = operation.exact(a, b);
        return fast.toBytes() == exact.toBytes();
    } catch (const Fault&) {
        return outcome(operation.fast, a, b) == outcome(operation.exact, a, b);
    }
}

TEST(RealFastPath, EveryOperationEqualsTheExactPath) {
    for (const auto& kind : kinds) {
        Operands operands(19860407);
        for (int i = 0; i < pairsPerKind; ++i) {
            const auto [a, b] = (operands.*kind.draw)();
            for (const auto& operation : operations) {
                if (!sameOutcome(operation, a, b)) {
                    FAIL() << operation.name << " of " << kind.name << ": " << hexBytes(a) << ", "
                           << hexBytes(b) << " gives " << outcome(operation.fast, a, b)
                           << ", the exact path " << outcome(operation.exact, a, b);
                }
            }
        }
    }
}

TEST(RealFastPath, CompareFloorAndTruncateEqualTheExactValues) {
    Operands operands(1986);
    for (const auto& kind : kinds) {
        for (int i = 0; i < pairsPerKind / 5; ++i) {
            const auto [a, b] = (operands.*kind.draw)();
            const double x = a.toDouble();
            const double y = b.toDouble();
            const Order expected = x < y ? Order::less : (x > y ? Order::greater : Order::equal);
            ASSERT_EQ(compareReal(a, b), expected) << hexBytes(a) << ", " << hexBytes(b);
            ASSERT_EQ(hexBytes(floorReal(a)), hexBytes(Real::exact(std::floor(x)))) << hexBytes(a);
            ASSERT_EQ(hexBytes(truncateReal(a)), hexBytes(Real::exact(std::trunc(x))))
                << hexBytes(a);
        }
    }
}

// Every exponent byte, the lowest two (held in the float's top fields) included: bytes, value and
// byte again are the same.
TEST(RealFastPath, EveryExponentByteKeepsItsBytesAndValue) {
    std::mt19937 random(7);
    for (int e = 1; e <= 255; ++e) {
        for (const bool negative : {false, true}) {
            for (int i = 0; i < 64; ++i) {
                const std::uint32_t stored = i == 0 ? 0 : (i == 1 ? 0x7FFFFF : random() & 0x7FFFFF);
                const Real x = realOfParts(negative, e, stored);
                const double expected =
                    (negative ? -1.0 : 1.0) * std::ldexp(double(stored | 0x800000U), e - 152);
                ASSERT_EQ(x.toDouble(), expected) << hexBytes(x);
                ASSERT_EQ(x.exponentByte(), e);
                ASSERT_EQ(hexBytes(Real::exact(expected)), hexBytes(x));
                ASSERT_EQ(hexBytes(roundToReal(expected)), hexBytes(x));
            }
        }
    }
    EXPECT_EQ(sizeof(Real), 4U) << "a Real is held in four bytes";
}

} // namespace
} // namespace amort
