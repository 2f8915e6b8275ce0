/*
 * Asks for one loan at the console and writes the answers into the LoanTerms that the desk refers
 * to. enterLoan runs the order: amount, rate and term, then the first payment's month and year,
 * and the printer question last. A refused month comes back as a LoanEntryRestart exception, and
 * the loop in enterLoan then begins again at the amount. The rules for months and years are
 * applied by takeMonthAnswer and takeYearAnswer; the code here handles prompts, colours, beeps and
 * flow.
 */
#include "entry/LoanEntry.h"

#include "console/screen/ControlCodes.h"
#include "entry/MonthYear.h"
#include "numeric/Step.h"
#include "numeric/Today.h"

namespace amort {

namespace {

constexpr const char* amountPrompt = "ENTER AMOUNT OF LOAN -> ";
constexpr const char* rateHint = "enter 10% as .10    9 1/2% as .095 etc.";
constexpr const char* ratePrompt = "ENTER ANNUAL INTEREST RATE -> ";
constexpr const char* termPrompt = "ENTER TERM IN YEARS -> ";
constexpr const char* monthHint = "enter number of the month....or spell it";
constexpr const char* monthPrompt = "MONTH OF FIRST PAYMENT -> ";
constexpr const char* yearHintStart = "If year of 1st.pymt.is ";
constexpr const char* yearHintEnd = " THEN PRESS <RET> ";
constexpr const char* yearPrompt = "....OTHERWISE ENTER ALL 4 DIGITS OF YEAR ";
constexpr const char* printerPrompt = "TRANSFER TO PRINTER (Y/N) ";

constexpr int amountRow = 2;
constexpr int yearLength = 4;
constexpr int skipPerforationOff = 'O';

// A hint line in lightCyan; ordinary text goes on in white.
void writeHintLine(LoanEntryDesk& desk, const Text& hint) {
    Console& console = desk.console;
    console.setColours(desk.colours.lightCyan);
    console.writeText(hint);
    console.endLine();
    console.setColours(desk.colours.white);
}

// The current year, taken afresh from the system date each time it is asked for.
Text currentYear(Console& console) {
    // Keeps the last four characters, so the date text has to end in its four-digit year.
    return rightText(todayText(console.today()), yearLength);
}

void readMonth(LoanEntryDesk& desk) {
    Console& console = desk.console;
    console.endLine();
    writeHintLine(desk, monthHint);
    // The answer's text is in the terms after this call even when the month is refused; the month
    // and its position then keep their earlier values.
    const MonthChoice choice = takeMonthAnswer(console.readTextAnswer(monthPrompt), desk.terms);
    if (choice.verdict != MonthChoice::Verdict::accepted) {
        // An invalid month is never explained: only the beeps, then a fresh entry.
        for (int beep = 0; beep < choice.beeps(); ++beep) {
            console.soundBeep();
        }
        throw LoanEntryRestart{};
    }
}

void readYear(LoanEntryDesk& desk) {
    Console& console = desk.console;
    console.endLine();
    console.writeText(yearHintStart);
    console.setColours(desk.colours.lightCyan);
    console.writeText(currentYear(console));
    console.setColours(desk.colours.white);
    console.writeText(yearHintEnd);
    console.endLine();
    const Text answer = console.readTextAnswer(yearPrompt);
    // The date is read again after the answer, so an answer shorter than four characters takes the
    // year of this moment, not the one displayed above.
    takeYearAnswer(answer, todayText(console.today()), desk.terms);
}

} // namespace

bool answeredYes(const Text& answer) {
    // Other answers, "YES" and an empty one among them, count as no.
    return answer == Text("Y") || answer == Text("y");
}

void enterLoanTerms(LoanEntryDesk& desk) {
    Console& console = desk.console;
    console.clearScreen();
    console.moveCursor(amountRow);
    desk.terms.amount = console.readNumberAnswer(amountPrompt);
    // The empty line above the rate hint is already in its colour.
    console.setColours(desk.colours.lightCyan);
    console.endLine();
    writeHintLine(desk, rateHint);
    desk.terms.annualRate = console.readNumberAnswer(ratePrompt);
    console.endLine();
    desk.terms.termYears = console.readNumberAnswer(termPrompt);
}

void enterFirstPaymentDate(LoanEntryDesk& desk) {
    readMonth(desk);
    readYear(desk);
}

void sendPrinterSetUp(PrinterChannel& printer) {
    atStep(printerSetUpStep, [&] {
        printer.writeText(joinText(charText(controlCodes::escape), charText(skipPerforationOff)));
        printer.endLine();
        printer.endLine();
    });
}

bool choosePrinter(LoanEntryDesk& desk) {
    Console& console = desk.console;
    console.endLine();
    if (answeredYes(console.readTextAnswer(printerPrompt))) {
        // A printer fault in the set-up leaves through atStep, before yes is returned.
        sendPrinterSetUp(desk.printer);
        return true;
    }
    console.endLine();
    return false;
}

bool enterLoan(LoanEntryDesk& desk) {
    for (;;) {
        try {
            enterLoanTerms(desk);
            enterFirstPaymentDate(desk);
            // Reached only when both calls return normally; exceptions other than LoanEntryRestart
            // pass through the loop to the caller.
            break;
        } catch (const LoanEntryRestart&) { // NOLINT(bugprone-empty-catch): the loop starts over
        }
    }
    // Outside the loop, so the printer is asked about once, after a month has been accepted.
    return choosePrinter(desk);
}

} // namespace amort
