#pragma once

#include "console/Console.h"
#include "console/screen/ColourScheme.h"
#include "numeric/Real.h"
#include "numeric/Text.h"
#include "reports/Summary.h"

namespace amort {

// How a listing ended: to its last row, or abandoned with Esc at a pause.
enum class ListingEnd { completed, abandoned };

// The current page of a screen listing: how many rows it shows and the sums of their interest and
// principal, plain additions of the rows' cents. Every listing starts with a page of its own.
struct ListingPeriod {
    Real rows;
    Real interest;
    Real principal;
};

// The schedule on the screen in pages of 12 rows, each page under the summary and the headings
// and closed by the rule and the period totals; a pause after every full page but the last.
ListingEnd showSchedule(Console& console, const ColourScheme& colours, const LoanReport& loan);

// The empty row 3, the headings in yellow on row 4, and the empty row 5; rows follow in white.
void showScheduleHeadings(Console& console, const ColourScheme& colours);
// 79 hyphens in magenta; the totals that follow are green.
void showRule(Console& console, const ColourScheme& colours);
// "TOT.THIS PERIOD " and the period's interest and principal.
void showPeriodTotals(Console& console, const ListingPeriod& period);

// Writes the key prompt in yellow at row 23, column 20, again on every empty poll, until a key
// comes; returns it (one character, or code 0 and the scan code) with white in force.
Text waitForKey(Console& console, const ColourScheme& colours);
// Whether a key from waitForKey is Esc, the one character of code 27 (an extended key is not).
bool isEscapeKey(const Text& key);
// The end of a schedule: an empty line, yellow, and three short high tones.
void endSignal(Console& console, const ColourScheme& colours);

} // namespace amort
