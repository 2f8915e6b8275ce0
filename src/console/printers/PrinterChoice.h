#pragma once

#include "console/PrinterPort.h"

#include <chrono>
#include <memory>

namespace amort {

// The port chosen by the setting AMORT_PRINTER (its value, or null when unset): a path, "lp:" or
// "lp:QUEUE", "lp-raw:QUEUE", "none" (no port: returns null). Unset: the spooler when lp is
// installed with a default destination, else the file amort-printout.txt in the current folder.
// The spooler's time-out comes from AMORT_PRINTER_TIMEOUT (seconds, 30 when unset or not a
// positive number).
// The time-out setting is given as its value, or null when unset.
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const char* timeoutSetting);

// The port of openPrinterPort(setting, timeoutSetting), looked up when the first byte is printed
// rather than at start: asking the spooler for its default destination can take a moment, and
// most runs print nothing. "none" is then a port whose every byte is unavailable.
std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(const char* setting,
                                                       const char* timeoutSetting);

// The spooler's time-out from its setting: seconds, fractions allowed; 30 s when unset, not a
// number, not positive or beyond a day.
std::chrono::milliseconds printerTimeout(const char* timeoutSetting);

} // namespace amort
