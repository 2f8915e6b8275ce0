#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"

#include <chrono>
#include <memory>
#include <string>

namespace amort {

// The port chosen by the setting AMORT_PRINTER (its value, or null when unset): a path, "lp:" or
// "lp:QUEUE", "lp-raw:QUEUE", "pdf:PATH" or a path ending in ".pdf" (a PDF on the paper of
// AMORT_PAPER; "pdf:" alone is amort-printout.pdf), "none" (no port: returns null). Unset: the
// spooler when lp is installed with a default destination, else the file amort-printout.txt in
// the current folder.
// Every port's time-out comes from AMORT_PRINTER_TIMEOUT (see readPrinterTimeout), given as its
// value or null when unset. The ports' waits watch `interruptions`, when given, for the run's end.
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const char* timeoutSetting,
                                             WaitInterruptions* interruptions = nullptr);

// The port of openPrinterPort(setting, timeoutSetting), looked up when the first byte is printed
// rather than at start: asking the spooler for its default destination can take a moment, and
// most runs print nothing. "none" is then a port whose every byte is unavailable.
std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(const char* setting,
                                                       const char* timeoutSetting,
                                                       WaitInterruptions* interruptions = nullptr);

// The printer's time-out from its setting: seconds, fractions allowed, from 0.1 s to a day. Unset
// is the default, 30 s; any other value is refused back to the default, with the reason for the
// user (empty when there is none).
struct PrinterTimeout {
    std::chrono::milliseconds length;
    std::string refusal;
};
PrinterTimeout readPrinterTimeout(const char* timeoutSetting);
std::chrono::milliseconds printerTimeout(const char* timeoutSetting);

} // namespace amort
