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

constexpr Real rowsPerPage = Real::exact(12);

// The rows shown on the current page and their sums; plain additions of the rows' cents.
void countInPeriod(Real& periodCount, LoanWorkingValues& working, const ScheduleRow& row) {
    atStep(periodTotalsStep, [&] {
        periodCount = periodCount + Real::exact(1);
        working.periodInterest = row.interest + working.periodInterest;
        working.periodPrincipal = row.principal + working.periodPrincipal;
    });
}

void closePeriod(Console& console, const ColourScheme& colours, const LoanWorkingValues& working) {
    showRule(console, colours);
    showPeriodTotals(console, working);
}

} // namespace

ListingEnd showSchedule(Console& console, const ColourScheme& colours, const LoanReport& loan) {
    showLoanSummary(console, colours, loan);
    Real periodCount = Real::exact(0);
    Schedule schedule = startSchedule(loan.terms, loan.payment);
    showScheduleHeadings(console, colours);
    while (const std::optional<ScheduleRow> row = schedule.nextRow()) {
        if (row->isLast) {
            console.setColours(colours.lightCyan);
        }
        writePaymentRow(console, *row, screenRowSteps);
        countInPeriod(periodCount, loan.working, *row);
        if (row->isLast) {
            // The sums stay: nothing is listed after the last row.
            closePeriod(console, colours, loan.working);
        } else if (periodCount >= rowsPerPage) {
            periodCount = Real::exact(0);
            closePeriod(console, colours, loan.working);
            loan.working.periodInterest = Real::exact(0);
            loan.working.periodPrincipal = Real::exact(0);
            if (isEscapeKey(waitForKey(console, colours))) {
                return ListingEnd::abandoned;
            }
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

void showPeriodTotals(Console& console, const LoanWorkingValues& working) {
    console.writeText(periodLabel);
    console.tabTo(periodInterestColumn);
    console.writeText(formatAmount(working.periodInterest), Fit::none);
    console.tabTo(periodPrincipalColumn);
    console.writeText(formatAmount(working.periodPrincipal), Fit::none);
    console.endLine();
}

Text waitForKey(Console& console, const ColourScheme& colours) {
    for (;;) {
        // The prompt is set up and written again on every empty poll, as the original does.
        console.setColours(colours.yellow);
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
