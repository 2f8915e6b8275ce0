// The quick figures of the exact scales against the decimal-form figures, character for
// character: over every Real those scales hold, both signs, and over every cent amount of the
// picture. Optimised builds check all of them on every core; the sanitizer build samples.
#include "numeric/DecimalFormFigures.h"
#include "numeric/ExactScaleFigures.h"
#include "numeric/NumberText.h"
#include "numeric/Real.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace amort {
namespace {

#ifdef NDEBUG
constexpr std::uint64_t stride = 1;
#else
constexpr std::uint64_t stride = 4099;
#endif
// The sign changes only the first characters; the negative Reals are checked one in seven, to
// keep the run within a minute on two cores.
constexpr std::uint64_t negativeStride = 7;

// The first value of `count` for which check fails, or count when none does; the values are
// shared out between all cores in interleaved blocks.
template <class Check>
std::uint64_t firstFailure(std::uint64_t count, const Check& check, std::uint64_t step = stride) {
    constexpr std::uint64_t block = 1U << 16;
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> nextBlock{0};
    std::atomic<std::uint64_t> failure{count};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::uint64_t start = nextBlock.fetch_add(block); start < count;
                 start = nextBlock.fetch_add(block)) {
                const std::uint64_t end = std::min(count, start + block);
                for (std::uint64_t i = start - start % step; i < end; i += step) {
                    if (!check(i)) {
                        std::uint64_t seen = failure.load();
                        while (i < seen && !failure.compare_exchange_weak(seen, i)) {
                        }
                        return;
                    }
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    return failure.load();
}

template <class Quick, class General> bool sameFigure(Quick quick, General general, Real x) {
    std::array<char, figureCapacity> fast{};
    std::array<char, figureCapacity> reference{};
    const std::size_t length = quick(x, fast.data());
    return length == general(x, reference.data()) &&
           std::memcmp(fast.data(), reference.data(), length) == 0;
}

bool sameFigures(Real x) {
    return sameFigure(formatAmountOfExactScale, formatAmountByDecimalForm, x) &&
           sameFigure(numberToTextOfExactScale, numberToTextByDecimalForm, x);
}

std::string describe(Real x) {
    std::array<char, figureCapacity> chars{};
    const auto shown = [&](auto into) {
        return std::string(chars.data(), into(x, chars.data()));
    };
    return "\"" + shown(formatAmountOfExactScale) + "\" against \"" +
           shown(formatAmountByDecimalForm) + "\", \"" + shown(numberToTextOfExactScale) +
           "\" against \"" + shown(numberToTextByDecimalForm) + "\"";
}

constexpr std::uint64_t realsPerByte = std::uint64_t{1} << 23; // the stored bits
constexpr std::uint64_t exactScaleReals =
    (lastExactScaleByte - firstExactScaleByte + 1) * realsPerByte; // 310,378,496 of each sign

// The i-th Real of the exact scales of one sign: exponent byte and stored bits from the index.
Real exactScaleReal(std::uint64_t i, bool negative) {
    const auto exponentByte = static_cast<std::uint8_t>(firstExactScaleByte + i / realsPerByte);
    const auto bits = static_cast<std::uint32_t>(i % realsPerByte);
    const auto signBit = static_cast<std::uint8_t>(negative ? 0x80 : 0);
    return Real::fromBytes({static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                            static_cast<std::uint8_t>(signBit | (bits >> 16)), exponentByte});
}

TEST(ExactScaleFigures, EveryPositiveRealOfTheExactScalesShowsAsByItsDecimalForm) {
    const std::uint64_t failure = firstFailure(
        exactScaleReals, [](std::uint64_t i) { return sameFigures(exactScaleReal(i, false)); });
    EXPECT_EQ(failure, exactScaleReals) << describe(exactScaleReal(failure, false));
}

TEST(ExactScaleFigures, NegativeRealsOfTheExactScalesShowAsByTheirDecimalForm) {
    const std::uint64_t failure = firstFailure(
        exactScaleReals, [](std::uint64_t i) { return sameFigures(exactScaleReal(i, true)); },
        stride * negativeStride);
    EXPECT_EQ(failure, exactScaleReals) << describe(exactScaleReal(failure, true));
}

// Every amount of cents up to 99999.99 of either sign, as the Real nearest to it; zero and the
// amounts below 2^-9 take the general path and show the same by definition.
TEST(ExactScaleFigures, EveryCentAmountShowsAsByItsDecimalForm) {
    constexpr std::uint64_t cents = 10'000'000;
    const auto amount = [](std::uint64_t i) {
        const std::uint64_t wholeCents = i / 2; // even indices positive, odd negative
        const double value = static_cast<double>(wholeCents) / 100.0;
        return roundToReal(i % 2 == 0 ? value : -value);
    };
    const std::uint64_t failure = firstFailure(2 * cents, [&](std::uint64_t i) {
        const Real x = amount(i);
        return !hasExactScale(x) || sameFigures(x);
    });
    EXPECT_EQ(failure, 2 * cents) << describe(amount(failure));
}

TEST(ExactScaleFigures, TheExactScalesAreExponentBytes120To156) {
    EXPECT_FALSE(hasExactScale(Real::fromBytes({0xFF, 0xFF, 0x7F, 119})));
    EXPECT_TRUE(hasExactScale(Real::fromBytes({0x00, 0x00, 0x00, 120})));
    EXPECT_TRUE(hasExactScale(Real::fromBytes({0xFF, 0xFF, 0xFF, 156})));
    EXPECT_FALSE(hasExactScale(Real::fromBytes({0x00, 0x00, 0x00, 157})));
    EXPECT_FALSE(hasExactScale(Real{}));
}

} // namespace
} // namespace amort
