#pragma once

#include "console/Console.h"
#include "console/printer/PrinterChannel.h"
#include "console/screen/ColourScheme.h"
#include "engine/LoanTerms.h"
#include "engine/Payment.h"

namespace amort {

// What the reports show of the current loan: its terms and its payment.
struct LoanReport {
    const LoanTerms& terms;
    const Payment& payment;
};

// Clears the screen and writes the two summary lines in red on rows 1 and 2; the cursor is left
// at the start of row 3.
void showLoanSummary(Console& console, const ColourScheme& colours, const LoanReport& loan);
// Prints the two summary lines and one empty line.
void printLoanSummary(PrinterChannel& printer, const LoanReport& loan);

} // namespace amort
