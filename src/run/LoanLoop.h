#pragma once

#include "console/Console.h"
#include "console/printer/PrinterChannel.h"
#include "console/screen/ColourScheme.h"
#include "engine/LoanTerms.h"
#include "engine/Payment.h"

namespace amort {

// The values of a run: its two channels, the colour set chosen at start, and the current loan
// (overwritten by each loan).
struct RunState {
    Console& console;
    PrinterChannel& printer;
    ColourScheme colours;
    LoanTerms terms;
    Payment payment;
};

// Loans, one after the other, until the user leaves; ends through endRun (ProgramEnd).
[[noreturn]] void runLoans(RunState& run);
// After an abandoned listing: the key prompt on a cleared screen; Esc ends the run, any other
// key returns for a new loan.
void quitOrContinue(RunState& run);
// After a completed listing: "DO YOU WANT ANOTHER LOAN ? (Y/N) "; anything but yes ends the run.
void askForAnotherLoan(RunState& run);
// Light grey on black, a cleared screen, then the orderly end (throws ProgramEnd).
[[noreturn]] void endRun(Console& console);

} // namespace amort
