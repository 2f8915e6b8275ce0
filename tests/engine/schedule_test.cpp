/*
 * Checks the schedule row by row: interest, principal, balance, running interest, due date and the
 * mark on the last row. A loan goes through computePayment into a Schedule, and nextRow is called
 * until it gives no row. Fixed loans are compared with known figures, while seeded random loans
 * are held to rules: the balance ends at zero, the principals add up to the amount, and there are
 * as many rows as whole payments in the count. Money is compared exactly, since each figure must
 * be the very Real the program gets.
 */
#include "engine/Schedule.h"
#include "numeric/Step.h"
#include "support/loan_samples.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace amort {
namespace {

using test::centsOf;
using test::expectFatalError;
using test::loanOf;
using test::typed;

// Schedule hands out one row per call and keeps the balance between calls, so the rows must be
// taken in order. A count below 1 gives an empty vector.
std::vector<ScheduleRow> allRows(const LoanTerms& terms) {
    Schedule schedule(terms, computePayment(terms));
    std::vector<ScheduleRow> rows;
    while (std::optional<ScheduleRow> row = schedule.nextRow()) {
        rows.push_back(*row);
    }
    return rows;
}

struct RowCase {
    // The payment number, from 1; expectRows looks up row number - 1, so 0 is not allowed.
    int number;
    double interest, principal, balance, totalInterest;
    bool isLast;
};

void expectRows(const std::vector<ScheduleRow>& rows, const std::vector<RowCase>& expected) {
    for (const RowCase& sample : expected) {
        // Guards the index below. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_LE(sample.number, static_cast<int>(rows.size()));
        const ScheduleRow& row = rows[sample.number - 1];
        EXPECT_EQ(row.paymentNumber.toDouble(), sample.number);
        EXPECT_EQ(row.interest.toDouble(), typed(sample.interest).toDouble()) << sample.number;
        EXPECT_EQ(row.principal.toDouble(), typed(sample.principal).toDouble()) << sample.number;
        EXPECT_EQ(row.balance.toDouble(), typed(sample.balance).toDouble()) << sample.number;
        EXPECT_EQ(row.totalInterest.toDouble(), typed(sample.totalInterest).toDouble())
            << sample.number;
        EXPECT_EQ(row.isLast, sample.isLast) << sample.number;
    }
}

TEST(Schedule, OneYearAtTwelvePercent) {
    const std::vector<ScheduleRow> rows = allRows(loanOf(1000, 0.12, 1));
    ASSERT_EQ(rows.size(), 12U);
    // The last principal is the balance left, not 88.85 - 0.88.
    expectRows(rows, {{1, 10.00, 78.85, 921.15, 10.00, false},
                      {2, 9.21, 79.64, 841.51, 19.21, false},
                      {11, 1.75, 87.10, 87.96, 65.31, false},
                      {12, 0.88, 87.96, 0.00, 66.19, true}});
}

// In row 2, 99955.76 - 44.61 is 99911.15, but the balance is 99911.16: above 83886.08 the rounding
// can only reach even cents.
TEST(Schedule, ThirtyYearsKeepTheEvenCentOfTheRealGrid) {
    const std::vector<ScheduleRow> rows = allRows(loanOf(100000, 0.10, 30));
    ASSERT_EQ(rows.size(), 360U);
    expectRows(rows, {{1, 833.33, 44.24, 99955.76, 833.33, false},
                      {2, 832.96, 44.61, 99911.16, 1666.29, false}});
    EXPECT_TRUE(rows.back().isLast);
    EXPECT_EQ(rows.back().balance.toDouble(), 0.0);
}

// The count is 30.6, so rows 1 to 30 appear but no payment number equals it. None is marked last,
// and the balance is not cleared.
TEST(Schedule, TermThatIsNotWholeHasNoLastRow) {
    const std::vector<ScheduleRow> rows = allRows(loanOf(5000, 0.18, 2.55));
    ASSERT_EQ(rows.size(), 30U);
    for (const ScheduleRow& row : rows) {
        EXPECT_FALSE(row.isLast) << row.paymentNumber.toDouble();
    }
    EXPECT_GT(rows.back().balance.toDouble(), 0.0);
}

// The count is -12, and payment number 1 is already past it.
TEST(Schedule, NegativeCountGivesNoRows) {
    EXPECT_TRUE(allRows(loanOf(1000, 0.12, -1)).empty());
}

struct DueDateCase {
    const char* name;
    // Where the month's three letters start, counted from 1: 3 x 11 - 2 = 31 for NOV and 34 for
    // DEC.
    double firstMonth, monthPosition;
    // The year as typed, shown unchanged until the first January; from then on the text is made
    // from the number firstYear plus 1.
    const char* yearAnswer;
    double firstYear;
    std::vector<const char*> dates; // the first rows' "MMM YYYY"
};

// Month 2.5 counts up by one to 11.5 in November; 12.5 is past 12, so January follows at once. A
// year made from its number keeps a leading blank while it fits in four characters: 87 and 100
// have one, 1987 does not.
const DueDateCase dueDateCases[] = {
    {"november rolls over", 11, 31, "1986", 1986, {"NOV 1986", "DEC 1986", "JAN 1987", "FEB 1987"}},
    {"month 2.5 skips december",
     2.5,
     4,
     "1986",
     1986,
     {"FEB 1986", "MAR 1986", "APR 1986", "MAY 1986", "JUN 1986", "JUL 1986", "AUG 1986",
      "SEP 1986", "OCT 1986", "NOV 1986", "JAN 1987", "FEB 1987"}},
    {"a short year keeps its blank", 12, 34, "0086", 86, {"DEC 0086", "JAN  87", "FEB  87"}},
    {"year 99 becomes a blank and 100", 12, 34, "  99", 99, {"DEC   99", "JAN  100"}},
};

TEST(Schedule, DueDates) {
    for (const DueDateCase& sample : dueDateCases) {
        // Two years give 24 rows, more than the longest list of 12 dates, so rows[i] stays in
        // range.
        LoanTerms terms = loanOf(1000, 0.12, 2);
        terms.firstMonth = typed(sample.firstMonth);
        terms.monthPosition = typed(sample.monthPosition);
        terms.yearAnswer = sample.yearAnswer;
        terms.firstYear = typed(sample.firstYear);
        const std::vector<ScheduleRow> rows = allRows(terms);
        for (std::size_t i = 0; i < sample.dates.size(); ++i) {
            const Text date = joinText(joinText(rows[i].monthName, " "), rows[i].yearText);
            EXPECT_EQ(date.bytes(), sample.dates[i]) << sample.name << ", row " << i + 1;
        }
    }
}

TEST(Schedule, OverflowOfTheInterestIsItsStep) {
    LoanTerms terms = loanOf(1e37, 12, 1);
    // Filled in by hand because computePayment would itself overflow for this loan, at step 320. A
    // monthly rate of 100 on 1e37 makes 1e39, so the fault comes from the interest, at step 620.
    Payment payment;
    payment.monthlyRate = Real::exact(100);
    payment.paymentCount = Real::exact(12);
    payment.monthlyPayment = Real::exact(1);
    Schedule schedule(terms, payment);
    expectFatalError([&] { schedule.nextRow(); }, FaultKind::overflow, 620);
}

// Seeded random loans: amounts in whole cents, rates of whole tenths of a per cent, terms of
// whole and half years, and some terms that give a count that is not whole.
class RandomLoans : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so every test starts from this seed
    // whatever ran before it.
    std::mt19937 generator{19860407};

