// amort: the interactive loan amortization program, full screen in the terminal it runs in.
#include "console/printers/PrinterChoice.h"
#include "console/printing/PrintoutReport.h"
#include "console/terminal/CursesTerminal.h"
#include "run/CommandLine.h"
#include "run/Program.h"
#include "system/Settings.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

// A terminal it cannot run in: it did not start.
constexpr int noTerminalStatus = 2;

// Printed on standard error below the line that names the refused argument.
constexpr const char* usage =
    "usage: amort [--help | --version]\n"
    "The program takes no arguments: it asks for the loan on the screen.\n"
    "AMORT_PRINTER chooses where printed schedules go: a file path, lp: or lp:QUEUE (the print\n"
    "spooler), lp-raw:QUEUE, pdf:PATH or a path ending in .pdf, or none.\n";

// The answer to --help, on standard output. The statuses it lists must agree with usageStatus and
// writeFailureStatus in CommandLine.h, noTerminalStatus above and the values runProgram returns;
// change them together.
constexpr const char* help =
    "usage: amort [--help | --version]\n"
    "\n"
    "The interactive loan amortization program: it asks for the loan (amount, annual rate as a\n"
    "fraction, term in years, month and year of the first payment) on an 80x25 text screen and\n"
    "lists the monthly schedule on the screen or on the printer. It needs a terminal of 80x24 or\n"
    "more.\n"
    "\n"
    "Settings (environment):\n"
    "  AMORT_PRINTER          where printed schedules go: a file path (appended to), lp: or\n"
    "                         lp:QUEUE (the print spooler), lp-raw:QUEUE, pdf:PATH or a path\n"
    "                         ending in .pdf (one PDF of the run's loans), or none\n"
    "  AMORT_PRINTER_TIMEOUT  seconds a printer may take no data (0.1 to 86400, default 30)\n"
    "  AMORT_PAPER            the PDF's paper, a4 or letter (default: /etc/papersize, else a4)\n"
    "  AMORT_CAPS_LOCK        on: never wait for Caps Lock; detect: read it wherever it can\n"
    "                         be read (by default not over SSH)\n"
    "\n"
    "Exit status: 0 after the orderly end (also after SIGTERM or SIGHUP), 1 after a fatal\n"
    "error, 2 when it did not start (arguments, no usable terminal), 3 when this help or the\n"
    "version could not be written, 130 after *Break* (Ctrl-C). See amort(1).\n";

// Below the program's own report, once the terminal is the user's again.
void tellAfterTheRun(const amort::PrinterPort& port, const std::string& timeoutRefusal) {
    for (const std::string& line : amort::printoutReport(port, timeoutRefusal)) {
        std::fprintf(stderr, "amort: %s\n", line.c_str());
    }
}

} // namespace

// Arguments are answered before the terminal is opened, so the help and the version work where no
// usable terminal exists and leave the screen alone. After that come the settings, the terminal,
// the printer port and the run, and last the notes about the printouts.
int main(int argc, char** argv) {
    // The test is whether there is an answer, not its value: --help normally gives 0, and that
    // still ends the program here.
    if (const std::optional<int> answered = amort::answerCommandLine(argc, argv, {help, usage})) {
        return *answered;
    }
    const amort::Settings settings = amort::settingsFromEnvironment();
    std::unique_ptr<amort::RealTerminal> terminal;
    try {
        // A failure to open ends with a message and status 2, before a printer port has been made.
        terminal = amort::openRealTerminal(settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "amort: %s\n", error.what());
        return noTerminalStatus;
    }
    amort::PrinterSettings printing = amort::printerSettingsFrom(settings);
    // Copied out now because printing is moved into the port in the next statement, while the text
    // is needed after the run.
    const std::string timeoutRefusal = printing.timeout.refusal;
    // The port is given a plain pointer to the terminal. Declared later, it is destroyed first, so
    // the terminal outlives it.
    const std::unique_ptr<amort::PrinterPort> port =
        amort::openPrinterPortOnFirstUse(std::move(printing), terminal.get());
    // The terminal is passed twice, in two roles: as the screen and keyboard of the run, and as
    // the source of interruptions looked at between printed lines.
    const int status = amort::runProgram(*terminal, port.get(), terminal.get());
    // The status is already settled: what is told here about the printouts does not change it.
    tellAfterTheRun(*port, timeoutRefusal);
    return status;
}
