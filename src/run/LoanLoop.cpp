/*
 * Drives one loan after another: entry fills the terms in RunState, the payment is computed from
 * them, and the listing goes to paper or to the screen. How the listing ended picks the question
 * that follows, which either returns for the next loan or leaves through endRun. The loop has no
 * exit of its own; the exception thrown by endRun unwinds it.
 */
#include "run/LoanLoop.h"

#include "console/RunEnd.h"
#include "entry/LoanEntry.h"
#include "reports/PrintedListing.h"
#include "reports/ScreenListing.h"

namespace amort {

namespace {

constexpr const char* anotherLoanQuestion = "DO YOU WANT ANOTHER LOAN ? (Y/N) ";
constexpr int questionRow = 23;
constexpr int questionColumn = 20;

// The colours of the end of the run, whatever the scheme: light grey on black, black border.
constexpr int endForeground = 7;
constexpr int endBackground = 0;
constexpr int endBorder = 0;

// One loan from its entry to the end of its listing.
ListingEnd runLoan(RunState& run) {
    LoanEntryDesk desk{run.console, run.printer, run.colours, run.terms};
    const bool printCopy = enterLoan(desk);
    // The terms must be entered by now. The report built next holds references into run, not
    // copies, so both values have to be final before a listing reads them.
    run.payment = computePayment(run.terms);
    const LoanReport loan{run.terms, run.payment};
    if (printCopy) {
        printSchedule(run.printer, run.console, run.colours, loan);
        return ListingEnd::completed;
    }
    return showSchedule(run.console, run.colours, loan);
}

} // namespace

void runLoans(RunState& run) {
    for (;;) {
        if (runLoan(run) == ListingEnd::abandoned) {
            quitOrContinue(run);
        } else {
            askForAnotherLoan(run);
        }
    }
}

void quitOrContinue(RunState& run) {
    run.console.clearScreen();
    if (isEscapeKey(waitForKey(run.console, run.colours))) {
        endRun(run.console);
    }
}

void askForAnotherLoan(RunState& run) {
    Console& console = run.console;
    // No colour is set for the question: endSignal, the last step of a completed listing on screen
    // or paper, left yellow in force.
    console.moveCursor(questionRow, questionColumn);
    const Text answer = console.readTextAnswer(anotherLoanQuestion);
    console.setColours(run.colours.white);
    if (!answeredYes(answer)) {
        endRun(console);
    }
}

void endRun(Console& console) {
    console.setColours(endForeground, endBackground, endBorder);
    console.clearScreen();
    throw ProgramEnd{};
}

} // namespace amort