    // Draws 100.00 up to one cent below maxAmount, 0.5% to 25% a year, and half a year to 30
    // years. Half years times 12 are multiples of 6, so the count is always whole.
    LoanTerms drawLoan(double maxAmount) {
        std::uniform_int_distribution<long> cents(10000, static_cast<long>(maxAmount * 100) - 1);
        std::uniform_int_distribution<int> tenths(5, 250);
        std::uniform_int_distribution<int> halfYears(1, 60);
        return loanOf(static_cast<double>(cents(generator)) / 100.0, tenths(generator) / 1000.0,
                      halfYears(generator) / 2.0);
    }
};

TEST_F(RandomLoans, WholeCountEndsAtZeroAndPrincipalsAddUpToTheAmount) {
    for (int loan = 0; loan < 400; ++loan) {
        const LoanTerms terms = drawLoan(20000);
        // 20000 stays below 83886.08, where Reals can still tell every cent apart; the sum of the
        // principals relies on that.
        const std::vector<ScheduleRow> rows = allRows(terms);
        const Payment payment = computePayment(terms);
        ASSERT_EQ(static_cast<double>(rows.size()), payment.paymentCount.toDouble());
        ASSERT_TRUE(rows.back().isLast);
        EXPECT_EQ(rows.back().balance.toDouble(), 0.0) << terms.amount.toDouble();
        // Summed as whole cents in an integer, so that the adding brings no rounding of its own.
        long long principalCents = 0;
        for (const ScheduleRow& row : rows) {
            principalCents += centsOf(row.principal);
        }
        EXPECT_EQ(principalCents, centsOf(terms.amount))
            << terms.amount.toDouble() << " " << terms.annualRate.toDouble() << " "
            << terms.termYears.toDouble();
    }
}

TEST_F(RandomLoans, LargeAmountsStillEndAtZero) {
    for (int loan = 0; loan < 200; ++loan) {
        // Amounts up to 500000 pass the limit for odd cents, so only the final balance is checked
        // here and not the sum of the principals.
        const std::vector<ScheduleRow> rows = allRows(drawLoan(500000));
        EXPECT_EQ(rows.back().balance.toDouble(), 0.0);
    }
}

TEST_F(RandomLoans, RowsAreTheWholePartOfTheCount) {
    std::uniform_int_distribution<int> hundredths(1, 3000);
    for (int loan = 0; loan < 200; ++loan) {
        LoanTerms terms = drawLoan(20000);
        // Replaces the drawn term by 0.01 to 30 years: 0.25 gives 3 whole payments, 2.55 gives
        // 30.6.
        terms.termYears = typed(hundredths(generator) / 100.0);
        const Payment payment = computePayment(terms);
        const std::vector<ScheduleRow> rows = allRows(terms);
        EXPECT_EQ(static_cast<double>(rows.size()), floorReal(payment.paymentCount).toDouble())
            << terms.termYears.toDouble();
        // Judged on the count as a Real, after its rounding, and not on the decimal term.
        const bool whole = floorReal(payment.paymentCount) == payment.paymentCount;
        // Terms up to 0.08 years make less than one payment (0.08 x 12 = 0.96) and give no rows,
        // so back() would have nothing to return.
        if (!rows.empty()) {
            EXPECT_EQ(rows.back().isLast, whole) << terms.termYears.toDouble();
        }
    }
}

} // namespace
} // namespace amort
