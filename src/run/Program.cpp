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

// The printer's part of any end: a job left open is abandoned before the report. A byte that
// fails while the gathered ones go out was printed before whatever ended the run, so its fault
// is the one reported.
[[noreturn]] void runWithPrinterLeftInOrder(Console& console, PrinterChannel& printer) {
    try {
        runFromStart(console, printer);
    } catch (...) {
        printer.abandonJob();
        throw;
    }
}

// Every end of a run is caught here and reported once.
int runToItsEnd(Console& console, PrinterChannel& printer) {
    try {
        runWithPrinterLeftInOrder(console, printer);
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

int runProgram(Terminal& terminal, PrinterPort* port, WaitInterruptions* interruptions) {
    Console console(terminal);
    PrinterChannel printer(port, interruptions);
    const int status = runToItsEnd(console, printer);
    if (port != nullptr) {
        port->endRun();
    }
    return status;
}

} // namespace amort
