#pragma once

#include "console/Console.h"
#include "console/printer/PrinterChannel.h"
#include "console/screen/ColourScheme.h"
#include "engine/LoanTerms.h"
#include "numeric/Text.h"

namespace amort {

// Step number of the printer set-up sequence: a printer fault there is the fatal error of 470.
inline constexpr int printerSetUpStep = 470;

// Thrown after an invalid month (its beeps have sounded): the loan entry starts over from its
// first step, on a cleared screen.
struct LoanEntryRestart {};

// Where the loan entry asks its questions and what it fills.
struct LoanEntryDesk {
    Console& console;
    PrinterChannel& printer;
    const ColourScheme& colours;
    LoanTerms& terms;
};

// A yes/no answer is yes only when it is exactly "Y" or "y".
bool answeredYes(const Text& answer);

// Clears the screen and reads amount, rate and term.
void enterLoanTerms(LoanEntryDesk& desk);
// Reads the month (a number or an upper-case name) and the year of the first payment. An invalid
// month sounds one beep (13 or more) or two (anything below 1 that is no month name) and throws
// LoanEntryRestart.
void enterFirstPaymentDate(LoanEntryDesk& desk);
// Asks whether the loan goes to the printer; a yes sends the printer its set-up sequence. Returns
// whether it was yes: the loan's summary and schedule are then printed instead of shown.
[[nodiscard]] bool choosePrinter(LoanEntryDesk& desk);
// The set-up sequence on its own: ESC "O" and two line ends, at step 470.
void sendPrinterSetUp(PrinterChannel& printer);

// The whole loan entry: terms and first payment date, started over after every invalid month,
// then the printer choice, whose answer it returns (true: the loan is printed).
[[nodiscard]] bool enterLoan(LoanEntryDesk& desk);

} // namespace amort
