/*
 * Checks how typed month and year answers become values, with no console involved: the choose
 * functions return a choice, and the take functions store the outcome in a LoanTerms. Tables pair
 * an answer with its expected result, and the checks in the loops print the answer to tell which
 * row failed. A month that is refused gives a verdict with a number of beeps, while a number too
 * large to convert throws a fault.
 */
#include "entry/MonthYear.h"
#include "support/loan_samples.h"

#include <gtest/gtest.h>

namespace amort {
namespace {

using test::expectFatalError;
using Verdict = MonthChoice::Verdict;

struct MonthCase {
    const char* answer;
    Verdict verdict;
    double firstMonth;
    double monthPosition;
    const char* keptAnswer;
};

// An accepted number keeps its whole text, while names and values below 1 are cut to three
// characters: JANUARY to JAN, .999999999 to .99. The answers 12.99999999999 and 13 round to the
// same Real yet differ in verdict, so the verdict cannot rest on the rounded month alone.
const MonthCase monthCases[] = {
    {"1", Verdict::accepted, 1, 1, "1"},
    {"12", Verdict::accepted, 12, 34, "12"},
    {"12.9", Verdict::accepted, 12.899999618530273, 34, "12.9"},
    {"2.5", Verdict::accepted, 2.5, 4, "2.5"},
    {"5JUNE", Verdict::accepted, 5, 13, "5JUNE"},
    {"JAN", Verdict::accepted, 1, 1, "JAN"},
    {"JANUARY", Verdict::accepted, 1, 1, "JAN"},
    {"JAN5", Verdict::accepted, 1, 1, "JAN"},
    {"DECEMBER", Verdict::accepted, 12, 34, "DEC"},
    {"OCT", Verdict::accepted, 10, 28, "OCT"},
    {"Jan", Verdict::twoBeeps, 0, 0, "Jan"},
    {"jan", Verdict::twoBeeps, 0, 0, "jan"},
    {"JA", Verdict::twoBeeps, 0, 0, "JA"},
    {"0", Verdict::twoBeeps, 0, 0, "0"},
    {"-3", Verdict::twoBeeps, 0, 0, "-3"},
    {".999999999", Verdict::twoBeeps, 0, 0, ".99"},
    {"", Verdict::twoBeeps, 0, 0, ""},
    {"13", Verdict::oneBeep, 0, 0, "13"},
    {"99", Verdict::oneBeep, 0, 0, "99"},
    {"12.99999999999", Verdict::accepted, 13, 37, "12.99999999999"},
};

TEST(ChooseMonth, ByNumberOrByName) {
    for (const MonthCase& sample : monthCases) {
        const MonthChoice choice = chooseMonth(sample.answer);
        EXPECT_EQ(choice.verdict, sample.verdict) << sample.answer;
        EXPECT_EQ(choice.monthAnswer.bytes(), sample.keptAnswer) << sample.answer;
        // The zeros in the rows of refused answers are fillers and are not compared.
        if (sample.verdict == Verdict::accepted) {
            EXPECT_EQ(choice.month.firstMonth.toDouble(), sample.firstMonth) << sample.answer;
            EXPECT_EQ(choice.month.monthPosition.toDouble(), sample.monthPosition) << sample.answer;
        }
    }
}

TEST(ChooseMonth, BeepsOfTheVerdicts) {
    EXPECT_EQ(chooseMonth("13").beeps(), 1);
    EXPECT_EQ(chooseMonth("jan").beeps(), 2);
    EXPECT_EQ(chooseMonth("3").beeps(), 0);
}

TEST(ChooseMonth, OverflowIsStep400) {
    expectFatalError([] { chooseMonth("1E39"); }, FaultKind::overflow, 400);
}

struct YearCase {
    const char* answer;
    const char* yearAnswer;
    double firstYear;
};

// The length decides, not the value: 0086 has four characters and gives year 86, while 86 gives
// way to the year of the date.
const YearCase yearCases[] = {
    {"", "2024", 2024},      {"86", "2024", 2024}, {"1986", "1986", 1986}, {"01986", "1986", 1986},
    {"19865", "9865", 9865}, {"0086", "0086", 86}, {"ABCD", "ABCD", 0},
};

TEST(ChooseYear, LastFourCharactersOrTheCurrentYear) {
    for (const YearCase& sample : yearCases) {
        const YearChoice choice = chooseYear(sample.answer, "05-17-2024");
        EXPECT_EQ(choice.yearAnswer.bytes(), sample.yearAnswer) << sample.answer;
        EXPECT_EQ(choice.firstYear.toDouble(), sample.firstYear) << sample.answer;
    }
}

TEST(ChooseYear, OverflowIsStep460) {
    // Four characters long, so 9E39 is kept whole and then fails to convert.
    expectFatalError([] { chooseYear("9E39", "05-17-2024"); }, FaultKind::overflow, 460);
}

TEST(TakeDateAnswers, AnAcceptedMonthAndAYearFillTheTerms) {
    LoanTerms terms;
    EXPECT_EQ(takeMonthAnswer("MAYBE", terms).verdict, Verdict::accepted);
    takeYearAnswer("", "05-17-2024", terms);
    EXPECT_EQ(terms.monthAnswer, Text("MAY"));
    EXPECT_EQ(terms.firstMonth, Real::exact(5));
    EXPECT_EQ(terms.monthPosition, Real::exact(13));
    EXPECT_EQ(terms.yearAnswer, Text("2024"));
    EXPECT_EQ(terms.firstYear, Real::exact(2024));
}

TEST(TakeDateAnswers, AnInvalidMonthKeepsOnlyItsAnswer) {
    LoanTerms terms;
    // July's values, unlike May's 5 and 13, so that a write by the refused answer would show.
    terms.firstMonth = Real::exact(7);
    terms.monthPosition = Real::exact(19);
    EXPECT_EQ(takeMonthAnswer("may", terms).beeps(), 2);
    EXPECT_EQ(terms.monthAnswer, Text("may"));
    EXPECT_EQ(terms.firstMonth, Real::exact(7));
    EXPECT_EQ(terms.monthPosition, Real::exact(19));
}

} // namespace
} // namespace amort
