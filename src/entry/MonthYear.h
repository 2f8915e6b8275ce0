#pragma once

#include "engine/LoanTerms.h"
#include "numeric/Real.h"
#include "numeric/Text.h"

#include <optional>

namespace amort {

// Step numbers of the two date answers: a fault while turning them into numbers (a month of 1E39)
// is the fatal error of that step.
inline constexpr int monthAnswerStep = 400;
inline constexpr int yearAnswerStep = 460;

// Where the first payment's month stands: its number (not made whole: 2.5 stays 2.5) and the
// position of its three letters in MONTH_NAMES.
struct MonthFound {
    Real firstMonth;
    Real monthPosition;
};

// What a month answer leads to. An invalid month is never explained: one beep for 13 or more,
// two for anything below 1 that is not an upper-case month name; the loan entry then starts over.
struct MonthChoice {
    enum class Verdict { accepted, oneBeep, twoBeeps };
    Verdict verdict = Verdict::accepted;
    Text monthAnswer; // cut to its first three characters on the name path
    MonthFound month; // meaningful only when accepted
    int beeps() const;
};

// Searches MONTH_NAMES for the three-character answer, exactly (same case, same length).
std::optional<MonthFound> findMonthName(const Text& monthAnswer);

// The month answer by number (1 up to 13, at the full precision of the text conversion) or by
// name. Throws FatalError at step 400 when the number is too large to convert.
MonthChoice chooseMonth(const Text& monthAnswer);

struct YearChoice {
    Text yearAnswer; // four characters
    Real firstYear;
};

// The last four characters of the answer, or the current year (the last four characters of
// `todayText`) when fewer are left. Throws FatalError at step 460 when they convert to a number
// too large for a Real.
YearChoice chooseYear(const Text& yearAnswer, const Text& todayText);

// The month answer into the loan's terms, as the entry takes it: the answer as kept always, the
// month and its position only when it is accepted. The choice says whether it was and how many
// beeps it is worth. Throws FatalError at step 400 as chooseMonth does.
MonthChoice takeMonthAnswer(const Text& monthAnswer, LoanTerms& terms);
// The year answer into the loan's terms: its four characters and the year. Throws FatalError at
// step 460 as chooseYear does.
void takeYearAnswer(const Text& yearAnswer, const Text& todayText, LoanTerms& terms);

} // namespace amort
