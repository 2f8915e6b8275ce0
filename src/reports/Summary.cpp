/*
 * Writes the two summary lines through one shared writer, for the screen after clearing it and
 * choosing red, for the printer with an empty line after them, each with its own set of steps.
 */
#include "reports/Summary.h"

#include "reports/ListingLines.h"

namespace amort {

namespace {

constexpr int printedSummaryEndStep = 570;

} // namespace

void showLoanSummary(Console& console, const ColourScheme& colours, const LoanReport& loan) {
    console.clearScreen();
    console.setColours(colours.red);
    writeSummaryLines(console, loan.terms, loan.payment, screenSummarySteps);
}

void printLoanSummary(PrinterChannel& printer, const LoanReport& loan) {
    writeSummaryLines(printer, loan.terms, loan.payment, printedSummarySteps);
    atStep(printedSummaryEndStep, [&] { printer.endLine(); });
}

} // namespace amort
