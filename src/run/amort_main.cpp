// amort: the interactive loan amortization program, full screen in the terminal it runs in.
#include "amort/ProgramVersion.h"
#include "console/printers/PrinterChoice.h"
#include "console/printing/PrintoutReport.h"
#include "console/terminal/CursesTerminal.h"
#include "run/Program.h"
#include "system/ByteStreams.h"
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
// The help or the version could not be written (a full disk, /dev/full, an I/O error).
constexpr int writeFailureStatus = 3;

constexpr const char* usage =
    "usage: amort [--help | --version]\n"
    "The program takes no arguments: it asks for the loan on the screen.\n"
    "AMORT_PRINTER chooses where printed schedules go: a file path, lp: or lp:QUEUE (the print\n"
    "spooler), lp-raw:QUEUE, pdf:PATH or a path ending in .pdf, or none.\n";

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

bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

bool isInformationOption(std::string_view argument) {
    return isHelpOption(argument) || argument == "--version";
}

// --help and --version answer on standard output without touching the terminal; an answer that
// cannot be written is said on standard error, as any write failure of amort-schedule's is.
std::optional<int> answerInformationOption(std::string_view argument) {
    if (!isInformationOption(argument)) {
        return std::nullopt;
    }
    const std::string answer =
        isHelpOption(argument)
            ? help
            : std::string("amort ") + amort::programVersion + "\n" + amort::programLicence + "\n";
    try {
        amort::standardOutput().write(answer);
    } catch (const amort::OutputFailure& failure) {
        std::fprintf(stderr, "amort: %s\n", failure.message.c_str());
        return writeFailureStatus;
    }
    return 0;
}

// An argument as it can be shown on the user's terminal: its control codes as "?".
std::string shownArgument(std::string_view argument) {
    std::string shown(argument);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code < ' ' || code == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

// Below the program's own report, once the terminal is the user's again.
void tellAfterTheRun(const amort::PrinterPort& port, const std::string& timeoutRefusal) {
    for (const std::string& line : amort::printoutReport(port, timeoutRefusal)) {
        std::fprintf(stderr, "amort: %s\n", line.c_str());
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
        // The first argument that cannot be taken: after --help or --version, the one after it.
        const int refused = argc > 2 && isInformationOption(argv[1]) ? 2 : 1;
        std::fprintf(stderr, "amort: unexpected argument \"%s\"\n%s",
                     shownArgument(argv[refused]).c_str(), usage);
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
