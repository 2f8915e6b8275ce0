// 360-payment schedules per second: the engine in Real beside the same loop in native double,
// which is what the hardware can do for this work at best.
#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "engine/Schedule.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

namespace amort {
namespace {

LoanTerms thirtyYearLoan() {
    return {.amount = roundToReal(100000),
            .annualRate = roundToReal(0.10),
            .termYears = roundToReal(30),
            .monthAnswer = "1",
            .firstMonth = Real::exact(1),
            .monthPosition = Real::exact(1),
            .yearAnswer = "1986",
            .firstYear = Real::exact(1986)};
}

void realSchedules(benchmark::State& state) {
    const LoanTerms terms = thirtyYearLoan();
    for (auto _ : state) {
        Schedule schedule(terms, computePayment(terms));
        while (std::optional<ScheduleRow> row = schedule.nextRow()) {
            benchmark::DoNotOptimize(row->balance);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(realSchedules);
// The same on one thread and on every core at once, timed by the clock on the wall: what the
// machine gives from all its cores for the engine alone, with no batch, no memory to fill and
// nothing shared: a batch on as many threads can hardly gain more than this over one.
BENCHMARK(realSchedules)
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())))
    ->UseRealTime();

// The same steps in double: the payment by repeated squaring, the cents by floor, a row with its
// month name and year text.
struct DoubleRow {
    double number, interest, principal, balance, totalInterest;
    std::string monthName, yearText;
    bool isLast;
};

double roundCentsDouble(double x) {
    return std::floor(100.0 * x + 0.5) / 100.0;
}

double powerByBits(double base, unsigned count) {
    double result = 1.0;
    for (double square = base; count != 0; count >>= 1U, square *= square) {
        if ((count & 1U) != 0) {
            result *= square;
        }
    }
    return result;
}

void doubleSchedules(benchmark::State& state) {
    const std::string& monthNames = MONTH_NAMES.bytes();
    const double amount = 100000;
    const double annualRate = 0.10;
    const double termYears = 30;
    for (auto _ : state) {
        double rate = annualRate;
        benchmark::DoNotOptimize(rate);
        const double monthlyRate = rate / 12.0;
        const double count = 12.0 * termYears;
        const double compounded = powerByBits(1.0 + monthlyRate, static_cast<unsigned>(count));
        const double payment =
            roundCentsDouble(monthlyRate * (amount * (compounded / (compounded - 1.0))));
        double balance = amount;
        double totalInterest = 0;
        double dueMonth = 1;
        double position = 1;
        double dueYear = 1986;
        std::string yearText = "1986";
        for (double number = 1; number <= count; number += 1) {
            DoubleRow row{number, roundCentsDouble(monthlyRate * balance), 0, 0, 0, {}, yearText,
                          false};
            row.principal = roundCentsDouble(payment - row.interest);
            row.isLast = number == count;
            if (row.isLast) {
                row.principal = balance;
            }
            balance = roundCentsDouble(balance - row.principal);
            totalInterest = roundCentsDouble(row.interest + totalInterest);
            row.balance = balance;
            row.totalInterest = totalInterest;
            row.monthName =
                monthNames.substr(static_cast<std::size_t>(std::lround(position)) - 1, 3);
            dueMonth += 1;
            position += 3;
            if (dueMonth > 12) {
                dueMonth = 1;
                position = 1;
                dueYear += 1;
                yearText = std::to_string(static_cast<int>(dueYear));
            }
            benchmark::DoNotOptimize(row.balance);
            benchmark::DoNotOptimize(row.monthName);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(doubleSchedules);

} // namespace
} // namespace amort
