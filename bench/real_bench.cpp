// Real against the machine's native float, in the same binary: a dependent chain of the
// arithmetic operations, and the loop of a 30-year loan with cent rounding at every step.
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

// Constants hidden from the optimiser. Not through DoNotOptimize on a modifiable value: with
// this compiler its register form hands back garbage for floating-point values.
double opaqueDouble(double value) {
    const volatile double hidden = value;
    return hidden;
}
Real opaque(double value) {
    return amort::realFromDouble(opaqueDouble(value));
}
float opaqueFloat(double value) {
    return static_cast<float>(opaqueDouble(value));
}

// Keeps a result alive, through the read-only form of DoNotOptimize.
void keep(double result) {
    const double kept = result;
    benchmark::DoNotOptimize(kept);
}

// x = (x * m + k) / d, each step waiting for the one before.
void realChain(benchmark::State& state) {
    const Real factor = opaque(chainFactor);
    const Real step = opaque(chainStep);
    const Real divisor = opaque(chainDivisor);
    for (auto _ : state) {
        Real x = Real::exact(1.0);
        for (int i = 0; i < chainLength; ++i) {
            x = amort::divideReal(amort::addReal(amort::multiplyReal(x, factor), step), divisor);
        }
        keep(x.toDouble());
    }
    state.SetItemsProcessed(state.iterations() * chainLength * 3);
}
BENCHMARK(realChain);

void floatChain(benchmark::State& state) {
    const float factor = opaqueFloat(chainFactor);
    const float step = opaqueFloat(chainStep);
    const float divisor = opaqueFloat(chainDivisor);
    for (auto _ : state) {
        float x = 1.0F;
        for (int i = 0; i < chainLength; ++i) {
            x = (x * factor + step) / divisor;
        }
        keep(x);
    }
    state.SetItemsProcessed(state.iterations() * chainLength * 3);
}
BENCHMARK(floatChain);

Real realCents(Real x) {
    const Real hundred = Real::exact(100.0);
    const Real half = Real::exact(0.5);
    return amort::floorReal(x * hundred + half) / hundred;
}

float floatCents(float x) {
    return std::floor(x * 100.0F + 0.5F) / 100.0F;
}

void realLoan(benchmark::State& state) {
    const Real rate = opaque(monthlyRate);
    const Real payment = opaque(monthlyPayment);
    const Real amount = opaque(loanAmount);
    for (auto _ : state) {
        Real balance = amount;
        for (int month = 0; month < loanMonths; ++month) {
            const Real interest = realCents(rate * balance);
            const Real principal = realCents(payment - interest);
            balance = realCents(balance - principal);
        }
        keep(balance.toDouble());
    }
    state.SetItemsProcessed(state.iterations() * loanMonths);
}
BENCHMARK(realLoan);

void floatLoan(benchmark::State& state) {
    const float rate = opaqueFloat(monthlyRate);
    const float payment = opaqueFloat(monthlyPayment);
    const float amount = opaqueFloat(loanAmount);
    for (auto _ : state) {
        float balance = amount;
        for (int month = 0; month < loanMonths; ++month) {
            const float interest = floatCents(rate * balance);
            const float principal = floatCents(payment - interest);
            balance = floatCents(balance - principal);
        }
        keep(balance);
    }
    state.SetItemsProcessed(state.iterations() * loanMonths);
}
BENCHMARK(floatLoan);

} // namespace
