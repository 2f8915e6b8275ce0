// amort: the interactive loan amortization program, full screen in the terminal it runs in.
#include "amort/ProgramVersion.h"
#include "console/printers/PrinterChoice.h"
#include "console/terminal/CursesTerminal.h"
#include "run/Program.h"
#include "system/Settings.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Arguments the program does not take, or a terminal it cannot run in: it did not start.
constexpr int usageStatus = 2;
constexpr int noTerminalStatus = 2;

constexpr const char* usage =
    "usage: amort\n"
    "The program takes no arguments: it asks for the loan on the screen.\n"
    "AMORT_PRINTER chooses where printed schedules go: a file path, lp: or lp:QUEUE (the print\n"
    "spooler), lp-raw:QUEUE, or none.\n";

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
    "error, 2 when it did not start (arguments, no usable terminal), 130 after *Break*\n"
    "(Ctrl-C). See amort(1).\n";

// --help and --version answer on standard output without touching the terminal.
std::optional<int> answerInformationOption(std::string_view argument) {
    if (argument == "--help" || argument == "-h") {
        std::fputs(help, stdout);
    } else if (argument == "--version") {
        std::printf("amort %s\n%s\n", amort::programVersion, amort::programLicence);
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

std::string countOfBytes(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Below the program's own report, once the terminal is the user's again: why the printer failed,
// a printout the end of the run cut short (never "printed to": the line says how much of the
// job the printer took), or where it went, and a time-out setting that was not used.
void tellAfterTheRun(const amort::PrinterPort& port, const std::string& timeoutRefusal) {
    const std::string reason = port.faultReason();
    const std::optional<amort::CutPrintout> cut = port.cutPrintout();
    std::string line;
    if (!reason.empty()) {
        line = reason;
        if (cut && cut->bytesTaken > 0) {
            line += "; the printout was cut short after " + countOfBytes(cut->bytesTaken);
        }
    } else if (cut) {
        line = "printout to " + cut->where + " cut short after " + countOfBytes(cut->bytesTaken);
        if (cut->where == "lp") {
            line += ": the print job was cancelled";
        }
    } else if (const std::string file = port.printoutFile(); !file.empty()) {
        line = "printed to " + file;
    }
    if (!line.empty()) {
        std::fprintf(stderr, "amort: %s\n", line.c_str());
    }
    for (const std::string& receipt : port.receipts()) {
        std::fprintf(stderr, "amort: printed to lp: %s\n", receipt.c_str());
    }
    if (!timeoutRefusal.empty()) {
        std::fprintf(stderr, "amort: %s\n", timeoutRefusal.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        if (const std::optional<int> status = answerInformationOption(argv[1])) {
            return *status;
        }
    }
    if (argc > 1) {
        std::fputs(usage, stderr);
        return usageStatus;
    }
    const amort::Settings settings = amort::settingsFromEnvironment();
    std::unique_ptr<amort::RealTerminal> terminal;
    try {
        terminal = amort::openRealTerminal(settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "amort: %s\n", error.what());
        return noTerminalStatus;
    }
    amort::PrinterSettings printing = amort::printerSettingsFrom(settings);
    const std::string timeoutRefusal = printing.timeout.refusal;
    const std::unique_ptr<amort::PrinterPort> port =
        amort::openPrinterPortOnFirstUse(std::move(printing), terminal.get());
    const int status = amort::runProgram(*terminal, port.get(), terminal.get());
    tellAfterTheRun(*port, timeoutRefusal);
    return status;
}
