// Nanoseconds per call of the two number-to-text conversions, over money figures of a schedule
// and over values spread across the whole range.
#include "numeric/NumberText.h"
#include "numeric/Real.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using amort::Real;

constexpr std::size_t sampleCount = 4096;

// Amounts from 0.00 to 99999.99, as the summary and the schedule rows show them.
std::vector<Real> moneyFigures() {
    std::mt19937 random(1986);
    std::uniform_int_distribution<int> cents(0, 9'999'999);
    std::vector<Real> figures;
    for (std::size_t i = 0; i < sampleCount; ++i) {
        figures.push_back(amort::roundToReal(cents(random) / 100.0));
    }
    return figures;
}

// Any nonzero Real, every exponent byte alike.
std::vector<Real> anyReals() {
    std::mt19937 random(1986);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::vector<Real> values;
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const std::uint32_t b = bits(random);
        const auto exponentByte = static_cast<std::uint8_t>(1 + (b >> 24) % 255);
        values.push_back(
            Real::fromBytes({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8),
                             static_cast<std::uint8_t>(b >> 16), exponentByte}));
    }
    return values;
}

template <class Convert>
void runOver(benchmark::State& state, const std::vector<Real>& values, Convert convert) {
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(values[next]));
        next = (next + 1) % values.size();
    }
}

void formatAmountOfMoney(benchmark::State& state) {
    runOver(state, moneyFigures(), amort::formatAmount);
}
void formatAmountOfAnyReal(benchmark::State& state) {
    runOver(state, anyReals(), amort::formatAmount);
}
void numberToTextOfMoney(benchmark::State& state) {
    runOver(state, moneyFigures(), amort::numberToText);
}
void numberToTextOfAnyReal(benchmark::State& state) {
    runOver(state, anyReals(), amort::numberToText);
}

// The forms that write into the caller's buffer, as the schedule writers call them.
template <class Into>
void runIntoOver(benchmark::State& state, const std::vector<Real>& values, Into into) {
    std::array<char, amort::figureCapacity> buffer{};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(into(values[next], buffer.data()));
        benchmark::ClobberMemory();
        next = (next + 1) % values.size();
    }
}

void formatAmountIntoOfMoney(benchmark::State& state) {
    runIntoOver(state, moneyFigures(), amort::formatAmountInto);
}
void numberToTextIntoOfMoney(benchmark::State& state) {
    runIntoOver(state, moneyFigures(), amort::numberToTextInto);
}

} // namespace

BENCHMARK(formatAmountIntoOfMoney);
BENCHMARK(numberToTextIntoOfMoney);
BENCHMARK(formatAmountOfMoney);
BENCHMARK(formatAmountOfAnyReal);
BENCHMARK(numberToTextOfMoney);
BENCHMARK(numberToTextOfAnyReal);
