// amort on Windows: the interactive loan amortization program, full screen in its console.
#include "console/printing/PrinterTimeout.h"
#include "console/printing/PrintoutReport.h"
#include "console/windows/native/WindowsTerminal.h"
#include "console/windows/printers/WindowsPrinters.h"
#include "run/CommandLine.h"
#include "run/Program.h"
#include "system/Settings.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

// Runs one interactive session in the Windows console and turns its result into the process exit
// status. Command-line options are answered first and can end the run before the settings are read
// or a terminal is opened. After that the terminal, the printer port and the program are set up in
// that order, since the port and the program both borrow the terminal. What there is to say about
// the printout goes to stderr once the terminal is gone.
constexpr int noConsoleStatus = 2;

constexpr const char* usage =
    "usage: amort [--help | --version]\n"
    "The program takes no arguments: it asks for the loan on the screen.\n"
    "AMORT_PRINTER chooses where printed schedules go: a file or a device such as LPT1, lp: or\n"
    "lp:PRINTER (the print spooler), lp-raw:PRINTER, or none.\n";

// The statuses listed here are plain text: a change to noConsoleStatus has to be made here by hand
// too.
constexpr const char* help =
    "usage: amort [--help | --version]\n"
    "\n"
    "The interactive loan amortization program: it asks for the loan (amount, annual rate as a\n"
    "fraction, term in years, month and year of the first payment) on an 80x25 text screen and\n"
    "lists the monthly schedule on the screen or on the printer.\n"
    "\n"
    "Settings (environment):\n"
    "  AMORT_PRINTER          where printed schedules go: a file or a device such as LPT1\n"
    "                         (appended to; default amort-printout.txt in the current\n"
    "                         folder), lp: or lp:PRINTER (the print spooler: the default or\n"
    "                         that printer), lp-raw:PRINTER (raw data), or none\n"
    "  AMORT_PRINTER_TIMEOUT  seconds a printer may take no data (0.1 to 86400, default 30)\n"
    "  AMORT_CAPS_LOCK        on: never wait for Caps Lock\n"
    "\n"
    "Exit status: 0 after the orderly end (also when the console window is closed), 1 after a\n"
    "fatal error, 2 when it did not start (arguments, no console), 3 when this help or the\n"
    "version could not be written, 130 after *Break* (Ctrl-C, Ctrl-Break).\n";

} // namespace

int main(int argc, char** argv) {
    // The test is whether a status is present, not its value, so an answered status of 0 also ends
    // the run here.
    if (const std::optional<int> answered = amort::answerCommandLine(argc, argv, {help, usage})) {
        return *answered;
    }
    const amort::Settings settings = amort::settingsFromEnvironment();
    // Declared outside the try block so that it outlives it; only a failure to open the terminal
    // is turned into noConsoleStatus.
    std::unique_ptr<amort::ConsoleTerminal> terminal;
    try {
        terminal = amort::openWindowsTerminal(settings.capsLock);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "amort: %s\n", error.what());
        return noConsoleStatus;
    }
    // The refusal is kept until the report at the end, while the length is needed at once for the
    // port.
    const amort::PrinterTimeout timeout =
        amort::readPrinterTimeout(amort::valueOrNull(settings.printerTimeout));
    const std::unique_ptr<amort::PrinterPort> port =
        amort::openWindowsPrinterPort(settings.printer, timeout.length, terminal.get());
    const int status = amort::runProgram(*terminal, port.get(), terminal.get());
    // Destroyed ahead of the port, which the report still reads; the raw pointers handed out above
    // are dead from here on.
    terminal.reset();
    for (const std::string& line : amort::printoutReport(*port, timeout.refusal)) {
        std::fprintf(stderr, "amort: %s\n", line.c_str());
    }
    // The report lines leave the status as runProgram returned it.
    return status;
}
