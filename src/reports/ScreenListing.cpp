/*
 * Lists a loan's schedule on the screen a page at a time, and supplies the pause, the Esc test and
 * the end signal that the loan loop and the printed listing also use. Rows are pulled one by one
 * from a Schedule, written, and added to the current ListingPeriod. A full page or the last row
 * closes the period with a rule and its two sums. After a full page that is not the last, a key
 * decides: Esc abandons the listing, another key begins a new page. The helpers leave their last
 * colour in force for whatever is written next, so their order matters.
 */
#include "reports/ScreenListing.h"

#include "console/keys/Key.h"
#include "engine/Schedule.h"
#include "numeric/NumberText.h"
#include "numeric/Step.h"
#include "reports/ListingLines.h"

namespace amort {

namespace {

constexpr const char* keyPrompt = "<ANY KEY> TO CONTINUE <ESC> TO QUIT";
constexpr int keyPromptRow = 23;
constexpr int keyPromptColumn = 20;
constexpr const char* periodLabel = "TOT.THIS PERIOD ";
// The label is 16 characters long, so the cursor has not yet passed this column when tabTo is
// called.
constexpr int periodInterestColumn = 19;
constexpr int periodPrincipalColumn = 35;
constexpr int ruleLength = 79;
constexpr int hyphen = '-';
constexpr int periodTotalsStep = 790;

// The end signal: three tones of 2500 Hz for one clock tick. Each tone waits for the one before
// it in the sound queue, so they follow each other with no gap of their own.
constexpr int endToneHertz = 2500;
constexpr Real endToneTicks = Real::exact(1);
constexpr int endToneCount = 3;

// With one line to a row, twelve rows fill screen rows 6 to 17 below the headings; the rule and
// the totals then take 18 and 19, clear of the key prompt on row 23.
constexpr Real rowsPerPage = Real::exact(12);

void countInPeriod(ListingPeriod& period, const ScheduleRow& row) {
    atStep(periodTotalsStep, [&] {
        period.rows = period.rows + Real::exact(1);
        period.interest = row.interest + period.interest;
        period.principal = row.principal + period.principal;
    });
}

void closePeriod(Console& console, const ColourScheme& colours, const ListingPeriod& period) {
    showRule(console, colours);
    showPeriodTotals(console, period);
}

} // namespace

ListingEnd showSchedule(Console& console, const ColourScheme& colours, const LoanReport& loan) {
    showLoanSummary(console, colours, loan);
    ListingPeriod period;
    Schedule schedule(loan.terms, loan.payment);
    showScheduleHeadings(console, colours);
    // A schedule that yields no row skips the loop: the headings are followed by the end signal,
    // with no totals.
    while (const std::optional<ScheduleRow> row = schedule.nextRow()) {
        if (row->isLast) {
            console.setColours(colours.lightCyan);
        }
        writePaymentRow(console, *row, screenRowSteps);
        countInPeriod(period, *row);
        // The last row is tested before the full page, because it can be both: row 24 of 24 brings
        // the count to 12, yet must go on to the end signal without a pause.
        if (row->isLast) {
            // The sums stay: nothing is listed after the last row.
            closePeriod(console, colours, period);
        } else if (period.rows >= rowsPerPage) {
            closePeriod(console, colours, period);
            // Without this reset the count would stay at 12 or more, and every further row would
            // close a page of its own.
            period = ListingPeriod{};
            if (isEscapeKey(waitForKey(console, colours))) {
                return ListingEnd::abandoned;
            }
            // The summary clears the screen, which removes the old rows and the prompt before the
            // new page is written.
            showLoanSummary(console, colours, loan);
            showScheduleHeadings(console, colours);
        }
    }
    endSignal(console, colours);
    return ListingEnd::completed;
}

void showScheduleHeadings(Console& console, const ColourScheme& colours) {
    console.endLine();
    console.setColours(colours.yellow);
    writeHeadingLine(console);
    console.setColours(colours.white);
    console.endLine();
}

void showRule(Console& console, const ColourScheme& colours) {
    console.setColours(colours.magenta);
    console.writeText(repeatChar(ruleLength, hyphen));
    console.endLine();
    console.setColours(colours.green);
}

void showPeriodTotals(Console& console, const ListingPeriod& period) {
    console.writeText(periodLabel);
    console.tabTo(periodInterestColumn);
    console.writeText(formatAmount(period.interest), Fit::none);
    console.tabTo(periodPrincipalColumn);
    console.writeText(formatAmount(period.principal), Fit::none);
    console.endLine();
}

Text waitForKey(Console& console, const ColourScheme& colours) {
    for (;;) {
        // The prompt is set up and written again on every empty poll.
        console.setColours(colours.yellow);
        // Writing the prompt moves the cursor on, so each pass has to put it back or the prompt
        // would repeat further along.
        console.moveCursor(keyPromptRow, keyPromptColumn);
        console.writeText(keyPrompt);
        console.endLine();
        Text key = console.pollKey();
        if (!key.empty()) {
            console.setColours(colours.white);
            return key;
        }
    }
}

bool isEscapeKey(const Text& key) {
    return key == charText(keyCodes::esc);
}

void endSignal(Console& console, const ColourScheme& colours) {
    console.endLine();
    console.setColours(colours.yellow);
    for (int tone = 0; tone < endToneCount; ++tone) {
        console.playTone(endToneHertz, endToneTicks);
    }
}

} // namespace amort
