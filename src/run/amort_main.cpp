// amort: the interactive loan amortization program, full screen in the terminal it runs in.
#include "console/printers/PrinterChoice.h"
#include "console/terminal/CursesTerminal.h"
#include "run/Program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

constexpr int usageStatus = 2;
constexpr int noTerminalStatus = 1;

constexpr const char* usage =
    "usage: amort\n"
    "The program takes no arguments: it asks for the loan on the screen.\n"
    "AMORT_PRINTER chooses where printed schedules go: a file path, lp: or lp:QUEUE (the print\n"
    "spooler), lp-raw:QUEUE, or none.\n";

} // namespace

int main(int argc, char** /*argv*/) {
    if (argc > 1) {
        std::fputs(usage, stderr);
        return usageStatus;
    }
    try {
        const std::unique_ptr<amort::PrinterPort> port = amort::openPrinterPortOnFirstUse(
            std::getenv("AMORT_PRINTER"), std::getenv("AMORT_PRINTER_TIMEOUT"));
        const std::unique_ptr<amort::Terminal> terminal = amort::openRealTerminal();
        return amort::runProgram(*terminal, port.get());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "amort: %s\n", error.what());
        return noTerminalStatus;
    }
}
