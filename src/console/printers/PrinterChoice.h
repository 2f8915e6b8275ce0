#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printing/PrinterTimeout.h"
#include "system/Settings.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace amort {

// What the settings say about printing: AMORT_PRINTER, AMORT_PRINTER_TIMEOUT (read once, here)
// and AMORT_PAPER.
struct PrinterSettings {
    std::optional<std::string> printer;
    PrinterTimeout timeout;
    std::optional<std::string> paper;
};
PrinterSettings printerSettingsFrom(const Settings& settings);

// The port chosen by the setting AMORT_PRINTER: a path, "lp:" or "lp:QUEUE", "lp-raw:QUEUE",
// "pdf:PATH" or a path ending in ".pdf" (a PDF on the paper of AMORT_PAPER; "pdf:" alone is
// amort-printout.pdf), "none" (no port: returns null). Unset: the spooler when lp is installed
// with a default destination, else the file amort-printout.txt in the current folder.
// Every port's waits have the settings' time-out and watch `interruptions`, when given, for the
// run's end.
std::unique_ptr<PrinterPort> openPrinterPort(const PrinterSettings& settings,
                                             WaitInterruptions* interruptions = nullptr);

// The port of openPrinterPort(settings), looked up when the first byte is printed rather than at
// start: asking the spooler for its default destination can take a moment, and most runs print
// nothing. "none" is then a port whose every byte is unavailable.
std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(PrinterSettings settings,
                                                       WaitInterruptions* interruptions = nullptr);

} // namespace amort
