#include "engine/Schedule.h"

#include "numeric/NumberText.h"
#include "numeric/Step.h"

namespace amort {

namespace {

constexpr int interestStep = 620;
constexpr int principalStep = 630;
constexpr int balanceStep = 660;
constexpr int totalInterestStep = 670;

constexpr int monthNameLength = 3;
constexpr int yearTextLength = 4;

const Real monthsPerYear = Real::exact(12);
const Real one = Real::exact(1);
const Real positionsPerMonth = Real::exact(3);

} // namespace

Schedule::Schedule(const LoanTerms& terms, const Payment& payment)
    : payment_(payment), balance_(terms.amount), totalInterest_(Real::exact(0)),
      nextNumber_(Real::exact(1)), dueMonth_(terms.firstMonth), monthPosition_(terms.monthPosition),
      dueYear_(terms.firstYear), yearText_(terms.yearAnswer) {}

std::optional<ScheduleRow> Schedule::nextRow() {
    if (nextNumber_ > payment_.paymentCount) {
        return std::nullopt;
    }
    ScheduleRow row;
    row.paymentNumber = nextNumber_;
    row.interest =
        roundCents(atStep(interestStep, [&] { return payment_.monthlyRate * balance_; }));
    row.principal =
        roundCents(atStep(principalStep, [&] { return payment_.monthlyPayment - row.interest; }));
    // Only a whole count ever meets a payment number, so a term like 2.55 years has no last row
    // and its balance is never paid off.
    row.isLast = nextNumber_ == payment_.paymentCount;
    if (row.isLast) {
        row.principal = balance_;
    }
    balance_ = roundCents(atStep(balanceStep, [&] { return balance_ - row.principal; }));
    totalInterest_ =
        roundCents(atStep(totalInterestStep, [&] { return row.interest + totalInterest_; }));
    row.balance = balance_;
    row.totalInterest = totalInterest_;
    row.monthName = midText(MONTH_NAMES, nearestWhole(monthPosition_), monthNameLength);
    row.yearText = yearText_;
    advanceDueDate();
    nextNumber_ = nextNumber_ + one;
    return row;
}

// The month name follows monthPosition, the change of year follows dueMonth alone: a first month
// of 2.5 reaches 13 after NOV and skips DEC.
void Schedule::advanceDueDate() {
    dueMonth_ = dueMonth_ + one;
    monthPosition_ = monthPosition_ + positionsPerMonth;
    if (dueMonth_ > monthsPerYear) {
        dueMonth_ = one;
        monthPosition_ = one;
        dueYear_ = dueYear_ + one;
        yearText_ = rightText(numberToText(dueYear_), yearTextLength);
    }
}

} // namespace amort
