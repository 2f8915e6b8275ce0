// Real against the machine's native float, in the same binary and the same code: a dependent
// chain of the arithmetic operations, and the loop of a 30-year loan with cent rounding at
// every step. The Real versions go through the operators, that is addReal and friends.
#include "numeric/Real.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using amort::Real;

constexpr int chainLength = 1000;
constexpr int loanMonths = 360;
constexpr double chainFactor = 1.0001220703125; // 1 + 2^-13, exact in both types
constexpr double chainStep = 0.5;
constexpr double chainDivisor = 1.000244140625; // 1 + 2^-12
constexpr double loanAmount = 100000.0;
constexpr double monthlyRate = 0.0079166667;
constexpr double monthlyPayment = 840.85;

// A constant that is exactly a value of both types.
template <class Number> Number exactly(double value);
template <> Real exactly<Real>(double value) {
    return Real::exact(value);
}
template <> float exactly<float>(double value) {
    return static_cast<float>(value);
}

Real nearest(double value, Real /*type*/) {
    return amort::roundToReal(value);
}
float nearest(double value, float /*type*/) {
    return static_cast<float>(value);
}

// A constant hidden from the optimiser. Not through DoNotOptimize on a modifiable value: with
// this compiler its register form hands back garbage for floating-point values.
template <class Number> Number opaque(double value) {
    const volatile double hidden = value;
    return nearest(hidden, Number{});
}

// Keeps a result alive, through the read-only form of DoNotOptimize.
void keep(double result) {
    const double kept = result;
    benchmark::DoNotOptimize(kept);
}
void keep(Real result) {
    keep(result.toDouble());
}

Real floorOf(Real x) {
    return amort::floorReal(x);
}
float floorOf(float x) {
    return std::floor(x);
}

template <class Number> Number cents(Number x) {
    const auto hundred = exactly<Number>(100.0);
    const auto half = exactly<Number>(0.5);
    return floorOf(x * hundred + half) / hundred;
}

// x = (x * m + k) / d, each step waiting for the one before.
template <class Number> void chain(benchmark::State& state) {
    const auto factor = opaque<Number>(chainFactor);
    const auto step = opaque<Number>(chainStep);
    const auto divisor = opaque<Number>(chainDivisor);
    for (auto _ : state) {
        auto x = exactly<Number>(1.0);
        for (int i = 0; i < chainLength; ++i) {
            x = (x * factor + step) / divisor;
        }
        keep(x);
    }
    state.SetItemsProcessed(state.iterations() * chainLength * 3);
}
BENCHMARK_TEMPLATE(chain, Real);
BENCHMARK_TEMPLATE(chain, float);

template <class Number> void loan(benchmark::State& state) {
    const auto rate = opaque<Number>(monthlyRate);
    const auto payment = opaque<Number>(monthlyPayment);
    const auto amount = opaque<Number>(loanAmount);
    for (auto _ : state) {
        auto balance = amount;
        for (int month = 0; month < loanMonths; ++month) {
            const auto interest = cents(rate * balance);
            const auto principal = cents(payment - interest);
            balance = cents(balance - principal);
        }
        keep(balance);
    }
    state.SetItemsProcessed(state.iterations() * loanMonths);
}
BENCHMARK_TEMPLATE(loan, Real);
BENCHMARK_TEMPLATE(loan, float);

} // namespace
