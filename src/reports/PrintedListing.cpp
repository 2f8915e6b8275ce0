#include "reports/PrintedListing.h"

#include "console/screen/ControlCodes.h"
#include "engine/Schedule.h"
#include "numeric/Step.h"
#include "reports/ListingLines.h"
#include "reports/ScreenListing.h"

namespace amort {

namespace {

constexpr int formFeedStep = 770;
constexpr int newPageLinesStep = 1020;
constexpr int headingLineStep = 1040;
constexpr int closingLinesStep = 880;

constexpr int newPageEmptyLines = 5;
constexpr int closingLineEnds = 2;

void endLines(PrinterChannel& printer, int count) {
    for (int line = 0; line < count; ++line) {
        printer.endLine();
    }
}

// The page test: after row n, floor(n / 54) equals the number of the page in progress exactly
// when the row filled that page (rows 54, 108, ...).
bool filledPage(const ScheduleRow& row, Real pageNumber) {
    return floorReal(row.paymentNumber / paymentsPerPage) == pageNumber;
}

} // namespace

void printScheduleHeadings(PrinterChannel& printer, Real pageNumber) {
    if (pageNumber >= Real::exact(2)) {
        atStep(newPageLinesStep, [&] { endLines(printer, newPageEmptyLines); });
    }
    atStep(headingLineStep, [&] { writeHeadingLine(printer); });
}

void printListing(PrinterChannel& printer, const LoanReport& loan) {
    printLoanSummary(printer, loan);
    Schedule schedule(loan.terms, loan.payment);
    Real pageNumber = Real::exact(1); // the page in progress
    printScheduleHeadings(printer, pageNumber);
    while (const std::optional<ScheduleRow> row = schedule.nextRow()) {
        writePaymentRow(printer, *row, printedRowSteps);
        if (filledPage(*row, pageNumber)) {
            pageNumber = pageNumber + Real::exact(1);
            atStep(formFeedStep, [&] { printer.writeText(charText(controlCodes::formFeed)); });
            printScheduleHeadings(printer, pageNumber);
        }
    }
    // The job is handed over within the closing step: a spooler that refuses it fails there.
    atStep(closingLinesStep, [&] {
        endLines(printer, closingLineEnds);
        printer.finishJob();
    });
}

void printSchedule(PrinterChannel& printer, Console& console, const ColourScheme& colours,
                   const LoanReport& loan) {
    printListing(printer, loan);
    endSignal(console, colours);
}

} // namespace amort
