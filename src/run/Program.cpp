#include "run/Program.h"

#include "console/Console.h"
#include "console/RunEnd.h"
#include "console/printer/PrinterChannel.h"
#include "numeric/Fault.h"
#include "run/LoanLoop.h"
#include "run/StartUp.h"
#include "run/TitleScreen.h"

namespace amort {

namespace {

[[noreturn]] void runFromStart(Console& console, PrinterChannel& printer) {
    RunState run{console, printer, startUp(console), {}, {}};
    showTitleScreen(console, run.colours);
    runLoans(run);
}

// Every end of a run is caught here and reported once.
int runToItsEnd(Console& console, PrinterChannel& printer) {
    try {
        runFromStart(console, printer);
    } catch (const FatalError& error) {
        return console.reportFatalError(error.kind, error.step);
    } catch (const Fault& fault) {
        // No step took it: still a report and an end, never an exception out of the run.
        return console.reportFatalError(fault.kind);
    } catch (const BreakRequested&) {
        return console.reportBreak();
    } catch (const ProgramEnd&) {
        return console.endProgram();
    } catch (const EndRequested&) {
        return console.endProgram();
    }
}

} // namespace

int runProgram(Terminal& terminal, PrinterPort* port) {
    Console console(terminal);
    PrinterChannel printer(port);
    const int status = runToItsEnd(console, printer);
    // Whatever was sent before the end still reaches the printer. A fatal error, a break or an
    // end request leaves a job open (a completed listing hands its own over); the run's report
    // already stands on the screen, so a port refusing this last job has nothing to add, and an end
    // request or a break arriving during it only cuts the port's wait short.
    try {
        printer.finishJob();
    } catch (const Fault&) {          // NOLINT(bugprone-empty-catch): see above
    } catch (const EndRequested&) {   // NOLINT(bugprone-empty-catch): see above
    } catch (const BreakRequested&) { // NOLINT(bugprone-empty-catch): see above
    }
    return status;
}

} // namespace amort
