/*
 * Turns the typed month and year of the first payment into numbers for the loan's terms. A month
 * answer is first converted as a number: below 1 it goes to the name search, from 13 up it is
 * refused, and in between it stands as the month number. The choose functions work out a result
 * without touching the terms, and the take functions then store it.
 */
#include "entry/MonthYear.h"

#include "numeric/LongReal.h"
#include "numeric/Step.h"
#include "numeric/TextToNumber.h"

namespace amort {

namespace {

constexpr int monthNameLength = 3;
constexpr int yearLength = 4;

// The month number path: the typed number stands, and the position is that of the month of its
// whole part, 3 x whole - 2 (4 for 2.5).
MonthFound monthByNumber(Real firstMonth) {
    const Real wholeMonths = floorReal(firstMonth);
    // Names take three characters each, counted from 1, so month 12 gives 3 x 12 - 2 = 34.
    return {firstMonth, Real::exact(3) * wholeMonths - Real::exact(2)};
}

} // namespace

int MonthChoice::beeps() const {
    switch (verdict) {
    case Verdict::oneBeep:
        return 1;
    case Verdict::twoBeeps:
        return 2;
    case Verdict::accepted:
        break;
    }
    return 0;
}

std::optional<MonthFound> findMonthName(const Text& monthAnswer) {
    Real firstMonth = Real::exact(0);
    // Steps from name to name, so letters straddling two names do not match; the count runs
    // alongside, giving month 3 at position 7.
    for (int position = 1; position <= MONTH_NAMES.length(); position += monthNameLength) {
        firstMonth = firstMonth + Real::exact(1);
        if (midText(MONTH_NAMES, position, monthNameLength) == monthAnswer) {
            return MonthFound{firstMonth, wholeToReal(static_cast<std::int16_t>(position))};
        }
    }
    return std::nullopt;
}

MonthChoice chooseMonth(const Text& monthAnswer) {
    // Both tests are made on the wide result of the conversion, before it becomes a Real: a
    // 12.99999999 that would round to 13 is still a December.
    const LongReal typed = atStep(monthAnswerStep, [&] { return textToNumber(monthAnswer); });
    // The verdict starts as accepted, so only the two refusals below set it.
    MonthChoice choice;
    if (compareLongReal(typed, LongReal::fromWhole(1)) == Order::less) {
        // Cut before the search, so "MARCH" is looked up as "MAR"; 0 and negative numbers also
        // come this way and find no name.
        choice.monthAnswer = leftText(monthAnswer, monthNameLength);
        const std::optional<MonthFound> found = findMonthName(choice.monthAnswer);
        if (!found) {
            choice.verdict = MonthChoice::Verdict::twoBeeps;
            return choice;
        }
        choice.month = *found;
        return choice;
    }
    choice.monthAnswer = monthAnswer;
    if (compareLongReal(typed, LongReal::fromWhole(13)) != Order::less) {
        choice.verdict = MonthChoice::Verdict::oneBeep;
        return choice;
    }
    choice.month = monthByNumber(atStep(monthAnswerStep, [&] { return longToReal(typed); }));
    return choice;
}

YearChoice chooseYear(const Text& yearAnswer, const Text& todayText) {
    YearChoice choice{rightText(yearAnswer, yearLength), Real{}};
    // Length alone decides: "95" gives way to the current year, while "12/1995" has already been
    // cut to "1995" and stays.
    if (choice.yearAnswer.length() < yearLength) {
        choice.yearAnswer = rightText(todayText, yearLength);
    }
    choice.firstYear =
        atStep(yearAnswerStep, [&] { return longToReal(textToNumber(choice.yearAnswer)); });
    return choice;
}

MonthChoice takeMonthAnswer(const Text& monthAnswer, LoanTerms& terms) {
    MonthChoice choice = chooseMonth(monthAnswer);
    terms.monthAnswer = choice.monthAnswer;
    if (choice.verdict == MonthChoice::Verdict::accepted) {
        terms.firstMonth = choice.month.firstMonth;
        terms.monthPosition = choice.month.monthPosition;
    }
    return choice;
}

void takeYearAnswer(const Text& yearAnswer, const Text& todayText, LoanTerms& terms) {
    // The conversion comes before both assignments, so a fault at its step leaves the terms as
    // they were.
    const YearChoice choice = chooseYear(yearAnswer, todayText);
    terms.yearAnswer = choice.yearAnswer;
    terms.firstYear = choice.firstYear;
}

} // namespace amort
