#pragma once

#include "console/Console.h"
#include "console/printer/PrinterChannel.h"
#include "console/screen/ColourScheme.h"
#include "reports/Summary.h"

namespace amort {

// The summary and every row on paper, pages of 54 rows with a form feed and the headings again
// on every further page, then two empty lines; the job is handed to the port. No end signal: the
// bytes alone, for the command line as well as the program.
void printListing(PrinterChannel& printer, const LoanReport& loan);
// The printed listing followed by the end signal on the screen.
void printSchedule(PrinterChannel& printer, Console& console, const ColourScheme& colours,
                   const LoanReport& loan);
// The heading line of page `pageNumber` (1 for the first), after five empty lines on every page
// but the first.
void printScheduleHeadings(PrinterChannel& printer, Real pageNumber);

} // namespace amort
